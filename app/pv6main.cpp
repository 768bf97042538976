#include "pv6main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QStatusBar>
#include <QTimer>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ctime>
#include <fstream>

#include "ChangeLog.h"
#include "BackupCommands.h"
#include "DateTime.h"
#include "FormLook.h"
#include "FixedWidth.h"
#include "HelpWindow.h"
#include "JpegImage.h"
#include "LotCommands.h"
#include "LotTotals.h"
#include "Modify.h"
#include "pv6dat.h"
#include "pv6nb.h"
#include "StateBand.h"
#include "SteadyHolder.h"
#include "MainMenu.h"
#include "Version.h"
#include "WorkAside.h"
#include "pv6ab.h"
#include "pv6az.h"
#include "pv6ic.h"
#include "pv6mf.h"
#include "ClassChartView.h"
#include "RemoteServer.h"
#include "ProgramCommands.h"
#include "ReportCommands.h"
#include "JournalWindow.h"
#include "SeasonWindow.h"
#include "LotListWindow.h"
#include "ReportOutput.h"
#include "SampleProgram.h"
#include "pv6np.h"
#include "ServiceCommands.h"
#include "ServiceTests.h"
#include "InstallCommands.h"
#include "ReportPage.h"
#include "pv6slprg.h"
#include "pv6pprog.h"

namespace {

// The lot archive's bytes for the windows that read it whole; none (and
// true) before the first lot is archived.
bool ReadArchiveBytes(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "Impossibile leggere l'archivio bolle " + path;
    return false;
  }
  return true;
}

}  // namespace

TMain::TMain(const Options& options, OperatorDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), options_(options), dialogs_(dialogs) {
  // The station exists from the start (its engine's thread starts with
  // FormShow), so the window always has a run state to read.
  cStation::RunParts parts;
  parts.modal = &forwardModal_;
  parts.picker = [this]() -> TListaProgrammi& { return *ListaProgrammi(); };
  parts.window.ShowPreviousLot = [this](const QString& text) { Frame11->LavorPrec->setText(text); };
  parts.window.PrintLotReport = [this](const rcBolla& lot, int number, const std::string& title) {
    lotReports_.push_back({lot, number, title});
    ReportCommands()->PrintEndOfLot(lot, number, title);
  };
  station_ = std::make_unique<cStation>(options_, dialogs_, std::move(parts));
  station_->Show(&presenter_);
  connect(&station_->Engine(), &cEngineHost::BusyChanged, this, &TMain::SetBusy);
  connect(&workaside::Notifier(), &workaside::cNotifier::BusyChanged, this, [this](const QString& text) {
    asideBusy_ = text;
    SetBusy(engineBusy_);
  });
  setObjectName("Main");
  setWindowTitle(kCaption);
  // Teal window with a bold 16-pixel sans-serif font, readable from the line.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 128, 128));
  setPalette(pal);
  setAutoFillBackground(true);
  QFont f("DejaVu Sans");
  f.setPixelSize(formlook::Px(16));
  f.setBold(true);
  setFont(f);

  menu_ = TMainMenu::Build(this);
  Label1 = new QLabel("Blocco Alimentazione", this);
  Label1->setObjectName("Label1");
  Label1->setStyleSheet("color: #c00000; padding-left: 24px;");
  Label1->setFont(f);  // as readable as the captions of the buttons beside it
  Label1Action_ = menu_->ToolBar()->addWidget(Label1);

  // The state band over the exits frame.
  auto* centre = new QWidget(this);
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  StateBand = new TStateBand(centre);
  column->addWidget(StateBand);
  Frame11 = new TFrame1(centre);
  Frame11->setObjectName("Frame11");
  column->addWidget(Frame11, 1);
  ClassChart = new TClassChart(Frame11);
  Frame11->SetChart(ClassChart);
  // The remote client's lines, while a client is logged in: over the last
  // class rows, so that the window keeps its size and the totals, the
  // production and the status bar stay in sight.
  Memo1 = new QPlainTextEdit(centre);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumBlockCount(200);
  Memo1->setStyleSheet("background: white; color: black; border: 2px solid #00008b;");
  Memo1->hide();
  Frame11->installEventFilter(this);
  setCentralWidget(centre);
  BuildStatusBar();

  // The other windows are built the first time they are shown (their
  // accessors below), so start-up builds only the main window.
  // Run control registered its commands with the station; the other
  // subsystems come in here, each with the forms of this window it needs.
  auto module = [this](std::function<void(cCommandRegistry&, cStation&)> registerCommands) {
    modules_.push_back(std::make_unique<cFunctionModule>(std::move(registerCommands)));
    station_->Add(*modules_.back());
  };
  module([this](cCommandRegistry& r, cStation&) {
    cProgramCommands::Register(r, [this]() -> cProgramCommands& { return *ProgramCommands(); });
    r.Register("ModificaPU1Click", [this] {
      if (State().CurrentProgram > 0) ProgramCommands()->EditNumber(State().CurrentProgram);
    });
  });
  module([this](cCommandRegistry& r, cStation&) {
    cReportCommands::Register(r, [this]() -> cReportCommands& { return *ReportCommands(); });
  });
  // "Giornale eventi": the event log, its CSV beside the other exports.
  module([this](cCommandRegistry& r, cStation& station) {
    r.Register("GiornaleEventi1Click", [this, &station, window = static_cast<TJournalWindow*>(nullptr)]() mutable {
      if (!window) {
        window = new TJournalWindow(station.Log().Path(), dialogs_, [this](QString& why) {
          ReportCommands();  // the report output and its folders
          const QString dir = reportOutput_->ExportDir();
          if (reportOutput_->PdfDir().isEmpty() && !QDir().mkpath(dir)) {
            why = "Impossibile creare la cartella dei rapporti " + dir;
            return QString();
          }
          return cReportOutput::NewFile(
              dir, "giornale-" + reportOutput_->Now().toString(QStringLiteral("yyyyMMdd-HHmmss")), "csv", why);
        }, this);
      }
      forwardModal_.Exec(window);
    });
  });
  // "Riepilogo" of "Bolle": the archive summed per grower and per program
  // over a date range; printed and exported as the other reports.
  module([this](cCommandRegistry& r, cStation& station) {
    r.Register("Riepilogo1Click", [this, &station, window = static_cast<TSeasonWindow*>(nullptr)]() mutable {
      if (!window) {
        TSeasonWindow::Parts parts;
        parts.readArchive = [&station](std::string& bytes, std::string& error) {
          return ReadArchiveBytes(station.Lots().Path(), bytes, error);
        };
        parts.programName = [this](int n) {
          std::string error;
          if (!Programs().LoadProgramList(error) || n < 1 || n > Programs().Count()) return std::string();
          std::string name = Programs().Names()[static_cast<size_t>(n - 1)];
          while (!name.empty() && name.back() == ' ') name.pop_back();
          return name;
        };
        parts.newCsv = [this](QString& why) { return NewExportCsv("riepilogo", why); };
        parts.print = [this](const SeasonPage& page) {
          PrintReport("riepilogo", "Riepilogo bolle", [page](QPainter& painter) { DrawSeasonReport(painter, page); });
        };
        window = new TSeasonWindow(std::move(parts), dialogs_, this);
      }
      window->Reload();
      forwardModal_.Exec(window);
    });
  });
  // "Elenco" of "Bolle": the archive as a table to sort and search; the
  // lots chosen go out as the lot export's CSV or a printed list.
  module([this](cCommandRegistry& r, cStation& station) {
    r.Register("ElencoBolle1Click", [this, &station, window = static_cast<TLotListWindow*>(nullptr)]() mutable {
      if (!window) {
        TLotListWindow::Parts parts;
        parts.readArchive = [&station](std::string& bytes, std::string& error) {
          return ReadArchiveBytes(station.Lots().Path(), bytes, error);
        };
        parts.newCsv = [this](QString& why) { return NewExportCsv("elenco", why); };
        parts.print = [this](const LotListPage& page) {
          PrintReport("elenco", "Elenco bolle", [page](QPainter& painter) { DrawLotList(painter, page); });
        };
        window = new TLotListWindow(std::move(parts), dialogs_, this);
      }
      window->Reload();
      forwardModal_.Exec(window);
    });
  });
  // Service: the magnets, the exit check and the tare table; the cells,
  // the stored weights, the encoder and the empty cups.
  module([this](cCommandRegistry& r, cStation& station) {
    cServiceParts parts;
    parts.engine = &station.Engine();
    parts.dialogs = &dialogs_;
    parts.modal = &forwardModal_;
    parts.log = &station.Log();
    parts.config = &station.Config();
    parts.programs = &station.Programs();
    parts.parent = this;
    parts.folder = station.Folder();
    parts.changeMachine = [&station](const std::function<void(rcConfigMacchina&)>& change, std::string& error,
                                     std::function<void(bool)> done) {
      cConfiguration& config = station.Config();
      const rcConfigMacchina before = config.machine;
      change(config.machine);
      if (!config.WriteMachineConfiguration(error)) {
        config.machine = before;
        return false;
      }
      for (const std::string& message : ConfigurationChangeMessages(config.settings, before, config.settings,
                                                                     config.machine, changesource::Panel()))
        station.Log().Write(message);
      station.Reconfigure(true, std::move(done));
      return true;
    };
    parts.weightRange = [this](int cls) { return Frame11->PesoCal(cls)->text(); };
    parts.readings = [this](std::function<void(const ServiceRecordFacts&)> consumer) {
      Presenter().SetServiceConsumer(std::move(consumer));
    };
    serviceCommands_ = std::make_unique<cServiceCommands>(parts);
    serviceCommands_->Register(r);
    serviceTests_ = std::make_unique<cServiceTests>(std::move(parts));
    serviceTests_->Register(r);
  });
  // Installation: the machine's settings behind the service password, and
  // the calibration of the lines.
  module([this](cCommandRegistry& r, cStation& station) {
    cInstallCommands::Parts parts;
    parts.engine = &station.Engine();
    parts.dialogs = &dialogs_;
    parts.modal = &forwardModal_;
    parts.log = &station.Log();
    parts.config = &station.Config();
    parts.parent = this;
    parts.folder = QString::fromStdString(station.Folder());
    parts.readings = [this](std::function<void(const ServiceRecordFacts&)> consumer) {
      Presenter().SetServiceConsumer(std::move(consumer));
    };
    // The sheet through the reports' printer and PDF path.
    parts.print = [this](const QString& title, const std::vector<std::string>& lines) {
      ReportCommands();
      cReportOutput::Job job;
      job.kind = "installazione";
      job.docName = title;
      job.draw = [lines](QPainter& painter) { report::DrawInstallSheet(painter, lines); };
      reportOutput_->Print(job);
    };
    installCommands_ = std::make_unique<cInstallCommands>(std::move(parts));
    installCommands_->Register(r);
  });
  // The settings: company heading, staff costs and program parameters.
  module([this](cCommandRegistry& r, cStation&) {
    r.Register("Azienda1Click", [this] { Azienda1Click(); });
    r.Register("Costi2Click", [this] { Costi2Click(); });
    r.Register("Programma1Click", [this] { Programma1Click(); });
  });
  module([this](cCommandRegistry& r, cStation&) {
    cLotCommands::Register(r, [this]() -> cLotCommands& { return *LotCommands(); });
    r.Register("Dati1Click", [this] { Dati1Click(); });
  });
  // Backup to a USB stick and back, and the reset of the lot archive; the
  // window follows settings that came back.
  module([this](cCommandRegistry& r, cStation& station) {
    backupCommands_ = std::make_unique<cBackupCommands>(
        station, dialogs_, forwardModal_, [this]() -> TListaProgrammi& { return *ListaProgrammi(); },
        options_.backupDir, [this] {
          SetWeightUnit(Config().machine.TotaliGrammi == 1 ? "gr" : "Kg");
          if (newProgram_) newProgram_->SetScaleFactor(Config().settings.Xmoltiply);
          if (newBolla_) newBolla_->SetScaleFactor(Config().settings.Xmoltiply);
          Frame11->Production->setVisible(Config().settings.ProdOraria);
          ShowTotals();
        });
    backupCommands_->Register(r);
  });
  WireCommands();
  SetUnitMenusEnabled(false);  // until the control unit answers
  BuildRemote();

  // Ends the message loop as soon as control returns to it, without
  // closing the window: a copy that is not allowed to run logs no stop.
  MaxInstance1.OnTooMany = [this] { std::fputs(MaxInstance1.TooManyText().c_str(), stderr); };
  MaxInstance1.Terminate = [] {
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  };

}

TMain::~TMain() {
  remote_.reset();  // its sessions give the line back before the engine stops
  ShutdownEngine();
  station_->Show(nullptr);
}

void TMain::ShutdownEngine() { station_->Shutdown(); }

void TMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(false);
  // Condensed bold 16 pixels: the panels' texts fit their designed widths.
  QFont panelFont("DejaVu Sans Condensed");
  panelFont.setPixelSize(formlook::Px(16));
  panelFont.setBold(true);
  const QFontMetrics fm(panelFont);
  // A panel never clips its longest text ("12,5 tz/s" in panel 1).
  const int widths[] = {std::max(formlook::Px(210), fm.horizontalAdvance(" 99 - MMMMMMMMMMMMMMM") + 12),
                        std::max(formlook::Px(80), fm.horizontalAdvance("00,0 tz/s") + 12),
                        std::max(formlook::Px(270), fm.horizontalAdvance("Trasf.  Programma Pv6 = 100 %") + 12), 0};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(bar);
    label->setFont(panelFont);
    label->setObjectName(QString("Panel%1").arg(i));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(4, 2, 4, 2);
    // A size that no text changes: the rate and the state change with every
    // status, and a new text then repaints its panel alone, never lays the
    // window out again.
    label->setText("Xg");
    const int height = label->sizeHint().height();
    label->clear();
    if (widths[i] > 0) {
      label->setFixedSize(widths[i], height);
      bar->addWidget(label);
    } else {
      label->setMinimumSize(50, height);
      bar->addWidget(new TSteadyHolder(label), 1);
    }
    panels_[static_cast<size_t>(i)] = label;
  }
  panels_[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  panels_[3]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // What the unit is doing for the operator right now ("Totali ...").
  busy_ = new QLabel(bar);
  busy_->setObjectName("Busy");
  busy_->setFont(panelFont);
  busy_->setStyleSheet("color: #00008b; padding: 0 8px;");
  bar->addPermanentWidget(busy_);
}

void TMain::SetBusy(const QString& engineText) {
  // File work running aside is shown before the engine's operation.
  engineBusy_ = engineText;
  const QString text = asideBusy_.isEmpty() ? engineText : asideBusy_;
  busy_->setText(text.isEmpty() ? QString() : text + " ...");
  const bool wait = !text.isEmpty();
  if (wait == waitCursor_) return;
  waitCursor_ = wait;
  if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

QString TMain::BusyText() const { return busy_->text(); }

// Items whose command has not been built yet stay disabled; "Co&ntrollo
// Remoto" and "&Opzioni Archivio" are disabled for good.
void TMain::WireCommands() {
  cCommandRegistry& commands = station_->Commands();
  commands.Register("FineClick", [this] { FineClick(); });
  commands.Register("ResetCentralina1Click", [this] { ResetCentralina1Click(); });
  commands.Register("Programma2Click", [this] { Programma2Click(); });
  commands.Register("Aiuto1Click", [this] { Aiuto1Click(); });
  commands.Register("Informazioni1Click", [this] { Informazioni1Click(); });
  commands.Register("Totali1Click", [this] { Totali1Click(); });
  commands.Register("Costi1Click", [this] { Costi1Click(); });
  wired_ = commands.Handlers();
  for (const QString& handler : menu_->Handlers()) {
    const bool on = wired_.count(handler) > 0;
    for (QAction* action : menu_->ActionsFor(handler)) action->setEnabled(on);
  }
  connect(menu_, &TMainMenu::Triggered, this, &TMain::RunHandler);
}

void TMain::RunHandler(const QString& handler) { station_->Commands().Run(handler); }

// ------------------------------------------------------------ forms

TNewProgram* TMain::NewProgram() {
  if (!newProgram_) {
    newProgram_ = new TNewProgram(dialogs_, this);
    if (newProgram_) newProgram_->SetScaleFactor(Config().settings.Xmoltiply);
  }
  return newProgram_;
}

TListaProgrammi* TMain::ListaProgrammi() {
  if (!listaProgrammi_) listaProgrammi_ = new TListaProgrammi(this);
  return listaProgrammi_;
}

cProgramCommands* TMain::ProgramCommands() {
  if (!programCommands_) {
    programCommands_ = std::make_unique<cProgramCommands>(
        Programs(), *ListaProgrammi(), *NewProgram(), dialogs_, forwardModal_, [this] { return State().CurrentProgram; },
        [this] { Engine().Post("Modifica", [](cEngine& e) { e.ProgramEdited(); }); });
    programCommands_->WriteLog = [this](const std::string& message) { WriteEventLog(message); };
  }
  return programCommands_.get();
}

cReportCommands* TMain::ReportCommands() {
  if (!reportCommands_) {
    reportOutput_ = std::make_unique<cReportOutput>(dialogs_, forwardModal_, QString::fromStdString(options_.printToPdf),
                                                    QString::fromStdString(station_->File(datafiles::kReportsFolder)), this);
    cReportCommands::Sources sources = cReportCommands::EngineSources(Engine());
    sources.heading = [this] { return station_->Heading(); };
    sources.lotData = [this] {
      const LotData& data = station_->Run().Data();
      rcBolla lot;
      lot.Numero = data.Numero;
      lot.CodProd = data.Codice;
      lot.NomeProd = data.Descrizione;
      lot.Note = data.Note;
      return lot;
    };
    // While a report prints panel 2 shows its progress; then what it showed.
    sources.progress = [this, kept = std::optional<std::string>()](const std::string& text) mutable {
      if (!text.empty() && !kept) kept = PanelText(2).toStdString();
      SetPanel(2, text.empty() ? kept.value_or(std::string()) : text);
      if (text.empty()) kept.reset();
    };
    reportCommands_ = std::make_unique<cReportCommands>(Config(), Programs(), dialogs_, forwardModal_,
                                                        [this]() -> TListaProgrammi& { return *ListaProgrammi(); },
                                                        *reportOutput_, std::move(sources), station_->Lots());
    // A reprint with "Partita" or "Scarto" shows the figures as the lot
    // editor recalculates them.
    reportCommands_->SetRecalculation([](const rcBolla& lot, bool partita, bool scarto,
                                         bool grams) -> std::optional<LotFigures> {
      const LotTotalsView v = ComputeLotTotals(lot, grams, partita, scarto);
      LotFigures f;
      f.unitLabel = v.Unit;
      f.classTotals = v.TotC;
      f.classShares = v.TotP;
      f.worked = v.Lavorato;
      f.workedShare = v.LavoratoP;
      f.waste1 = v.Pesato;
      f.waste1Share = v.PesatoP;
      f.waste2 = v.NonPesato;
      f.waste2Share = v.NonPesatoP;
      f.grand = v.Totale;
      return f;
    });
  }
  return reportCommands_.get();
}

TImpAzienda* TMain::ImpAzienda() {
  if (!impAzienda_) impAzienda_ = new TImpAzienda(this);
  return impAzienda_;
}

TImpCosti* TMain::ImpCosti() {
  if (!impCosti_) {
    impCosti_ = new TImpCosti(dialogs_, this);
    impCosti_->Load(station_->Costs());
  }
  return impCosti_;
}

TParProg* TMain::ParProg() {
  if (!parProg_) {
    parProg_ = new TParProg(station_->Config(), dialogs_, this);
    parProg_->OnWeightUnit = [this](const QString& unit) {
      SetWeightUnit(unit);
      ConfigurationChanged();
      ShowTotals();  // the figures follow their new unit at once
    };
    parProg_->WriteLog = [this](const std::string& message) { WriteEventLog(message); };
  }
  return parProg_;
}

TAboutBox* TMain::AboutBox() {
  if (!aboutBox_) aboutBox_ = new TAboutBox(PV6_PRODUCT_NAME, PV6_FILE_VERSION, PV6_COPYRIGHT, PV6_COMMENTS, this);
  return aboutBox_;
}

TModifica* TMain::Modifica() {
  if (!modifica_) modifica_ = new TModifica(this);
  return modifica_;
}

TNewBolla* TMain::NewBolla() {
  if (!newBolla_) {
    newBolla_ = new TNewBolla(*Modifica(), forwardModal_, dialogs_, this);
    newBolla_->SetScaleFactor(Config().settings.Xmoltiply);
  }
  return newBolla_;
}

TModDati* TMain::ModDati() {
  if (!modDati_) modDati_ = new TModDati(this);
  return modDati_;
}

cLotCommands* TMain::LotCommands() {
  if (!lotCommands_) {
    lotCommands_ = std::make_unique<cLotCommands>(station_->Lots(), Programs(), *ListaProgrammi(), *NewBolla(),
                                                  dialogs_, forwardModal_,
                                                  [this] { return Config().machine.TotaliGrammi == 1; });
    lotCommands_->WriteLog = [this](const std::string& message) { WriteEventLog(message); };
  }
  return lotCommands_.get();
}

void TMain::Dati1Click() {
  TModDati* form = ModDati();
  LotData& data = station_->Run().Data();
  form->Numero->setText(QString::fromStdString(data.Numero));
  form->Codice->setText(QString::fromStdString(data.Codice));
  form->Descrizione->setText(QString::fromStdString(data.Descrizione));
  form->Note->setText(QString::fromStdString(data.Note));
  if (form->Edit(forwardModal_) != QDialog::Accepted) return;
  data = LotData{form->Numero->text().toStdString(), form->Codice->text().toStdString(),
                 form->Descrizione->text().toStdString(), form->Note->text().toStdString()};
}

THelpWindow* TMain::Help() {
  if (!help_) help_ = new THelpWindow(this);
  return help_;
}

// ------------------------------------------------------------ MainView

void TMain::SetPanel(int panel, const std::string& text) {
  panels_[static_cast<size_t>(panel)]->setText(QString::fromStdString(text));
  if (remote_) remote_->SetStatus(panel, text);
}

QString TMain::PanelText(int panel) const { return panels_[static_cast<size_t>(panel)]->text(); }

Qt::Alignment TMain::PanelAlignment(int panel) const {
  return panels_[static_cast<size_t>(panel)]->alignment();
}

void TMain::SetPanel3RightAligned(bool right) {
  panels_[3]->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TMain::SetUnitMenusEnabled(bool enabled) { menu_->SetUnitCommandsEnabled(enabled); }

void TMain::SetDeleteLotEnabled(bool enabled) {
  const bool wired = wired_.count("Cancella2Click") > 0;
  menu_->SetEnabled("Cancella2", enabled && wired);
  menu_->SetEnabled("Cancella4", enabled && wired);
}

void TMain::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void TMain::SetFeedBlockedVisible(bool visible) {
  Frame11->Label53->setVisible(visible);
  Label1Action_->setVisible(visible);  // a tool-bar widget shows through its action
  feedBlocked_ = visible;
  ShowStateBand();
}

// Run control takes the state from the station right after.
void TMain::ShowRunState(const RunState&) { ShowStateBand(); }

void TMain::ShowStateBand() {
  const RunState& run = State();
  std::string name;
  if (run.CurrentProgram >= 1 && run.CurrentProgram <= Programs().Count())
    name = Programs().Names()[static_cast<size_t>(run.CurrentProgram - 1)];
  while (!name.empty() && name.back() == ' ') name.pop_back();
  StateBand->Show(StateBandFor(run, name, feedBlocked_));
}

void TMain::SetCupNumber(const std::string& text) { Frame11->numtazza->setText(QString::fromStdString(text)); }

void TMain::SetClassRow(int k, const std::string& name, const std::string& range,
                        const std::string& exits) {
  Frame11->NomeCal(k)->setText(QString::fromStdString(name).trimmed());
  Frame11->PesoCal(k)->setText(QString::fromStdString(range));
  Frame11->Uscite(k)->setText(QString::fromStdString(exits));
}

void TMain::ZeroTotals() {
  for (int k = 1; k <= 12; ++k) {
    Frame11->TotC(k)->setText("0");
    Frame11->TotP(k)->setText("0");
  }
  for (QLabel* l : {Frame11->Lavorato, Frame11->Pesato, Frame11->NonPesato, Frame11->Totale,
                    Frame11->LavoratoP, Frame11->PesatoP, Frame11->NonPesatoP})
    l->setText("0");
}

// ------------------------------------------------------------ start-up

void TMain::WriteEventLog(const std::string& message) { station_->Log().Write(message); }

void TMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TMain::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  if (shown_) ScheduleStartupBoxes();
}

void TMain::StartupBox(std::function<void()> box) { startupBoxes_.push_back(std::move(box)); }

// The boxes come once the window is on screen: after its first paint has
// reached the screen (a zero timer runs after the paint that armed it).
// A window that is never painted (shown on a screen nobody looks at) gets
// them all the same after a few seconds, or start-up would never end.
void TMain::ScheduleStartupBoxes() {
  if (boxesScheduled_) return;
  boxesScheduled_ = true;
  QTimer::singleShot(0, this, &TMain::ShowStartupBoxes);
}

void TMain::ShowStartupBoxes() {
  std::vector<std::function<void()>> boxes;
  boxes.swap(startupBoxes_);
  for (const auto& box : boxes) {
    if (stopping_ || closed_) break;  // a stop from outside asks nothing more
    box();
  }
  startupBoxesDone_ = true;
}

// A first run: no program files at all. The operator is asked whether the
// sample program is to be written; the question comes once a run.
void TMain::OfferSampleProgram() {
  const auto outcome =
      cSampleProgram::Offer(Programs(), dialogs_, Config().settings.Xmoltiply, Config().machine.NumUscite);
  if (outcome != cSampleProgram::Outcome::Created) return;
  std::string error;
  Programs().LoadProgramList(error);
  ShowStateBand();
}

void TMain::SetWeightUnit(const QString& unit) { Frame11->SetWeightUnit(unit); }

void TMain::FormShow() {
  // Single-instance guard: a second copy runs its start-up and then ends.
  if (!MaxInstance1.Acquire()) tooMany_ = true;

  // At start-up the window is not on screen yet: what went wrong waits for it.
  auto told = [this](const std::string& text) { StartupBox([this, text] { dialogs_.Error(text); }); };
  // Settings, program list, staff costs and heading; the engine started.
  station_->Open(QApplication::applicationFilePath().toStdString(), windowTitle().toStdString(), told);
  // "server-on" of the settings just loaded.
  SwitchRemote();
  if (newProgram_) newProgram_->SetScaleFactor(Config().settings.Xmoltiply);
  if (impCosti_) impCosti_->Load(station_->Costs());

  // Customer logos; missing or unreadable pictures leave the designed ones.
  auto logoIn = [this](const char* name) { return LoadLogo(QString::fromStdString(station_->File(name))); };
  const QImage logo = logoIn(datafiles::kCustomerLogo);
  if (!logo.isNull()) Frame11->SetLogo(Frame11->Logo2, QPixmap::fromImage(logo));
  QImage customer = logoIn(datafiles::kCustomerPicture);
  if (customer.isNull()) customer = logoIn(datafiles::kCustomerPictureCapital);
  if (!customer.isNull()) Frame11->SetLogo(Frame11->Image1, QPixmap::fromImage(customer));
  // A station dressed with its customer's logo names the machine's maker
  // in the product information.
  customerLogo_ = !logo.isNull() || !customer.isNull();

  // Empty frame, weight unit.
  Frame11->ClearFields();
  SetWeightUnit(Config().machine.TotaliGrammi == 1 ? "gr" : "Kg");

  // Hourly production shown only when wanted.
  Frame11->Production->setVisible(Config().settings.ProdOraria);
  Frame11->Production->clear();
  Frame11->LavorPrec->clear();

  // The link to the control unit is being opened on the engine's thread.
  SetPanel(3, kUnitOffStartup);

  // The cost field starts empty.
  // No program files at all: the sample program is offered.
  if (offerSample_ && cSampleProgram::NoProgramFiles(Programs())) StartupBox([this] { OfferSampleProgram(); });
  Frame11->Costo->clear();

  // The lot in progress at the last stop.
  if (!station_->Resume(told)) StartupBox([this] { dialogs_.Information("Bolla temporanea non presente!"); });

  // The boxes wait for the first paint; a window never painted gets them
  // after a few seconds.
  if (painted_) ScheduleStartupBoxes();
  QTimer::singleShot(3000, this, &TMain::ScheduleStartupBoxes);
}

void TMain::ShowTotals() {
  Engine().Post(QString(), [](cEngine& e) { e.ShowTotals(); });
}

void TMain::ShowClassChart(const ClassChartData& data) { ClassChart->Show(data); }

void TMain::ShowTotals(const TotalsDisplay& d) {
  auto put = [](QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(DecimalComma(text)).trimmed());
  };
  for (int k = 1; k <= 12; ++k) {
    put(Frame11->TotC(k), d.classTotals[static_cast<size_t>(k - 1)]);
    put(Frame11->TotP(k), d.classShares[static_cast<size_t>(k - 1)]);
  }
  put(Frame11->Lavorato, d.worked);
  put(Frame11->Pesato, d.waste1);
  put(Frame11->NonPesato, d.waste2);
  put(Frame11->Totale, d.grand);
  put(Frame11->LavoratoP, d.workedShare);
  put(Frame11->PesatoP, d.waste1Share);
  put(Frame11->NonPesatoP, d.waste2Share);
}

void TMain::ShowProductionAndCost(const std::string& production, const std::string& cost) {
  Frame11->Production->setText(QString::fromStdString(DecimalComma(production)));
  Frame11->Costo->setText(QString::fromStdString(DecimalComma(cost)));
}

// "&Totali": the unit's totals, their shares, production and cost.
void TMain::Totali1Click() {
  Engine().Post("Totali", [](cEngine& e) { e.ReadAndShowTotals(); });
}

// "C&osti": production and cost are measured again from now.
void TMain::Costi1Click() {
  Engine().Post("Costi", [](cEngine& e) { e.RestartCostMeasurement(); });
}

void TMain::ConfigurationChanged() {
  station_->ConfigurationChanged();
  SwitchRemote();
}

void TMain::BuildRemote() {
  cRemoteParts parts;
  parts.engine = &station_->Engine();
  parts.config = &station_->Config();
  parts.log = &station_->Log();
  parts.dialogs = &dialogs_;
  parts.title = [this] { return windowTitle().toStdString(); };
  parts.memoClear = [this] { Memo1->clear(); };
  parts.memoShow = [this](bool shown) {
    PlaceMemo();
    Memo1->setVisible(shown);
    if (shown) Memo1->raise();
  };
  parts.memoAdd = [this](const std::string& line) { Memo1->appendPlainText(QString::fromStdString(line)); };
  parts.readings = [this](std::function<void(const ServiceRecordFacts&)> consumer) {
    station_->SetRemoteReadings(std::move(consumer));
  };
  parts.executable = QCoreApplication::applicationFilePath().toStdString();
  parts.version = PV6_FILE_VERSION;
  remote_ = std::make_unique<cRemoteServer>(std::move(parts));
  // "status" reads the status bar: a copy of its panels from now on.
  for (int panel : {0, 1, 3}) remote_->SetStatus(panel, PanelText(panel).toStdString());
}

QString TMain::NewExportCsv(const QString& prefix, QString& why) {
  ReportCommands();  // the report output and its folders
  const QString dir = reportOutput_->ExportDir();
  if (reportOutput_->PdfDir().isEmpty() && !QDir().mkpath(dir)) {
    why = "Impossibile creare la cartella dei rapporti " + dir;
    return QString();
  }
  return cReportOutput::NewFile(dir, prefix + "-" + reportOutput_->Now().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                "csv", why);
}

void TMain::PrintReport(const QString& kind, const QString& docName, std::function<void(QPainter&)> draw) {
  ReportCommands();
  cReportOutput::Job job;
  job.kind = kind;
  job.docName = docName;
  job.draw = std::move(draw);
  reportOutput_->Print(job);
}

void TMain::PlaceMemo() {
  // From the left edge to the end of the exits column, its bottom just
  // above the totals, four lines high.
  const QPoint totals = Frame11->Lavorato->mapTo(Memo1->parentWidget(), QPoint(0, 0));
  const int height = formlook::Px(110);
  const int width = std::max(formlook::Px(300), Frame11->width() * 56 / 100);
  Memo1->setGeometry(Frame11->x() + formlook::Px(6), std::max(0, totals.y() - height - formlook::Px(6)), width, height);
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Frame11 && event->type() == QEvent::Resize) PlaceMemo();
  return QMainWindow::eventFilter(watched, event);
}

void TMain::SwitchRemote() {
  if (!remote_ || closed_) return;
  const int port = options_.remotePort < 0 ? cRemoteServer::kDefaultPort : options_.remotePort;
  remote_->Switch(Config().settings.ServerOn, port);
}

void TMain::LoadProgram(int n) {
  Engine().Post("Programma", [n](cEngine& e) { e.LoadProgram(n); });
}

// "Programma": a program chosen from the list goes into the unit.
void TMain::Programma1Click() {
  if (!State().UnitOn) {
    dialogs_.Error(cEngine::kUnitOff);
    return;
  }
  std::string error;
  const bool listed = Programs().LoadProgramList(error);
  if (!error.empty()) dialogs_.Error(error);
  if (!listed) return;
  TListaProgrammi* list = ListaProgrammi();
  list->SetNames(Programs().Names());
  const QString caption = list->Caption();
  list->SetCaption(" Caricamento Programma ");
  const bool chosen = modal_->Exec(list) == QDialog::Accepted && list->Chosen() > 0;
  list->SetCaption(caption);
  if (!chosen) return;
  const int n = list->Chosen();
  Engine().Post("Programma", [n](cEngine& e) { e.LoadChosenProgram(n); });
}

// ------------------------------------------------------------ commands

void TMain::Programma2Click() {
  ParProg()->Prepare(State().LotResumed);
  modal_->Exec(ParProg());
}

// "&Azienda": the heading of the reports.
void TMain::Azienda1Click() {
  ImpAzienda()->Load(station_->Heading());
  if (modal_->Exec(ImpAzienda()) != QDialog::Accepted) return;
  std::string error;
  if (!station_->SetHeading(ImpAzienda()->Heading(), error)) dialogs_.Error(error);
}

// "C&osti": staff costs; the form keeps its values between uses.
void TMain::Costi2Click() {
  if (modal_->Exec(ImpCosti()) == QDialog::Accepted) {
    std::string error;
    if (!station_->SetStaffCosts(ImpCosti()->Texts(), error)) dialogs_.Error(error);
  }
  ShowTotals();
}

void TMain::Aiuto1Click() { Help()->ShowContents(); }

void TMain::Informazioni1Click() {
  AboutBox()->SetMakerLine(customerLogo_ ? QString::fromStdString(Config().settings.Copyrigth) : QString());
  modal_->Exec(AboutBox());
}

// "Fine": the totals are read one last time before the window closes. The
// operator's tap asks first (No the default); a run with no operator does
// not, nor does a stop from outside (StopFromOutside).
void TMain::FineClick() {
  if (stopping_) return;
  if (!options_.unattended && !dialogs_.Confirm(kConfirmExit)) return;
  stopping_ = true;
  station_->Run().Exit([this] { close(); });
}

void TMain::StopFromOutside() {
  if (closed_) return;
  if (stopping_) {  // a second stop does not wait for the first
    close();
    QCoreApplication::exit(0);
    return;
  }
  stopping_ = true;
  station_->Run().Exit([this] {
    close();
    QCoreApplication::exit(0);
  });
}


void TMain::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TMain::FormClose() {
  if (closed_) return;
  closed_ = true;
  // The tick stops and the link closes after what the engine is doing;
  // the window does not wait for it (a box of the engine may be up).
  if (remote_) remote_->Switch(false, 0);
  station_->RequestStop();
  SetPanel(3, kUnitOffStartup);
  WriteEventLog("Stop PV6\r\n");
}

void TMain::ResetCentralina1Click() {
  if (!dialogs_.Confirm("Verificare che la macchina sia vuota, premere Yes per eseguire il Reset."))
    return;
  Engine().Post("Reset Centralina", [](cEngine& e) { e.ResetUnit(); });
}
