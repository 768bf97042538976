/*
 * Runs a modal dialog for calibrating four weighing lines, driven by callbacks its owner sets:
 * OnStart, OnStop and OnSave. Load resets it and keeps "Inizia" disabled until SetLineReady(true)
 * reports the line free. Button1Click checks the sample weight with install::SampleWeight and
 * hands it to OnStart; only when the answer reports a start does SetMeasuring lock the factors and
 * nudges while ShowRecord fills rows from the unit's records. Every close passes through done,
 * which stops a running measurement first, and TAnimate draws its moving lens only while its timer
 * runs.
 */
#include "pv6calib.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "FormLook.h"
#include "KeypadRules.h"
#include "NumKeyboard.h"

// ------------------------------------------------------------- animation

TAnimate::TAnimate(QWidget* parent) : QWidget(parent) {
  setObjectName("Animate1");
  setFixedSize(formlook::Px(120), formlook::Px(44));
  // Eight frames of 150 ms make one 1.2 s sweep out and back.
  timer_.setInterval(150);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Frames wrap from 7 to 0; paintEvent derives the lens position from the frame alone.
    frame_ = (frame_ + 1) % 8;
    update();
  });
}

void TAnimate::SetActive(bool active) {
  // A call with the current state changes nothing, so repeated SetMeasuring calls do not restart
  // the sweep from frame 0.
  if (active == timer_.isActive()) return;
  if (active) timer_.start();
  else timer_.stop();
  frame_ = 0;
  update();
}

void TAnimate::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Four lines, and a lens that goes over them while the unit measures.
  const double w = width(), h = height();
  p.setPen(QPen(QColor(230, 230, 230), 2));
  for (int k = 0; k < 4; ++k) {
    const double y = h * (0.2 + 0.2 * k);
    p.drawLine(QPointF(4, y), QPointF(w - 4, y));
  }
  if (!timer_.isActive()) return;
  // Frames 0..3 carry the lens right and frames 4..7 bring it back, since 7 - frame gives 3, 2, 1,
  // 0; at width 120, frame 1 puts it at x = 10 + 90 / 3 = 40.
  const double x = 10 + (w - 30) * (frame_ < 4 ? frame_ : 7 - frame_) / 3.0;
  // The line is frame % 4, so the lens goes from the top line to the bottom one on the way right
  // and again on the way back.
  const double y = h * (0.2 + 0.2 * (frame_ % 4));
  p.setPen(QPen(Qt::yellow, 3));
  p.drawEllipse(QPointF(x, y), h * 0.17, h * 0.17);
  // The handle of the lens, running down and right from the circle at 45 degrees.
  p.drawLine(QPointF(x + h * 0.12, y + h * 0.12), QPointF(x + h * 0.3, y + h * 0.3));
}

// ------------------------------------------------------------- the form

namespace {

QLabel* Heading(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setFont(formlook::Font(16));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: white;");
  return label;
}

QLineEdit* NewEdit(QWidget* parent, const QString& name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // A maxLength of 0 leaves Qt's default; PesoCamp is built that way and its text is checked by
  // SampleWeight instead.
  if (maxLength > 0) e->setMaxLength(maxLength);
  e->setAlignment(Qt::AlignRight);
  e->setFont(formlook::FixedFont(24));
  e->setMinimumSize(formlook::Px(110), formlook::Px(formlook::kFinger + 4));
  return e;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, int width = 120) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setFont(formlook::Font(18));
  // Buttons never take focus, so after a press focus stays on the edit that NumKeyboard1Click
  // finds its target by.
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoDefault(false);
  b->setMinimumSize(formlook::Px(width), formlook::Px(50));
  return b;
}

// A value the unit reports: large digits on white, in a fixed-width face.
QLabel* NewValue(QWidget* parent, const QString& name) {
  auto* value = new QLabel(parent);
  value->setObjectName(name);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value->setFont(formlook::FixedFont(24));
  value->setAutoFillBackground(true);
  QPalette pal = value->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  value->setPalette(pal);
  value->setFrameShape(QFrame::Box);
  value->setIndent(formlook::Px(6));
  return value;
}

// What the form says under the lines: red when something was refused.
void SetState(QLabel* state, const QString& text, bool fault) {
  state->setText(text);
  // An empty text also drops the white box, so a cleared state shows no empty frame.
  state->setStyleSheet(text.isEmpty() ? QString()
                                      : QString("background: white; padding: %1px; color: %2;")
                                            .arg(formlook::Px(6))
                                            .arg(fault ? "#b00000" : "#005a00"));
}

QGroupBox* Group(QWidget* parent, const QString& title) {
  auto* g = new QGroupBox(title, parent);
  g->setFont(formlook::Font(16));
  g->setStyleSheet("QGroupBox { color: white; }");
  return g;
}

}  // namespace

// factor is the divisor SampleWeight applies to the typed sample; 1 or less leaves the weight as
// typed.
TCalibrazione_Linee::TCalibrazione_Linee(int factor, QWidget* parent) : QDialog(parent), factor_(factor) {
  setObjectName("Calibrazione_Linee");
  setWindowTitle("Calibrazione Linee");
  formlook::Apply(this);
  setModal(true);

  // The automatic procedure.
  QGroupBox* automatic = Group(this, "Procedura Automatica");
  PesoCamp = NewEdit(automatic, "PesoCamp", 0);
  // The filter switches the keypad to number mode when the field is tapped.
  PesoCamp->installEventFilter(this);
  Button1 = NewButton(automatic, "Button1", "Inizia");
  Button2 = NewButton(automatic, "Button2", "Fine");
  Animate1 = new TAnimate(automatic);
  auto* auto_ = new QHBoxLayout(automatic);
  auto_->addWidget(Heading(automatic, "Peso Campione"));
  auto_->addWidget(PesoCamp);
  auto_->addWidget(Heading(automatic, "gr"));
  auto_->addSpacing(formlook::Px(10));
  auto_->addWidget(Button1);
  auto_->addWidget(Button2);
  auto_->addWidget(Animate1);
  auto_->addStretch(1);
  connect(Button1, &QPushButton::clicked, this, &TCalibrazione_Linee::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TCalibrazione_Linee::Button2Click);

  // The lines, by hand or as the unit reports them.
  QGroupBox* manual = Group(this, "Procedura Manuale");
  auto* grid = new QGridLayout(manual);
  grid->setHorizontalSpacing(formlook::Px(10));
  grid->setVerticalSpacing(formlook::Px(6));
  grid->addWidget(Heading(manual, "- N° -"), 0, 1);
  grid->addWidget(Heading(manual, "- KAPPA -"), 0, 2);
  grid->addWidget(Heading(manual, "Peso"), 0, 3);
  grid->addWidget(Heading(manual, "Linea"), 0, 0);
  for (size_t k = 0; k < 4; ++k) {
    const int line = static_cast<int>(k) + 1;
    grid->addWidget(Heading(manual, QString::number(line)), line, 0);
    NPass[k] = NewValue(manual, QString("NPass%1").arg(line));
    NPass[k]->setMinimumSize(formlook::Px(90), formlook::Px(formlook::kFinger + 4));
    // Load writes each factor four characters wide, within the five the edit takes.
    Kappa[k] = NewEdit(manual, QString("Kappa%1").arg(line), 5);
    Kappa[k]->installEventFilter(this);
    Peso[k] = NewValue(manual, QString("Peso%1").arg(line));
    Peso[k]->setMinimumSize(formlook::Px(110), formlook::Px(formlook::kFinger + 4));
    grid->addWidget(NPass[k], line, 1);
    grid->addWidget(Kappa[k], line, 2);
    grid->addWidget(Peso[k], line, 3);
  }
  grid->setRowStretch(5, 1);

  // The nudges of all four factors.
  QGroupBox* errors = Group(this, "Correzione errori");
  auto* nudges = new QGridLayout(errors);
  static const char* const names[4] = {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"};
  static const char* const texts[4] = {"+5gr", "+1gr", "-1gr", "-5gr"};
  static const install::Nudge kinds[4] = {install::Nudge::Plus5, install::Nudge::Plus1, install::Nudge::Minus1,
                                          install::Nudge::Minus5};
  nudges->addWidget(Heading(errors, "Sovrapeso"), 0, 0);
  nudges->addWidget(Heading(errors, "Sottopeso"), 0, 1);
  // The plus buttons go in column 1 under "Sottopeso", the minus ones in column 0, with the 1 gr
  // steps on row 1 and the 5 gr steps on row 2.
  for (size_t i = 0; i < 4; ++i) {
    Nudges[i] = NewButton(errors, names[i], texts[i], 100);
    // Each button carries its own Nudge in the lambda, so all four share NudgeClick.
    connect(Nudges[i], &QPushButton::clicked, this, [this, kind = kinds[i]] { NudgeClick(kind); });
    // "Sovrapeso" weighs too much: the factor goes down.
    nudges->addWidget(Nudges[i], i == 0 || i == 3 ? 2 : 1, i < 2 ? 1 : 0);
  }

  NumKeyboard1 = new TNumKeyboard(this);
  NumKeyboard1->setObjectName("NumKeyboard1");
  NumKeyboard1->setFixedSize(formlook::Px(250), formlook::Px(240));
  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &TCalibrazione_Linee::NumKeyboard1Click);

  Stato = new QLabel(this);
  Stato->setObjectName("Stato");
  Stato->setFont(formlook::Font(18));
  Stato->setWordWrap(true);
  Button3 = NewButton(this, "Button3", "Salva", 140);
  BitBtn5 = NewButton(this, "BitBtn5", "Chiudi", 140);
  connect(Button3, &QPushButton::clicked, this, &TCalibrazione_Linee::Button3Click);
  // Chiudi rejects, and done still stops a running measurement.
  connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(errors);
  right->addStretch(1);
  right->addWidget(NumKeyboard1, 0, Qt::AlignHCenter);
  auto* middle = new QHBoxLayout;
  middle->addWidget(manual, 1);
  middle->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Stato, 1);
  buttons->addWidget(Button3);
  buttons->addWidget(BitBtn5);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(formlook::Px(10), formlook::Px(6), formlook::Px(10), formlook::Px(8));
  // The caption inside the form: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle());
  layout->addWidget(title);
  layout->addWidget(automatic);
  layout->addLayout(middle, 1);
  layout->addLayout(buttons);
}

void TCalibrazione_Linee::Load(const std::array<int, 4>& kappa) {
  // Load may follow a form left measuring: it stops the animation and clears every start flag
  // before showing the stored factors.
  SetMeasuring(false);
  starting_ = false;
  lineReady_ = false;
  // Stays off until the owner reports the line free through SetLineReady.
  Button1->setEnabled(false);
  for (size_t k = 0; k < 4; ++k) {
    // Right-aligned to four characters, as Nudged writes: 850 shows as " 850".
    Kappa[k]->setText(QString("%1").arg(kappa[k], 4));
    Kappa[k]->setStyleSheet(QString());
    NPass[k]->clear();
    Peso[k]->clear();
  }
  SetState(Stato, "Collegamento con la centralina...", false);
}

std::array<std::string, 4> TCalibrazione_Linee::FactorTexts() const {
  std::array<std::string, 4> texts;
  for (size_t k = 0; k < 4; ++k) texts[k] = Kappa[k]->text().toStdString();
  return texts;
}

void TCalibrazione_Linee::SetMeasuring(bool measuring) {
  Animate1->SetActive(measuring);
  // Saving is blocked while measuring, here and in Button3Click, because the unit is still writing
  // the factors.
  Button3->setEnabled(!measuring);
  // The factors stay readable while the unit writes them: no typing then.
  for (QLineEdit* e : Kappa) {
    e->setReadOnly(measuring);
    e->setStyleSheet(measuring ? "background: #e8f0e8;" : QString());
  }
  for (QPushButton* b : Nudges) b->setEnabled(!measuring);
}

void TCalibrazione_Linee::ShowRecord(const rcCalibrazioneLinee& record, bool scaled) {
  // Records arriving with no measurement running are dropped, so answers after "Fine" do not
  // overwrite what the form shows.
  if (!Measuring()) return;
  const auto row = install::RowOf(record, scaled);
  if (!row) return;
  const size_t k = static_cast<size_t>(row->line - 1);
  NPass[k]->setText(QString::fromStdString(row->passes));
  Kappa[k]->setText(QString::fromStdString(row->factor));
  Peso[k]->setText(QString::fromStdString(row->weight));
}

void TCalibrazione_Linee::SetLineReady(bool ready) {
  lineReady_ = ready;
  // Enabled whenever the line is free, even while measuring; Button1Click's own checks stop a
  // second start.
  Button1->setEnabled(ready);
  if (ready) SetState(Stato, QString(), false);
  else SetState(Stato, "La centralina è impegnata da un altro test", true);
}

void TCalibrazione_Linee::Button1Click() {
  // Nothing starts while measuring, while a start awaits its answer, while the line is busy or
  // without an OnStart.
  if (Measuring() || starting_ || !lineReady_ || !OnStart) return;
  const install::SampleStart start = install::SampleWeight(PesoCamp->text().toStdString(), factor_);
  // Written back even when refused, so the field shows the quotient times the factor.
  PesoCamp->setText(QString::fromStdString(start.shown));
  if (!start.why.empty()) {
    SetState(Stato, QString::fromStdString(start.why), true);
    return;
  }
  // starting_ blocks a second press until the answer, and the button stays off meanwhile.
  starting_ = true;
  Button1->setEnabled(false);
  SetState(Stato, "Avvio della calibrazione...", false);
  QPointer<TCalibrazione_Linee> self(this);  // the form may close before the unit answers
  // The answer may come later; only after checking self does the lambda touch members through
  // this.
  OnStart(start.parameter, [this, self](bool started) {
    if (!self) return;
    starting_ = false;
    // Uses the latest SetLineReady state, which may have changed while the start was pending.
    Button1->setEnabled(lineReady_);
    // Measuring only once the unit took the "P".
    SetMeasuring(started);
    if (started) SetState(Stato, "Calibrazione in corso: passare il campione sulle linee", false);
    else SetState(Stato, "Calibrazione non avviata", true);
  });
}

void TCalibrazione_Linee::Button2Click() {
  // OnStop is called only for a running measurement, but SetMeasuring(false) always runs to unlock
  // the fields.
  if (Measuring() && OnStop) OnStop();
  if (Measuring()) SetState(Stato, "Calibrazione terminata", false);
  SetMeasuring(false);
}

void TCalibrazione_Linee::Button3Click() {
  if (Measuring()) return;
  // Without an OnSave the dialog just closes; an OnSave that returns false keeps it open.
  if (!OnSave || OnSave()) accept();
}

void TCalibrazione_Linee::done(int result) {
  // Accept, reject and closing the window all pass here, so no measurement outlives the form.
  Button2Click();
  QDialog::done(result);
}

void TCalibrazione_Linee::NudgeClick(install::Nudge nudge) {
  if (Measuring()) return;
  // All four factors move by the same step; a blank factor counts as 0 and becomes the step
  // itself.
  for (QLineEdit* e : Kappa) e->setText(QString::fromStdString(install::Nudged(e->text().toStdString(), nudge)));
}

bool TCalibrazione_Linee::eventFilter(QObject* watched, QEvent* event) {
  // A tap on a field: the number pad, the caret at the end of its text.
  if (event->type() == QEvent::MouseButtonRelease)
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      NumKeyboard1->SetTipoNumber(true);
      edit->end(false);
    }
  return QDialog::eventFilter(watched, event);
}

void TCalibrazione_Linee::NumKeyboard1Click() {
  // A focused factor edit wins over PesoCamp; with focus elsewhere the key is dropped.
  QLineEdit* field = PesoCamp->hasFocus() ? PesoCamp : nullptr;
  for (QLineEdit* e : Kappa)
    if (e->hasFocus()) field = e;
  // Read-only means a measurement is running and the unit is writing the factors.
  if (!field || field->isReadOnly()) return;
  ApplyKeypadKey(KeypadRule::A, *field, NumKeyboard1->KeyPressed(), true);
}
