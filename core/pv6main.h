// TMain: the supervisor's main window. It owns the link to the control
// unit and the run state, starts up (FormShow), shuts down (FineClick,
// FormClose), runs the polling cycle on its 100 ms timer and hosts the
// operator commands of the menus and the tool bar.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <memory>
#include <set>
#include <string>

#include "CommandLine.h"
#include "DialogGate.h"
#include "EventLog.h"
#include "MaxInstance.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "PollingCycle.h"
#include "Transfer.h"
#include "RunState.h"
#include "clRt61.h"
#include "pv6arc.h"

class TFrame1;
class TMainMenu;
class TAboutBox;
class TParProg;
class TImpAzienda;
class TNewProgram;
class TListaProgrammi;
class cProgramCommands;
class TImpCosti;
class THelpWindow;

class TMain : public QMainWindow, public MainView {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "PV6 Calibratrice";
  static constexpr const char* kUnitOffStartup = "0 - Centralina off ";
  // Panel 0 after a download the unit did not take to its end.
  static constexpr const char* kNoProgramPanel = " 0 - SENZA PROGRAMMA";

  TMain(const Options& options, OperatorDialogs& dialogs, QWidget* parent = nullptr);
  ~TMain() override;

  // Start-up steps of the first showing, in order.
  void FormShow();
  // One tick of the 100 ms timer.
  void Timer1Timer();

  // Commands.
  void FineClick();
  void ResetCentralina1Click();
  void Totali1Click();
  void Costi1Click();
  bool LoadProgram(int n);
  // Shows the totals with their percentages, production and cost.
  void ShowTotals();
  void Programma1Click();
  void Programma2Click();
  void Azienda1Click();
  void Costi2Click();
  void Aiuto1Click();
  void Informazioni1Click();

  void WriteEventLog(const std::string& message);

  RunState& State() { return run_; }
  cRT61* Link() { return link_.get(); }
  cConfiguration& Config() { return config_; }
  cProgramStore& Programs() { return programs_; }
  cPollingCycle* Cycle() { return cycle_.get(); }
  cTransfer* Transfer() { return transfer_.get(); }
  TFrame1* Frame() { return Frame11; }
  TMainMenu* Menu() { return menu_; }
  TParProg* ParProg() { return parProg_; }
  TImpAzienda* ImpAzienda() { return impAzienda_; }
  TNewProgram* NewProgram() { return newProgram_; }
  TListaProgrammi* ListaProgrammi() { return listaProgrammi_; }
  cProgramCommands* ProgramCommands() { return programCommands_.get(); }
  TImpCosti* ImpCosti() { return impCosti_; }
  const CompanyHeading& Heading() const { return heading_; }
  // Modal windows go through this seam; tests put a scripted one in.
  void SetModalSeam(ModalSeam* modal) { modal_ = modal ? modal : &execModal_; }
  QTimer* Timer() { return Timer1; }
  QString PanelText(int panel) const;
  Qt::Alignment PanelAlignment(int panel) const;
  bool StartupDone() const { return shown_; }
  bool TooMany() const { return tooMany_; }
  // Handlers wired to their menu items so far.
  const std::set<QString>& WiredHandlers() const { return wired_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // MainView
  void SetPanel(int panel, const std::string& text) override;
  void SetPanel3RightAligned(bool right) override;
  void SetUnitMenusEnabled(bool enabled) override;
  void SetDeleteLotEnabled(bool enabled) override;
  void SetCaption(const std::string& caption) override;
  void SetFeedBlockedVisible(bool visible) override;
  void SetCupNumber(const std::string& text) override;
  void SetClassRow(int k, const std::string& name, const std::string& range,
                   const std::string& exits) override;
  void ZeroTotals() override;

  void BuildStatusBar();
  void WireCommands();
  void RunHandler(const QString& handler);
  void LoadConfiguration();
  void SetWeightUnit(const QString& unit);
  void FormClose();
  // Reads the unit's totals into the run state; false when they did not come.
  bool ReadTotals();
  void UpdateProductionAndCost();
  void ApplyStaffCosts(const StaffCosts& costs);
  // The program in work was changed in the editor: shown and sent again.
  void CurrentProgramEdited();
  // A download ended because the unit stopped answering.
  void TransferInterrupted();
  bool ProbeCurrentLot();

  Options options_;
  OperatorDialogs& dialogs_;
  // The link's boxes pass through here, so a download can replace the box
  // of each frame lost to a silent unit by one message.
  cDialogGate linkDialogs_{dialogs_};
  cEventLog log_;
  TMaxInstance MaxInstance1;
  cConfiguration config_;
  cProgramStore programs_;
  std::unique_ptr<cRT61> link_;
  std::unique_ptr<cPollingCycle> cycle_;
  std::unique_ptr<cTransfer> transfer_;
  RunState run_;

  TFrame1* Frame11 = nullptr;
  TMainMenu* menu_ = nullptr;
  QLabel* Label1 = nullptr;
  QAction* Label1Action_ = nullptr;
  QTimer* Timer1 = nullptr;
  std::array<QLabel*, 4> panels_{};
  // Windows created at start-up, in the program's order.
  TNewProgram* newProgram_ = nullptr;
  TListaProgrammi* listaProgrammi_ = nullptr;
  std::unique_ptr<cProgramCommands> programCommands_;
  TImpAzienda* impAzienda_ = nullptr;
  TImpCosti* impCosti_ = nullptr;
  TAboutBox* aboutBox_ = nullptr;
  TParProg* parProg_ = nullptr;
  THelpWindow* help_ = nullptr;

  CompanyHeading heading_;
  StaffCosts staffCosts_;
  ExecModal execModal_;
  ModalSeam* modal_ = &execModal_;
  // What the forms' commands hold: always the seam in force now.
  struct ForwardModal : ModalSeam {
    ModalSeam** target;
    explicit ForwardModal(ModalSeam** t) : target(t) {}
    int Exec(QDialog* dialog) override { return (*target)->Exec(dialog); }
  } forwardModal_{&modal_};
  std::set<QString> wired_;
  int temporaryProgram_ = 0;
  bool inTick_ = false;
  bool shown_ = false;
  bool closed_ = false;
  bool tooMany_ = false;
  bool customerLogo_ = false;
};
