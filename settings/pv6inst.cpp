/*
 * Builds and runs the "Installazione" form, with machine settings on the left, per-line factors
 * and the number pad in the middle and exit distances on the right. Every text field comes from
 * NewEdit, which registers it by name in edits_. Mark, Marked and NumKeyboard1Click find fields
 * through that map, so a field's name must match the names used by install::RuleOf and by a
 * Refusal. Fill must be called before showing the form: it puts InstallTexts into the widgets and
 * sets the picture folder. Texts reads the widgets back the same way, and "Salva" accepts only if
 * OnSave agrees.
 */
#include "pv6inst.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "FormLook.h"
#include "KeypadRules.h"
#include "ListLook.h"
#include "NumKeyboard.h"

namespace {

QLabel* Caption(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setFont(formlook::Font(16));
  return label;
}

// Items go in the order given, so a combo's index is the item's position; Fill and Texts depend on
// that when they turn values into indices.
QComboBox* NewList(QWidget* parent, const char* name, const std::vector<std::string>& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const std::string& item : items) box->addItem(QString::fromStdString(item));
  box->setFont(formlook::Font(18));
  box->setMinimumHeight(formlook::Px(formlook::kFinger));
  listlook::Apply(box);
  return box;
}

// The encoder's direction drawn as a wide arrow, when the installer's
// picture is not in the data folder.
QPixmap Arrow(bool right, int width, int height) {
  // The arrow points right. Its shaft runs from 35% to 65% of the height, and its head takes the
  // last 35% of the width, from 10% to 90% of the height. For a 90x30 pixmap the head is 31.5 wide
  // and the shaft runs from y 10.5 to 19.5.
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const double w = width, h = height, head = w * 0.35;
  path.moveTo(0, h * 0.35);
  path.lineTo(w - head, h * 0.35);
  path.lineTo(w - head, h * 0.1);
  path.lineTo(w, h * 0.5);
  path.lineTo(w - head, h * 0.9);
  path.lineTo(w - head, h * 0.65);
  path.lineTo(0, h * 0.65);
  path.closeSubpath();
  // For the left direction the path is mirrored as x becomes w - x, so the tip at x = w moves to x
  // = 0.
  if (!right) path = QTransform(-1, 0, 0, 1, w, 0).map(path);
  p.fillPath(path, QColor(0, 70, 160));
  return pixmap;
}

}  // namespace

TInstallazione::TInstallazione(QWidget* parent) : QDialog(parent) {
  setObjectName("Installazione");
  setWindowTitle("Installazione");
  formlook::Apply(this);
  setModal(true);

  // The machine, on the left.
  ComSel1 = NewList(this, "ComSel1", install::PortItems());
  ComSel2 = NewList(this, "ComSel2", install::PortItems());
  LineeSel1 = NewList(this, "LineeSel1", {"1", "2", "3", "4"});
  std::vector<std::string> exits;
  // The exit list holds 1 to kMostExits, so index + 1 is the count; the connection below and Texts
  // both use that.
  for (int n = 1; n <= install::kMostExits; ++n) exits.push_back(std::to_string(n));
  UsciteSel2 = NewList(this, "UsciteSel2", exits);
  TipoAttivMagn1 = NewList(this, "TipoAttivMagn1", install::MagnetItems(0));
  tiptara = NewList(this, "tiptara", install::TareItems());
  // NewEdit is a member, so these fields get the rule and width that match their name and are
  // registered in edits_.
  NumTazze1 = NewEdit("NumTazze1");
  DurataMagn = NewEdit("DurataMagn");
  rittara = NewEdit("rittara");
  FaseZero = NewEdit("FaseZero");
  Apertura = NewEdit("Apertura");
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  SpeedButton1->setFont(formlook::Font(14));
  SpeedButton1->setMinimumSize(formlook::Px(150), formlook::Px(formlook::kFinger + 18));
  SpeedButton1->setIconSize(QSize(formlook::Px(90), formlook::Px(30)));
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  connect(SpeedButton1, &QToolButton::clicked, this, &TInstallazione::SpeedButton1Click);
  connect(UsciteSel2, &QComboBox::currentIndexChanged, this, [this](int index) { ShowExits(index + 1); });

  auto* machine = new QGridLayout;
  machine->setVerticalSpacing(formlook::Px(4));
  machine->setHorizontalSpacing(formlook::Px(8));
  int row = 0;
  // row is captured by reference, so each call places a caption and widget on the next row.
  auto put = [&](const QString& caption, QWidget* w) {
    machine->addWidget(Caption(this, caption), row, 0);
    machine->addWidget(w, row++, 1);
  };
  put("Seriale Centralina", ComSel1);
  put("Seriale Ausiliaria", ComSel2);
  put("Numero linee", LineeSel1);
  put("Numero Uscite", UsciteSel2);
  put("Numero Tazze/L.", NumTazze1);
  put("Tipo attiv. Magn.", TipoAttivMagn1);
  {
    // This row is laid out by hand so that a "%" caption can sit right beside the edit.
    auto* duration = new QHBoxLayout;
    duration->addWidget(DurataMagn);
    duration->addWidget(Caption(this, "%"));
    duration->addStretch(1);
    machine->addWidget(Caption(this, "Durata Att."), row, 0);
    machine->addLayout(duration, row++, 1);
  }
  put("Rit. Tara", rittara);
  put("Tipo Tara", tiptara);
  put("Fase Zero Encoder", FaseZero);
  put("Apertura Magneti", Apertura);
  put("verso rotazione\nencoder", SpeedButton1);
  // The stretch below the last row keeps the rows packed at the top.
  machine->setRowStretch(row, 1);

  // The lines, in the middle: factor and weighing window.
  auto* lines = new QGridLayout;
  lines->setVerticalSpacing(formlook::Px(4));
  lines->setHorizontalSpacing(formlook::Px(6));
  lines->addWidget(Caption(this, "K-peso"), 0, 1, Qt::AlignCenter);
  lines->addWidget(Caption(this, "Lettura I/F"), 0, 2, 1, 2, Qt::AlignCenter);
  for (size_t k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    Kappa[k] = NewEdit("Kappa" + n);
    Ini[k] = NewEdit("Ini" + n);
    Fin[k] = NewEdit("Fin" + n);
    const int r = static_cast<int>(k) + 1;
    lines->addWidget(Caption(this, QString("Linea %1").arg(r)), r, 0);
    lines->addWidget(Kappa[k], r, 1);
    lines->addWidget(Ini[k], r, 2);
    lines->addWidget(Fin[k], r, 3);
  }
  NumKeyboard1 = new TNumKeyboard(this);
  NumKeyboard1->setObjectName("NumKeyboard1");
  NumKeyboard1->setFixedSize(formlook::Px(250), formlook::Px(240));
  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &TInstallazione::NumKeyboard1Click);
  auto* middle = new QVBoxLayout;
  middle->addLayout(lines);
  middle->addStretch(1);
  middle->addWidget(NumKeyboard1, 0, Qt::AlignHCenter);

  // The exits, on the right: three columns of ten.
  auto* distances = new QGridLayout;
  distances->setVerticalSpacing(formlook::Px(4));
  distances->setHorizontalSpacing(formlook::Px(4));
  distances->addWidget(Caption(this, "Distanza Uscite"), 0, 0, 1, 6, Qt::AlignCenter);
  for (size_t k = 0; k < Dist.size(); ++k) {
    const int exit = static_cast<int>(k) + 1;
    Dist[k] = NewEdit("Dist" + std::to_string(exit));
    DistLabel[k] = Caption(this, QString("Us. %1").arg(exit));
    // Exit k goes in row k % 10 + 1 and in column pair (k / 10) * 2. For example, k = 23 (exit 24)
    // lands on row 4, with its label in column 4 and its edit in column 5.
    const int r = static_cast<int>(k % 10) + 1, c = static_cast<int>(k / 10) * 2;
    distances->addWidget(DistLabel[k], r, c, Qt::AlignRight);
    distances->addWidget(Dist[k], r, c + 1);
  }
  distances->setRowStretch(11, 1);

  Button1 = new QPushButton("Salva", this);
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("Stampa", this);
  Button2->setObjectName("Button2");
  BitBtn1 = new QPushButton("Chiudi", this);
  BitBtn1->setObjectName("BitBtn1");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // With no focus policy, tapping a button leaves focus in the edit that NumKeyboard1Click looks
  // for. Turning off autoDefault stops Enter in an edit from pressing a button.
  for (QPushButton* b : {Button1, Button2, BitBtn1}) {
    b->setFont(formlook::Font(18));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setMinimumSize(formlook::Px(140), formlook::Px(50));
    buttons->addWidget(b);
  }
  connect(Button1, &QPushButton::clicked, this, &TInstallazione::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TInstallazione::Button2Click);
  // "Chiudi" rejects the form without reading any field.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  auto* columns = new QHBoxLayout;
  columns->setSpacing(formlook::Px(8));
  columns->addLayout(machine);
  columns->addLayout(middle);
  columns->addLayout(distances);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(formlook::Px(8), formlook::Px(4), formlook::Px(8), formlook::Px(6));
  layout->setSpacing(formlook::Px(4));
  // The caption inside the form: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle());
  layout->addWidget(title);
  layout->addLayout(columns, 1);
  layout->addLayout(buttons);
}

QLineEdit* TInstallazione::NewEdit(const std::string& name) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::fromStdString(name));
  const install::FieldRule* rule = install::RuleOf(name);
  // A name with no rule gets 4 characters. The width grows with the allowed digits: 6 digits gives
  // 24 + 78 = 102 before scaling.
  e->setMaxLength(rule ? rule->maxLength : 4);
  e->setAlignment(Qt::AlignRight);
  e->setFont(formlook::FixedFont(18));
  e->setMinimumHeight(formlook::Px(formlook::kFinger));
  const int digits = rule ? rule->maxLength : 4;
  e->setFixedWidth(formlook::Px(24 + 13 * digits));
  e->installEventFilter(this);
  // A repeated name would replace the earlier entry, leaving that edit out of Mark and the keypad.
  edits_[name] = e;
  return e;
}

// Returns null for a name that was never registered.
QLineEdit* TInstallazione::Edit(const std::string& name) const {
  const auto it = edits_.find(name);
  return it == edits_.end() ? nullptr : it->second;
}

void TInstallazione::Fill(const install::InstallTexts& t, int boardType, const QString& pictures) {
  pictures_ = pictures;
  // A port outside 0 to 9 leaves the combo with no selection, and Texts then gives back -1.
  ComSel1->setCurrentIndex(t.comCentralina >= 0 && t.comCentralina <= 9 ? t.comCentralina : -1);
  ComSel2->setCurrentIndex(t.comAusiliaria >= 0 && t.comAusiliaria <= 9 ? t.comAusiliaria : -1);
  LineeSel1->setCurrentIndex(t.numLinee - 1);
  UsciteSel2->setCurrentIndex(t.numUscite - 1);
  // This call is made directly because setCurrentIndex emits currentIndexChanged only when the
  // index actually changes. Reopening with the same count would otherwise leave the exits as they
  // were.
  ShowExits(t.numUscite);
  // The magnet list of this board, made again at every opening.
  TipoAttivMagn1->clear();
  for (const std::string& item : install::MagnetItems(boardType)) TipoAttivMagn1->addItem(QString::fromStdString(item));
  TipoAttivMagn1->setCurrentIndex(t.magnetItem);
  tiptara->setCurrentIndex(t.tipTara);
  NumTazze1->setText(QString::fromStdString(t.numTazze));
  DurataMagn->setText(QString::fromStdString(t.durataMagn));
  rittara->setText(QString::fromStdString(t.ritTara));
  FaseZero->setText(QString::fromStdString(t.faseZero));
  Apertura->setText(QString::fromStdString(t.apertura));
  for (size_t k = 0; k < 4; ++k) {
    Kappa[k]->setText(QString::fromStdString(t.kappa[k]));
    Ini[k]->setText(QString::fromStdString(t.ini[k]));
    Fin[k]->setText(QString::fromStdString(t.fin[k]));
  }
  for (size_t k = 0; k < Dist.size(); ++k) Dist[k]->setText(QString::fromStdString(t.dist[k]));
  // Any value other than 1 counts as 0.
  rotation_ = t.rotation == 1 ? 1 : 0;
  ShowDirection();
  // An empty list clears every highlight left over from an earlier opening.
  Mark({});
}

install::InstallTexts TInstallazione::Texts() const {
  install::InstallTexts t;
  // This mirrors Fill: counts are index + 1, and the texts come back as typed, untrimmed.
  t.comCentralina = ComSel1->currentIndex();
  t.comAusiliaria = ComSel2->currentIndex();
  t.numLinee = LineeSel1->currentIndex() + 1;
  t.numUscite = UsciteSel2->currentIndex() + 1;
  t.magnetItem = TipoAttivMagn1->currentIndex();
  t.tipTara = tiptara->currentIndex();
  t.rotation = rotation_;
  t.numTazze = NumTazze1->text().toStdString();
  t.durataMagn = DurataMagn->text().toStdString();
  t.ritTara = rittara->text().toStdString();
  t.faseZero = FaseZero->text().toStdString();
  t.apertura = Apertura->text().toStdString();
  for (size_t k = 0; k < 4; ++k) {
    t.kappa[k] = Kappa[k]->text().toStdString();
    t.ini[k] = Ini[k]->text().toStdString();
    t.fin[k] = Fin[k]->text().toStdString();
  }
  for (size_t k = 0; k < Dist.size(); ++k) t.dist[k] = Dist[k]->text().toStdString();
  return t;
}

// Every registered edit is reset, so each call replaces the earlier marks rather than adding to
// them. The "refused" property is what Marked reads.
void TInstallazione::Mark(const std::vector<install::Refusal>& refused) {
  for (auto& [name, edit] : edits_) {
    const bool bad = std::any_of(refused.begin(), refused.end(), [&](const install::Refusal& r) { return r.field == name; });
    edit->setStyleSheet(bad ? "background: #ffb0b0;" : QString());
    edit->setProperty("refused", bad);
  }
}

// Returns false for an unknown name as well as for a field that is not marked.
bool TInstallazione::Marked(const std::string& field) const {
  const QLineEdit* e = Edit(field);
  return e && e->property("refused").toBool();
}

void TInstallazione::ShowExits(int exits) {
  // Fields before kExitsAlwaysShown always stay visible. The fields after it are shown together,
  // and only when the count exceeds kExitsAlwaysShown.
  for (size_t k = install::kExitsAlwaysShown; k < Dist.size(); ++k) {
    Dist[k]->setVisible(exits > install::kExitsAlwaysShown);
    DistLabel[k]->setVisible(exits > install::kExitsAlwaysShown);
  }
}

void TInstallazione::ShowDirection() {
  // pictures_ is set only in Fill, so calling this before Fill always gives the drawn arrow.
  const QString file = pictures_ + (rotation_ == 1 ? "/encrigth.bmp" : "/encleft.bmp");
  QPixmap picture;
  if (!pictures_.isEmpty() && QFileInfo(file).isFile()) picture.load(file);
  // The drawn arrow is used when there is no folder, the file is missing, or it fails to load.
  if (picture.isNull()) picture = Arrow(rotation_ == 1, formlook::Px(90), formlook::Px(30));
  SpeedButton1->setIcon(QIcon(picture));
  SpeedButton1->setText(rotation_ == 1 ? "DESTRA" : "SINISTRA");
}

void TInstallazione::SpeedButton1Click() {
  // rotation_ only ever holds 0 or 1, so this flips between the two directions.
  rotation_ = rotation_ == 1 ? 0 : 1;
  ShowDirection();
}

void TInstallazione::Button1Click() {
  // With no OnSave set, the form accepts at once. Otherwise a false result keeps the form open,
  // for example so the caller can Mark the refused fields.
  if (!OnSave || OnSave()) accept();
}

void TInstallazione::Button2Click() {
  // Nothing happens when no OnPrint is set.
  if (OnPrint) OnPrint();
}

bool TInstallazione::eventFilter(QObject* watched, QEvent* event) {
  // A tap on a field: the number pad, the caret at the end of its text.
  if (event->type() == QEvent::MouseButtonRelease)
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      NumKeyboard1->SetTipoNumber(true);
      edit->end(false);
    }
  return QDialog::eventFilter(watched, event);
}

void TInstallazione::NumKeyboard1Click() {
  // The key goes to the registered edit that has focus. Combos are not in edits_, and with no
  // focused edit the key is dropped.
  for (auto& [name, edit] : edits_)
    if (edit->hasFocus()) {
      ApplyKeypadKey(KeypadRule::B, *edit, NumKeyboard1->KeyPressed(), true);
      return;
    }
}
