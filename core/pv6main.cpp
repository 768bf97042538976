#include "pv6main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStatusBar>
#include <QTimer>
#include <ctime>
#include <fstream>

#include "DateTime.h"

TMain::TMain(const Options& options, OperatorDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), options_(options), dialogs_(dialogs), log_("pv6.log") {
  setObjectName("Main");
  setWindowTitle(kCaption);
  // Teal window with a bold 16-pixel sans-serif font, readable from the line.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 128, 128));
  setPalette(pal);
  setAutoFillBackground(true);
  QFont f("DejaVu Sans");
  f.setPixelSize(16);
  f.setBold(true);
  setFont(f);
  BuildStatusBar();

  // Ends the message loop as soon as control returns to it, without
  // closing the window: a copy that is not allowed to run logs no stop.
  MaxInstance1.Terminate = [] {
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  };
}

TMain::~TMain() = default;

void TMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(false);
  static const int widths[] = {210, 80, 270, 0};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString("Panel%1").arg(i));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    if (widths[i] > 0) {
      label->setFixedWidth(widths[i]);
      bar->addWidget(label);
    } else {
      label->setMinimumWidth(50);
      bar->addWidget(label, 1);
    }
    panels_[static_cast<size_t>(i)] = label;
  }
  panels_[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TMain::SetPanel(int panel, const QString& text) {
  panels_[static_cast<size_t>(panel)]->setText(text);
}

QString TMain::PanelText(int panel) const { return panels_[static_cast<size_t>(panel)]->text(); }

void TMain::WriteEventLog(const std::string& message) { log_.Write(message); }

void TMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TMain::FormShow() {
  // 1. Single-instance guard: a second copy runs its start-up and then ends.
  if (!MaxInstance1.Acquire()) tooMany_ = true;

  // 2. Program path and caption as designed.
  run_.ProgramPath = QApplication::applicationFilePath().toStdString();
  run_.BaseCaption = windowTitle().toStdString();
  run_.BoardName = "-----";

  // 3.
  WriteEventLog("start PV6\r\n");

  // 5. Run state to its start values.
  run_.UnitOn = false;
  run_.VersionKnown = false;
  run_.ResetPending = false;
  run_.InitBoard = false;
  run_.LotResumed = false;
  run_.ResumedLot = 0;
  run_.CurrentProgram = 9999;
  run_.UnitState = 0;
  run_.RichiestaServizio = 0;
  run_.PollCounter = 1;
  run_.UnitReady = false;
  run_.ZeroAfterEnd = true;

  // 12. The link to the control unit. A port that does not open shows
  // itself through every status request failing.
  link_ = std::make_unique<cRT61>(dialogs_);
  link_->Create(static_cast<std::uint8_t>(comCentralina_), 19200);
  link_->Open();
  SetPanel(3, kUnitOffStartup);

  // 14. The lot in progress at the last stop.
  if (!ProbeCurrentLot()) dialogs_.Information("Bolla temporanea non presente!");

  // 15. Base of the hourly production.
  run_.StartMinutes = DateTimeMinutes(std::time(nullptr));
  run_.StartTotal = 0;
}

// "pv6.tmp" counts as read when all 21 of its lines are there.
bool TMain::ProbeCurrentLot() {
  std::ifstream in("pv6.tmp", std::ios::binary);
  if (!in) return false;
  std::string line;
  int lines = 0;
  while (lines < 21 && std::getline(in, line)) ++lines;
  return lines == 21;
}

void TMain::FineClick() { close(); }

void TMain::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TMain::FormClose() {
  if (closed_) return;
  closed_ = true;
  SetPanel(3, kUnitOffStartup);
  if (link_) link_->Close();
  WriteEventLog("Stop PV6\r\n");
  link_.reset();
}

void TMain::ResetCentralina1Click() {
  if (!dialogs_.Confirm("Verificare che la macchina sia vuota, premere Yes per eseguire il Reset."))
    return;
  WriteEventLog("Reset da operatore\r\n");
  run_.ResetPending = true;
  run_.InitBoard = true;
  run_.UnitOn = false;
  run_.CurrentProgram = 9999;
}
