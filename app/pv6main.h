// TMain: the supervisor's main window, the shell of the program. It shows
// one station (Station.h: the data folder, the stores, the engine, run
// control and the command table) and nothing else: it starts it up
// (FormShow), shuts it down (FineClick, FormClose), shows what its engine
// reports and builds the forms, menus and tool bar over its commands.
// Whatever talks to the control unit runs on the engine's thread.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandRegistry.h"
#include "EngineHost.h"
#include "EventLog.h"
#include "MaxInstance.h"
#include "ModalSeam.h"
#include "MainPresenter.h"
#include "OperatorDialogs.h"
#include "RunControl.h"
#include "RunState.h"
#include "Station.h"
#include "pv6arc.h"

class TFrame1;
class TNewBolla;
class TModifica;
class TModDati;
class cLotCommands;
class TStateBand;
class TMainMenu;
class TClassChart;
class TAboutBox;
class TParProg;
class TImpAzienda;
class TNewProgram;
class TListaProgrammi;
class cProgramCommands;
class cReportCommands;
class cServiceCommands;
class cServiceTests;
class cInstallCommands;
class cReportOutput;
class TImpCosti;
class THelpWindow;
class QPainter;
class cBackupCommands;
class cRemoteServer;

class TMain : public QMainWindow, public MainView {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "PV6 Calibratrice";
  static constexpr const char* kUnitOffStartup = cMainPresenter::kUnitOffStartup;
  static constexpr const char* kConfirmExit = "Chiudere il supervisore?";

  TMain(const Options& options, OperatorDialogs& dialogs, QWidget* parent = nullptr);
  ~TMain() override;

  // Start-up steps of the first showing, in order.
  void FormShow();
  // The engine's facts in the window's words; a service window registers
  // here for the readings of the line it holds.
  cMainPresenter& Presenter() { return presenter_; }

  // Commands.
  void FineClick();
  void ResetCentralina1Click();
  void Totali1Click();
  void Costi1Click();
  // Program n into the unit (posted to the engine).
  void LoadProgram(int n);
  // Shows the totals with their percentages, production and cost.
  void ShowTotals();
  void Programma1Click();
  void Programma2Click();
  void Azienda1Click();
  void Costi2Click();
  void Aiuto1Click();
  void Informazioni1Click();
  // "&Dati": the delivery number, grower and note of the lot in work.
  void Dati1Click();

  void WriteEventLog(const std::string& message);

  // The run state as of the engine's last tick or operation.
  const RunState& State() const { return station_->State(); }
  cStation& Station() { return *station_; }
  cEngineHost& Engine() { return station_->Engine(); }
  const cConfiguration& Config() const { return station_->Config(); }
  cProgramStore& Programs() { return station_->Programs(); }
  // The data folder, absolute: every data file of the station is in it.
  const std::string& Folder() const { return station_->Folder(); }
  TFrame1* Frame() { return Frame11; }
  // The remote server and the box of its lines (hidden until a client
  // logs in).
  cRemoteServer* Remote() { return remote_.get(); }
  QPlainTextEdit* Memo() { return Memo1; }
  TStateBand* Band() { return StateBand; }
  TMainMenu* Menu() { return menu_; }
  // The forms, each built the first time it is asked for.
  TParProg* ParProg();
  TImpAzienda* ImpAzienda();
  TNewProgram* NewProgram();
  TListaProgrammi* ListaProgrammi();
  cProgramCommands* ProgramCommands();
  // The report commands and where their pages go (--print-to-pdf, or the
  // printer), built when first used.
  cReportCommands* ReportCommands();
  // A new CSV file "<prefix>-<time>.csv" in the reports' export folder;
  // empty, with why, when it cannot be made.
  QString NewExportCsv(const QString& prefix, QString& why);
  // A page drawn by draw, printed and kept as PDF like every report.
  void PrintReport(const QString& kind, const QString& docName, std::function<void(QPainter&)> draw);
  cInstallCommands* InstallCommands() { return installCommands_.get(); }
  TImpCosti* ImpCosti();
  TAboutBox* AboutBox();
  TModifica* Modifica();
  TNewBolla* NewBolla();
  TModDati* ModDati();
  cLotCommands* LotCommands();
  THelpWindow* Help();
  const CompanyHeading& Heading() const { return station_->Heading(); }
  // Modal windows go through this seam; tests put a scripted one in.
  void SetModalSeam(ModalSeam* modal) { modal_ = modal ? modal : &execModal_; }
  QString PanelText(int panel) const;
  Qt::Alignment PanelAlignment(int panel) const;
  // What the window shows while the engine works for the operator.
  QString BusyText() const;
  bool StartupDone() const { return shown_; }
  // The boxes of the start-up (settings that did not read, damaged program
  // files, the sample program, no lot in progress) wait until the window
  // has been painted once, so the operator sees what they belong to.
  bool FirstPainted() const { return painted_; }
  bool StartupBoxesDone() const { return startupBoxesDone_; }
  // A first run with no program files offers the sample program "ESEMPIO";
  // off unless asked for (pv6 asks for it when an operator is there).
  void SetOfferSampleProgram(bool offer) { offerSample_ = offer; }
  bool TooMany() const { return tooMany_; }
  // Handlers wired to their menu items so far.
  const std::set<QString>& WiredHandlers() const { return wired_; }
  // The engine stops and its thread ends (after app.exec() returns).
  void ShutdownEngine();
  // A stop from outside (SIGTERM, a shutdown of the panel PC): the whole of
  // "Fine", then every event loop ends.
  void StopFromOutside();
  cRunControl* RunControl() { return &station_->Run(); }
  // Lot reports asked for, in order (the printing itself comes with the
  // reports): the lot, its registration number and the title.
  struct LotReportRequest {
    rcBolla lot;
    int number;
    std::string title;
  };
  const std::vector<LotReportRequest>& LotReports() const { return lotReports_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // MainView: called on this thread by the presenter of the engine's facts.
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
  void ShowTotals(const TotalsDisplay& d) override;
  void ShowClassChart(const ClassChartData& data) override;
  void ShowProductionAndCost(const std::string& production, const std::string& cost) override;
  void ShowRunState(const RunState& state) override;
  void ShowStateBand();

  void BuildStatusBar();
  void WireCommands();
  void RunHandler(const QString& handler);
  void SetWeightUnit(const QString& unit);
  void FormClose();
  // The settings changed: the engine takes a copy.
  void ConfigurationChanged();
  // The remote server on or off as the settings say ("server-on").
  void SwitchRemote();
  void BuildRemote();
  // Memo1 over the last class rows, wherever the frame is laid out.
  void PlaceMemo();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void SetBusy(const QString& text);
  // A box of the start-up, shown after the first paint.
  void StartupBox(std::function<void()> box);
  void ScheduleStartupBoxes();
  void ShowStartupBoxes();
  void OfferSampleProgram();

  Options options_;
  OperatorDialogs& dialogs_;
  TMaxInstance MaxInstance1;
  // The station shown; its program store is the window's reader and
  // writer of the program files (picker and editor).
  std::unique_ptr<cStation> station_;
  // The subsystems as the station takes them in.
  std::vector<std::unique_ptr<cModule>> modules_;
  // The engine's facts in this window's words.
  cMainPresenter presenter_{*this, kCaption};
  std::vector<LotReportRequest> lotReports_;
  bool stopping_ = false;

  TFrame1* Frame11 = nullptr;
  // Beside the exits frame: the weight and share of each class of the lot.
  TClassChart* ClassChart = nullptr;
  TStateBand* StateBand = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  std::unique_ptr<cRemoteServer> remote_;
  bool feedBlocked_ = false;
  TMainMenu* menu_ = nullptr;
  QLabel* Label1 = nullptr;
  QAction* Label1Action_ = nullptr;
  std::array<QLabel*, 4> panels_{};
  QLabel* busy_ = nullptr;
  QString engineBusy_, asideBusy_;  // the engine's operation, the file work aside
  bool waitCursor_ = false;
  // Forms, built when first shown.
  TNewProgram* newProgram_ = nullptr;
  TListaProgrammi* listaProgrammi_ = nullptr;
  std::unique_ptr<cProgramCommands> programCommands_;
  TModifica* modifica_ = nullptr;
  TNewBolla* newBolla_ = nullptr;
  TModDati* modDati_ = nullptr;
  std::unique_ptr<cLotCommands> lotCommands_;
  std::unique_ptr<cReportOutput> reportOutput_;
  std::unique_ptr<cReportCommands> reportCommands_;
  std::unique_ptr<cServiceCommands> serviceCommands_;
  std::unique_ptr<cServiceTests> serviceTests_;
  std::unique_ptr<cBackupCommands> backupCommands_;
  std::unique_ptr<cInstallCommands> installCommands_;
  TImpAzienda* impAzienda_ = nullptr;
  TImpCosti* impCosti_ = nullptr;
  TAboutBox* aboutBox_ = nullptr;
  TParProg* parProg_ = nullptr;
  THelpWindow* help_ = nullptr;

  ExecModal execModal_;
  ModalSeam* modal_ = &execModal_;
  // What the forms' commands hold: always the seam in force now.
  struct ForwardModal : ModalSeam {
    ModalSeam** target;
    explicit ForwardModal(ModalSeam** t) : target(t) {}
    int Exec(QDialog* dialog) override { return (*target)->Exec(dialog); }
  } forwardModal_{&modal_};
  std::set<QString> wired_;
  bool shown_ = false;
  bool closed_ = false;
  bool tooMany_ = false;
  bool customerLogo_ = false;
  std::vector<std::function<void()>> startupBoxes_;
  bool painted_ = false;
  bool boxesScheduled_ = false;
  bool startupBoxesDone_ = false;
  bool offerSample_ = false;
};
