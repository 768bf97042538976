// The window's side of the engine. It runs the engine on a QThread of its
// own and is the only way the window reaches it:
// - operations are posted to the engine's event loop and run there one
//   after the other, in the order given, between ticks; the window shows a
//   busy text and a wait cursor until the last one has ended;
// - the engine's facts come back to the window as queued calls, and a copy
//   of the run state after every tick and operation (State());
// - a service window or a remote client takes the line through a lease,
//   given back when it says so or when its object goes;
// - the engine's message boxes are shown by the window's dialogs while the
//   engine waits for the answer (a blocking-queued call).
// The window never waits on the engine, so it never waits on the serial line.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "Engine.h"

class cEngineHost : public QObject {
  Q_OBJECT
 public:
  // window: the object whose thread shows facts and boxes; windowEvents
  // and windowDialogs are called on that thread only. folder: the
  // station's data folder, absolute.
  cEngineHost(QObject* window, cEngineEvents& windowEvents, OperatorDialogs& windowDialogs, cEventLog& log,
              const cConfiguration& config, std::string folder, cEngine::LinkFactory makeLink = {});
  ~cEngineHost() override;

  // Starts the engine's thread; its link, cycle and tick start with the
  // operation that calls cEngine::Start.
  void Start();
  // Runs op on the engine after whatever it is doing; `done` then runs on
  // the window. busyText is what the window shows meanwhile ("" for none).
  void Post(const QString& busyText, std::function<void(cEngine&)> op, std::function<void()> done = {});
  // Tick stopped and link closed, after the operations already posted; a
  // wait of the engine in progress (and any of those operations) ends at
  // once, so the stop is never held longer than the wait in progress.
  void RequestStop();
  // The line for holder (a service window, a remote connection): done(true)
  // once the engine gave it, done(false) when another holds it. reader runs
  // on the engine's thread at every tick while the lease is held. The lease
  // is given back with GiveBackLine(holder), or by itself when holder goes.
  void TakeLine(ServiceKind kind, QObject* holder, cEngine::ServiceReader reader,
                std::function<void(bool taken)> done = {});
  void GiveBackLine(QObject* holder);
  // A streaming mode for the holder of a lease, and its stop (the escape
  // whether or not it ran); done runs on the window with the outcome. A
  // holder without a lease is refused (NotHolder) without asking the engine.
  void StartStream(QObject* holder, StreamKind kind, const std::string& parameter,
                   std::function<void(const cEngine::StreamStartOutcome&)> done = {});
  void StopStream(QObject* holder, std::function<void(bool stopped)> done = {});
  bool HoldsLine(QObject* holder) const { return leases_.count(holder) > 0; }
  // RequestStop, then the thread ends; boxes the engine raises meanwhile
  // are still served. Safe to call more than once.
  void Shutdown();
  // Runs fn on the engine and waits for it with the window's events still
  // served (for tests and for the orderly end).
  void RunAndWait(std::function<void(cEngine&)> fn);

  // The run state as of the engine's last tick or operation.
  const RunState& State() const { return snapshot_; }
  // Operations posted and not yet ended.
  int Pending() const { return pending_; }
  bool Running() const { return thread_.isRunning(); }
  QThread* Thread() { return &thread_; }
  // While the engine is being stopped its boxes answer by themselves.
  void SetSilent(bool silent) { silent_ = silent; }

 signals:
  // The busy text of the oldest operation still running; "" once idle.
  void BusyChanged(const QString& text);

 private:
  class QueuedEvents;
  class BlockingDialogs;
  void OperationEnded();
  void GiveBackLine(std::uint32_t lease);

  QPointer<QObject> window_;
  std::unique_ptr<QueuedEvents> events_;
  std::unique_ptr<BlockingDialogs> dialogs_;
  QThread thread_;
  cEngine* engine_ = nullptr;  // lives on thread_, deleted when it ends
  RunState snapshot_;
  int pending_ = 0;
  std::vector<QString> busy_;
  std::atomic<bool> silent_{false};
  std::map<QObject*, std::uint32_t> leases_;  // window thread only
  bool started_ = false;
  bool shutDown_ = false;
};
