// TMain: the supervisor's main window. It owns the link to the control
// unit and the run state, starts up (FormShow), shuts down (FineClick,
// FormClose) and hosts the operator commands.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "EventLog.h"
#include "MaxInstance.h"
#include "OperatorDialogs.h"
#include "RunState.h"
#include "clRt61.h"

class TMain : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "PV6 Calibratrice";
  static constexpr const char* kUnitOffStartup = "0 - Centralina off ";

  TMain(const Options& options, OperatorDialogs& dialogs, QWidget* parent = nullptr);
  ~TMain() override;

  // Start-up steps of the first showing, in order.
  void FormShow();
  // "Fine": the orderly way out.
  void FineClick();
  // "Reset Centralina": confirmed by the operator, sent by the polling cycle.
  void ResetCentralina1Click();

  void WriteEventLog(const std::string& message);

  RunState& State() { return run_; }
  cRT61* Link() { return link_.get(); }
  QString PanelText(int panel) const;
  bool StartupDone() const { return shown_; }
  // True when another copy runs and this one is on its way out.
  bool TooMany() const { return tooMany_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildStatusBar();
  void SetPanel(int panel, const QString& text);
  void FormClose();
  bool ProbeCurrentLot();

  Options options_;
  OperatorDialogs& dialogs_;
  cEventLog log_;
  TMaxInstance MaxInstance1;
  std::unique_ptr<cRT61> link_;
  RunState run_;
  std::array<QLabel*, 4> panels_{};
  bool shown_ = false;
  bool closed_ = false;
  bool tooMany_ = false;
  int comCentralina_ = 1;  // COM1 until the machine configuration is read
};
