// SIGTERM and SIGINT become an orderly close of the main window: the
// handler only writes to a pipe; the main thread reads it and closes.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

class SignalBridge : public QObject {
  Q_OBJECT
 public:
  explicit SignalBridge(std::function<void()> onSignal, QObject* parent = nullptr);
  ~SignalBridge() override;

 private:
  void Activated();
  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};
