/*
 * Builds and runs the program editor dialog for a touch panel: a bar with the caption and the
 * program name, and two tabs. One tab holds per-class names, lower and upper weights and four
 * exits, the other package weight, count and mode, each tab beside an on-screen keypad.
 * LoadProgram and Clear fill the fields, the change handlers keep them to fixed widths and mirror
 * each upper weight into the next class's lower one, and StoreProgram turns the texts back into a
 * record. Every field's focus, taps and keys pass through eventFilter, which arms the keypads and
 * checks weights on leaving, while link_, normalising_ and reporting_ stop the handlers from
 * mirroring during loads or re-entering while they rewrite a field or show an error.
 */
#include "pv6np.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "FormLook.h"
#include "ListLook.h"
#include "KeypadRules.h"
#include "WeightScale.h"

namespace {

// LoadProgram picks a class's mode by matching the stored text against these items; Clear selects
// "Alternato".
const QStringList kModes = {"Peso", "Numero", "Alternato"};
constexpr int kFieldHeight = formlook::kFinger;
constexpr int kRowSpacing = 4;

// Letter suffix of exit slot j in a field's name: Slot(1) is "b", so class 3's second exit is
// named "Uscita3b".
QString Slot(int slot) { return QString(QChar('a' + slot)); }

// Losing the focus to a message box or a pop-up is not leaving the field.
bool LeavesTheField(const QEvent* event) {
  // Only called for FocusOut events from eventFilter, so the cast matches the event's type.
  const auto reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
         reason != Qt::MenuBarFocusReason;
}

// Getting it back from a pop-up is not entering it; getting it as the
// window opens (or comes back from a message box) is.
bool EntersTheField(const QEvent* event) {
  return static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

// A name field wide enough for its width in capital Ws.
int NameWidth(const QLineEdit* field, int characters) {
  // The advance of that many 'W' glyphs in the field's own font, plus a margin of 14 scaled
  // pixels.
  return QFontMetrics(field->font()).horizontalAdvance(QString(characters, 'W')) + formlook::Px(14);
}

// A tab page in the window's teal, so that its white titles read.
QWidget* NewPage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  // Without auto-fill the page would not paint its own background and would show its parent's.
  page->setAutoFillBackground(true);
  return page;
}

// A stored name without the blanks that pad it to its field: loaded with
// them, the field would be full and the next key would push out its first
// letter.
QString WithoutTrailingBlanks(const std::string& text) {
  QString name = QString::fromStdString(text);
  while (name.endsWith(' ')) name.chop(1);
  return name;
}

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Bottom-aligned so each heading sits right above the column of fields it names in the grid.
  label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  return label;
}

}  // namespace

TNewProgram::TNewProgram(OperatorDialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setObjectName("NewProgram");
  setModal(true);
  formlook::Apply(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(formlook::Px(8), formlook::Px(6), formlook::Px(8), formlook::Px(8));
  layout->setSpacing(formlook::Px(6));

  // Caption, name and the two buttons on one bar, so that the classes get
  // the height of the screen.
  auto* bar = new QHBoxLayout;
  bar->setSpacing(formlook::Px(10));
  Titolo = formlook::NewTitle(this, 18, false);
  Titolo->setMinimumWidth(formlook::Px(200));
  bar->addWidget(Titolo, 1);
  auto* descrizione = new QLabel("Descrizione", this);
  descrizione->setObjectName("LabelDescrizione");
  bar->addWidget(descrizione);
  // Up to 16 characters may be typed, NameChange cuts the text back to the field's Width, and the
  // display width is set for 13 capitals.
  NomeProgramma = NewField(this, "NomeProgramma", 16, 15);
  NomeProgramma->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  NomeProgramma->setFixedWidth(NameWidth(NomeProgramma, 13));
  bar->addWidget(NomeProgramma);
  bar->addSpacing(formlook::Px(12));
  formlook::AddSaveCancel(this, bar, Salva, Annulla, kFieldHeight + 4);
  layout->addLayout(bar);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->tabBar()->setStyleSheet(
      "QTabBar::tab { min-height: 42px; min-width: 220px; padding: 0 16px; font: bold 18px 'DejaVu Sans'; }"
      "QTabBar::tab:selected { background: #008080; color: white; }"
      "QTabBar::tab:!selected { background: #c8dcdc; color: black; }");
  // The pages create NumKeyboard1 and NumKeyboard2, so both must be built before the keypads are
  // connected below.
  PageControl1->addTab(BuildWeightsPage(), "Pesi e Uscite");
  PageControl1->addTab(BuildPackagePage(), "Confezione");
  layout->addWidget(PageControl1, 1);

  setWindowTitle(kDefaultCaption);
  // The whole form on the 1024 x 768 panel, with room for a title bar.
  resize(formlook::Px(1016), formlook::Px(736));

  connect(PageControl1, &QTabWidget::currentChanged, this, &TNewProgram::PageControl1Change);
  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &TNewProgram::NumKeyboard1Click);
  connect(NumKeyboard2, &TNumKeyboard::OnClick, this, &TNewProgram::NumKeyboard2Click);
  connect(Salva, &QPushButton::clicked, this, &TNewProgram::SalvaClick);
  connect(Annulla, &QPushButton::clicked, this, &TNewProgram::AnnullaClick);
  connect(NomeProgramma, &QLineEdit::textChanged, this, [this] { NameChange(NomeProgramma); });

  // The weight fields get their maximum length for factor 0 before Clear zero-fills the exit and
  // package fields.
  SetScaleFactor(0);
  Clear();
  // Clear puts back whatever link_ held before it ran, so linking is switched on explicitly: from
  // here a typed weight is mirrored into the neighbouring class.
  link_ = true;
}

QLineEdit* TNewProgram::NewField(QWidget* parent, const QString& name, int maxLength, int characters) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  // maxLength caps typing, while the width below is sized from characters separately, so the two
  // can differ.
  field->setMaxLength(maxLength);
  field->setFont(formlook::Font(formlook::kFieldFontPx));
  field->setAlignment(Qt::AlignCenter);
  field->setFixedHeight(formlook::Px(kFieldHeight));
  // The field the keypads type into stands out from the others.
  field->setStyleSheet(
      "QLineEdit { background: white; color: black; border: 1px solid #004848; border-radius: 3px; }"
      "QLineEdit:focus { background: #ffffb0; border: 3px solid #ff8c00; }"
      "QLineEdit:read-only { background: #d8e8e8; }");
  // Room for the widest text the field takes: capitals in names, digits
  // elsewhere (a name field is made wider by the caller).
  const QFontMetrics fm(field->font());
  // The wider of a finger's height plus 12 and the width of characters digits plus 18, in scaled
  // pixels.
  field->setFixedWidth(std::max(formlook::Px(kFieldHeight + 12), fm.horizontalAdvance(QString(characters, '0')) + formlook::Px(18)));
  // Every field reports its focus, taps and keys to this dialog's eventFilter.
  field->installEventFilter(this);
  return field;
}

namespace {
// The rows of a tab on the left, its keypad on the right, level with them.
TNumKeyboard* AddGridAndKeypad(QWidget* page, QHBoxLayout* row, QGridLayout* grid, const char* name,
                               QSize size) {
  // Row 0 holds the headings and rows 1 to kClasses the classes; the stretch on the row after them
  // keeps the rows at the top.
  grid->setRowStretch(TNewProgram::kClasses + 1, 1);
  row->addLayout(grid);
  row->addStretch(1);
  auto* keypad = new TNumKeyboard(page);
  keypad->setObjectName(name);
  keypad->setFont(formlook::Font(20));
  keypad->setFixedSize(size);
  auto* side = new QVBoxLayout;
  side->addSpacing(formlook::Px(24));
  side->addWidget(keypad);
  side->addStretch(1);
  row->addLayout(side);
  return keypad;
}
}  // namespace

QWidget* TNewProgram::BuildWeightsPage() {
  QWidget* page = NewPage("TabPesi");
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(formlook::Px(8), formlook::Px(4), formlook::Px(8), formlook::Px(4));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(formlook::Px(6));
  grid->setVerticalSpacing(kRowSpacing);
  // Columns: 0 the class number, 1 its name, 2 and 3 its lower and upper weight, 4 to 7 its four
  // exits.
  grid->addWidget(Heading("Calibro", page), 0, 1);
  grid->addWidget(Heading("Peso", page), 0, 2, 1, 2);
  grid->addWidget(Heading("Uscite", page), 0, 4, 1, 4);
  // Exit fields accept only digits and blanks; FixedWidthChange then turns each blank into a zero.
  const QRegularExpression digits("[0-9 ]*");
  for (int k = 0; k < kClasses; ++k) {
    const QString n = QString::number(k + 1);
    auto* number = new QLabel(n, page);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setMinimumWidth(formlook::Px(26));
    NomeCal[k] = NewField(page, "NomeCal" + n, 7, 6);
    NomeCal[k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    NomeCal[k]->setFixedWidth(NameWidth(NomeCal[k], 6));
    // The length of 5 given here is replaced by SetScaleFactor, which the constructor calls after
    // both pages are built.
    PesoCalMin[k] = NewField(page, "PesoCalMin" + n, 5, 4);
    PesoCalMax[k] = NewField(page, "PesoCalMax" + n, 5, 4);
    grid->addWidget(number, k + 1, 0);
    grid->addWidget(NomeCal[k], k + 1, 1);
    grid->addWidget(PesoCalMin[k], k + 1, 2);
    grid->addWidget(PesoCalMax[k], k + 1, 3);
    connect(NomeCal[k], &QLineEdit::textChanged, this, [this, k] { NameChange(NomeCal[k]); });
    connect(PesoCalMin[k], &QLineEdit::textChanged, this, [this, k] { WeightChange(k, false); });
    connect(PesoCalMax[k], &QLineEdit::textChanged, this, [this, k] { WeightChange(k, true); });
    std::vector<QWidget*> row13{number, NomeCal[k], PesoCalMin[k], PesoCalMax[k]};
    for (int j = 0; j < 4; ++j) {
      // A reference to the array slot, so the new field is stored in Uscita itself; class index
      // k's exit j is slot k*4+j, e.g. class index 2, exit "c" (j 2) is slot 10.
      QLineEdit*& exit = Uscita[k * 4 + j];
      exit = NewField(page, "Uscita" + n + Slot(j), 3, 2);
      exit->setValidator(new QRegularExpressionValidator(digits, exit));
      grid->addWidget(exit, k + 1, 4 + j);
      connect(exit, &QLineEdit::textChanged, this, [this, exit] { FixedWidthChange(exit); });
      row13.push_back(exit);
    }
    // Rows past kStoredClasses are built and then hidden, so every array holds kClasses entries
    // and loops over kClasses never meet a null field.
    if (k >= kStoredClasses)
      for (QWidget* w : row13) w->setVisible(false);
  }
  NumKeyboard1 = AddGridAndKeypad(page, row, grid, "NumKeyboard1", formlook::Px(QSize(380, 8 * 62)));
  return page;
}

QWidget* TNewProgram::BuildPackagePage() {
  QWidget* page = NewPage("TabConfezione");
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(formlook::Px(8), formlook::Px(4), formlook::Px(8), formlook::Px(4));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(formlook::Px(8));
  grid->setVerticalSpacing(kRowSpacing);
  grid->addWidget(Heading("Calibro", page), 0, 1);
  grid->addWidget(Heading("Peso confez.", page), 0, 2);
  grid->addWidget(Heading("Numero confezione", page), 0, 3);
  const QRegularExpression digits("[0-9 ]*");
  for (int k = 0; k < kClasses; ++k) {
    const QString n = QString::number(k + 1);
    auto* number = new QLabel(n, page);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setMinimumWidth(formlook::Px(26));
    NomeCalb[k] = NewField(page, "NomeCalb" + n, 7, 6);
    NomeCalb[k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    NomeCalb[k]->setFixedWidth(NameWidth(NomeCalb[k], 6));
    // The package tab's name is a read-only copy of NomeCal, refreshed on each tab change and on
    // load; taking no focus, no keypad ever types into it.
    NomeCalb[k]->setReadOnly(true);
    NomeCalb[k]->setFocusPolicy(Qt::NoFocus);
    Pconf[k] = NewField(page, "Pconf" + n, 7, 6);
    Nconf[k] = NewField(page, "Nconf" + n, 7, 6);
    Peso[k] = new QComboBox(page);
    Peso[k]->setObjectName(k == 0 ? QString("Peso") : "Peso" + QString::number(k));
    listlook::Apply(Peso[k]);
    Peso[k]->addItems(kModes);
    Peso[k]->setFont(formlook::Font(18));
    Peso[k]->setFixedHeight(formlook::Px(kFieldHeight));
    Peso[k]->setMinimumWidth(formlook::Px(160));
    // The mode list also passes through eventFilter, where focus changes its colours; it starts in
    // the unfocused ones.
    Peso[k]->installEventFilter(this);
    SetModeListFocused(Peso[k], false);
    for (QLineEdit* f : {Pconf[k], Nconf[k]}) {
      f->setValidator(new QRegularExpressionValidator(digits, f));
      connect(f, &QLineEdit::textChanged, this, [this, f] { FixedWidthChange(f); });
    }
    grid->addWidget(number, k + 1, 0);
    grid->addWidget(NomeCalb[k], k + 1, 1);
    grid->addWidget(Pconf[k], k + 1, 2, Qt::AlignHCenter);
    grid->addWidget(Nconf[k], k + 1, 3, Qt::AlignHCenter);
    grid->addWidget(Peso[k], k + 1, 4);
    if (k >= kStoredClasses)
      for (QWidget* w : std::initializer_list<QWidget*>{number, NomeCalb[k], Pconf[k], Nconf[k], Peso[k]})
        w->setVisible(false);
  }
  NumKeyboard2 = AddGridAndKeypad(page, row, grid, "NumKeyboard2", formlook::Px(QSize(300, 4 * 100)));
  return page;
}

// ----------------------------------------------------------------- state

void TNewProgram::SetScaleFactor(int factor) {
  // Only the length limit changes: texts already in the weight fields are not reformatted, and
  // LoadProgram shows stored limits with factor_, so the factor must be set before a load. Above 1
  // the fields take one character more, since TypeKey then types weights with three decimals.
  factor_ = factor;
  for (int k = 0; k < kClasses; ++k)
    for (QLineEdit* f : {PesoCalMin[k], PesoCalMax[k]}) f->setMaxLength(factor > 1 ? 5 : 4);
}

void TNewProgram::Clear() {
  // Linking is off while clearing, so emptied weights are not copied between classes, then put
  // back to what it was.
  const bool link = link_;
  link_ = false;
  NomeProgramma->clear();
  for (int k = 0; k < kClasses; ++k) {
    for (QLineEdit* f : {NomeCal[k], NomeCalb[k], PesoCalMin[k], PesoCalMax[k], Pconf[k], Nconf[k]}) f->clear();
    for (int j = 0; j < 4; ++j) Uscita[k * 4 + j]->clear();
    Peso[k]->setCurrentText("Alternato");
  }
  // An empty exit or package field reads zeros, even one that was empty.
  for (QLineEdit* f : Uscita) FixedWidthChange(f);
  for (int k = 0; k < kClasses; ++k) {
    FixedWidthChange(Pconf[k]);
    FixedWidthChange(Nconf[k]);
  }
  link_ = link;
}

void TNewProgram::LoadProgram(const rcProgramma& p) {
  // Linking is off while loading because both weights of each class come straight from LimiteCal
  // (lower from k, upper from k+1); unlike Clear, it is left on afterwards.
  link_ = false;
  NomeProgramma->setText(WithoutTrailingBlanks(p.NomeProgramma));
  for (int k = 0; k < kClasses; ++k) {
    const bool stored = k < kStoredClasses;
    // Classes beyond the stored ones get empty names and weights.
    const QString name = stored ? WithoutTrailingBlanks(p.NomeCal[k]) : QString();
    NomeCal[k]->setText(name);
    NomeCalb[k]->setText(name);
    PesoCalMin[k]->setText(stored ? QString::fromStdString(ShownLimit(p.LimiteCal[k], factor_)) : QString());
    PesoCalMax[k]->setText(stored ? QString::fromStdString(ShownLimit(p.LimiteCal[k + 1], factor_)) : QString());
    for (int j = 0; j < 4; ++j) Uscita[k * 4 + j]->setText(QString::fromStdString(p.Uscita[k * 4 + j]));
    Pconf[k]->setText(QString::fromStdString(p.Pconf[k]));
    Nconf[k]->setText(QString::fromStdString(p.Nconf[k]));
    // A stored mode text that is not among kModes leaves the list on its previous choice.
    const int mode = Peso[k]->findText(QString::fromStdString(p.Modo[k]));
    if (mode >= 0) Peso[k]->setCurrentIndex(mode);
  }
  link_ = true;
}

bool TNewProgram::StoreProgram(rcProgramma& program, std::string* why) const {
  // Works on a copy and assigns program only once every limit has converted, so a failure leaves
  // the caller's record unchanged.
  rcProgramma p = program;
  p.NomeProgramma = NomeProgramma->text().toStdString();
  for (int k = 0; k <= kStoredClasses; ++k) {
    // Limit k is the lower weight of class k; limit 13 the upper of class 12.
    const QLineEdit* field = k < kStoredClasses ? PesoCalMin[k] : PesoCalMax[kStoredClasses - 1];
    LimitFault fault = LimitFault::None;
    // StoredLimit converts the shown text with the scale factor; on failure, fault tells a limit
    // that is too large from one that is not a number.
    const auto stored = StoredLimit(field->text().toStdString(), factor_, &fault);
    if (!stored) {
      // The last limit is reported under the last class: with 12 stored classes, both k 11 and k
      // 12 name "Calibro 12".
      if (why)
        *why = "Calibro " + std::to_string(std::min(k, kStoredClasses - 1) + 1) + ": il peso \"" +
               field->text().toStdString() + "\" " +
               (fault == LimitFault::TooLarge
                    ? "è troppo grande: al massimo " + std::to_string(LargestLimit(factor_)) + " grammi."
                    : std::string("non è un numero."));
      return false;
    }
    p.LimiteCal[k] = *stored;
  }
  // Names, exits, package fields and modes are stored as the texts shown, with no further check,
  // and only for the stored classes.
  for (int k = 0; k < kStoredClasses; ++k) {
    p.NomeCal[k] = NomeCal[k]->text().toStdString();
    for (int j = 0; j < 4; ++j) p.Uscita[k * 4 + j] = Uscita[k * 4 + j]->text().toStdString();
    p.Pconf[k] = Pconf[k]->text().toStdString();
    p.Nconf[k] = Nconf[k]->text().toStdString();
    p.Modo[k] = Peso[k]->currentText().toStdString();
  }
  program = p;
  return true;
}

void TNewProgram::BeforeShow() {
  // Each showing starts on the weights tab with linking on; showEvent calls this again, so a
  // caller that calls it first ends in the same state.
  link_ = true;
  PageControl1->setCurrentIndex(0);
}

void TNewProgram::showEvent(QShowEvent* event) {
  BeforeShow();
  QDialog::showEvent(event);
}

void TNewProgram::changeEvent(QEvent* event) {
  // The bar's title follows every change of the window title, trimmed of the blanks some captions
  // carry.
  if (event->type() == QEvent::WindowTitleChange) Titolo->setText(windowTitle().trimmed());
  QDialog::changeEvent(event);
}

// --------------------------------------------------------- change handlers

void TNewProgram::SetTextKeepingCaret(QLineEdit* field, const QString& text) {
  // setText fires textChanged, so normalising_ records the field being rewritten (saving an outer
  // one for nested rewrites) and the handlers can recognise their own change. The caret keeps its
  // place, clamped to the new length: at 5 in a text cut to 4 it goes to 4.
  const int caret = field->cursorPosition();
  QLineEdit* const outer = normalising_;
  normalising_ = field;
  field->setText(text);
  field->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
  normalising_ = outer;
}

void TNewProgram::NameChange(QLineEdit* field) {
  // The cut text fires textChanged again; this time it is within the width and nothing more
  // happens.
  if (field->text().size() > Width(field)) SetTextKeepingCaret(field, field->text().left(Width(field)));
}

void TNewProgram::WeightChange(int index, bool upper) {
  QLineEdit* field = upper ? PesoCalMax[index] : PesoCalMin[index];
  // Overflow while typing: cut to the width, blanks read as zeros.
  if (normalising_ != field && field->text().size() > Width(field))
    SetTextKeepingCaret(field, field->text().left(Width(field)).replace(' ', '0'));
  // No mirroring while loading or clearing.
  if (!link_) return;
  // The upper weight of class k is stored as the lower weight of class k+1, so the two fields show
  // one value. Typing into PesoCalMax[2] sets PesoCalMin[3]; that setText fires WeightChange(3,
  // false), which finds PesoCalMax[2] already equal and stops.
  QLineEdit* mirror = nullptr;
  if (upper && index + 1 < kClasses)
    mirror = PesoCalMin[index + 1];  // upper of k is the lower of k+1
  else if (!upper && index >= 1 && index < kStoredClasses)
    mirror = PesoCalMax[index - 1];  // classes 13 to 15 are not linked back
  if (mirror && mirror->text() != field->text()) mirror->setText(field->text());
}

void TNewProgram::FixedWidthChange(QLineEdit* field) {
  // Cut to the width, padded with zeros on the left, blanks made zeros: for a width of 2, "7"
  // reads "07", " 3" reads "03" and "" reads "00". The rewrite fires this handler again, which
  // then finds nothing to change.
  const int width = Width(field);
  QString text = field->text().left(width);
  text = text.rightJustified(width, '0').replace(' ', '0');
  if (text != field->text()) SetTextKeepingCaret(field, text);
}

bool TNewProgram::WeightExit(QLineEdit* field) {
  // Skipped while the field is being rewritten or an error is being shown, so the error itself
  // cannot start a second check.
  if (normalising_ == field || reporting_) return true;
  // NormalisedWeight gives the weight as it is to be shown for the field's width and the factor,
  // or nothing when the text is no number.
  const auto text = NormalisedWeight(field->text().toStdString(), Width(field), factor_);
  if (!text) {
    reporting_ = true;
    dialogs_.Error("Il peso \"" + field->text().toStdString() + "\" non è un numero: correggerlo.");
    reporting_ = false;
    // Only SalvaClick acts on false; on leaving a field the text stays as typed and the error is
    // shown.
    return false;
  }
  if (QString::fromStdString(*text) != field->text()) SetTextKeepingCaret(field, QString::fromStdString(*text));
  return true;
}

void TNewProgram::PageControl1Change(int) {
  // The package tab shows copies of the class names, so any tab change copies them again and edits
  // made on the weights tab appear there.
  for (int k = 0; k < kClasses; ++k) NomeCalb[k]->setText(NomeCal[k]->text());
}

// ------------------------------------------------------------ focus, taps

TNewProgram::Kind TNewProgram::KindOf(const QObject* field) const {
  // Compares by pointer against each field; the read-only names, the mode lists and any other
  // widget give None.
  if (field == NomeProgramma) return Kind::Name;
  for (int k = 0; k < kClasses; ++k) {
    if (field == NomeCal[k]) return Kind::Name;
    if (field == PesoCalMin[k] || field == PesoCalMax[k]) return Kind::Weight;
    if (field == Pconf[k] || field == Nconf[k]) return Kind::Package;
  }
  if (std::find(Uscita.begin(), Uscita.end(), field) != Uscita.end()) return Kind::Exit;
  return Kind::None;
}

void TNewProgram::FieldEnter(QWidget* field) {
  // A mode list only changes colour: the keypads and the first-tap state stay as they were.
  if (auto* list = qobject_cast<QComboBox*>(field)) {
    SetModeListFocused(list, true);
    return;
  }
  // Weights are typed in kilograms when the unit counts in units of
  // several grams: the keypad then offers its decimal key.
  NumKeyboard1->SetTipoDecimale(KindOf(field) == Kind::Weight && factor_ > 1);
  // Names type letters on keypad 1, weights and exits digits on keypad 1, package fields digits on
  // keypad 2; an unknown widget returns before the first tap is armed.
  switch (KindOf(field)) {
    case Kind::Name: NumKeyboard1->SetTipoNumber(false); break;
    case Kind::Weight:
    case Kind::Exit: NumKeyboard1->SetTipoNumber(true); break;
    case Kind::Package: NumKeyboard2->SetTipoNumber(true); break;
    case Kind::None: return;
  }
  // The next tap on a field then selects its whole text, in FieldClick.
  firstClick_ = true;
}

void TNewProgram::FieldClick(QLineEdit* field) {
  const Kind kind = KindOf(field);
  if (kind == Kind::None) return;
  // Tapping any number field puts both keypads back to digits.
  if (kind != Kind::Name) {
    NumKeyboard1->SetTipoNumber(true);
    NumKeyboard2->SetTipoNumber(true);
  }
  // The first tap selects the whole text, so that the next key replaces it.
  if (firstClick_) {
    firstClick_ = false;
    field->selectAll();
  }
}

void TNewProgram::SetModeListFocused(QComboBox* list, bool focused) {
  QPalette pal = list->palette();
  // Focused lists show cyan and others white, with black text either way.
  const QColor background = focused ? QColor(0, 255, 255) : QColor(Qt::white);
  pal.setColor(QPalette::Button, background);
  pal.setColor(QPalette::Base, background);
  pal.setColor(QPalette::ButtonText, Qt::black);
  pal.setColor(QPalette::Text, Qt::black);
  list->setPalette(pal);
  // The list that drops down stays white whatever the box shows.
  QPalette popup = list->view()->palette();
  popup.setColor(QPalette::Base, Qt::white);
  popup.setColor(QPalette::Text, Qt::black);
  list->view()->setPalette(popup);
}

bool TNewProgram::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      // Focus got back from a pop-up is not taken as entering the field.
      if (EntersTheField(event)) FieldEnter(static_cast<QWidget*>(watched));
      break;
    case QEvent::FocusOut:
      if (!LeavesTheField(event)) break;
      // Leaving a field, not to a message box, pop-up or menu bar, resets a mode list's colours
      // and checks a weight field.
      if (auto* list = qobject_cast<QComboBox*>(watched)) SetModeListFocused(list, false);
      if (KindOf(watched) == Kind::Weight) WeightExit(static_cast<QLineEdit*>(watched));
      break;
    case QEvent::MouseButtonRelease:
      if (auto* field = qobject_cast<QLineEdit*>(watched)) FieldClick(field);
      break;
    case QEvent::KeyPress: {
      // Digits typed on a keyboard into the exit and package fields follow
      // the rule of the on-screen keypad: two digits give the number they
      // spell, whatever the caret.
      const Kind kind = KindOf(watched);
      // A key HardwareKey handled is consumed here and never reaches the field.
      if ((kind == Kind::Exit || kind == Kind::Package) &&
          HardwareKey(static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
      break;
    }
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

// ----------------------------------------------------------------- keypads

QLineEdit* TNewProgram::FocusedField(bool packageTab) const {
  // focusWidget is the dialog's focused child; a focused mode list is not a QLineEdit and gets no
  // key.
  auto* field = qobject_cast<QLineEdit*>(focusWidget());
  if (!field) return nullptr;
  const Kind kind = KindOf(field);
  // Keypad 2 types only into package fields and keypad 1 only into names, weights and exits, so a
  // focused field of the other tab gets nothing.
  if (packageTab) return kind == Kind::Package ? field : nullptr;
  return kind == Kind::Name || kind == Kind::Weight || kind == Kind::Exit ? field : nullptr;
}

void TNewProgram::NumKeyboard1Click() {
  QLineEdit* field = FocusedField(false);
  if (!field) return;
  TypeKey(field, NumKeyboard1->KeyPressed(), NumKeyboard1->TipoNumber());
}

void TNewProgram::NumKeyboard2Click() {
  QLineEdit* field = FocusedField(true);
  if (!field) return;
  TypeKey(field, NumKeyboard2->KeyPressed(), NumKeyboard2->TipoNumber());
}

void TNewProgram::TypeKey(QLineEdit* field, QChar key, bool numeric) {
  // kNoKey means the keypad reported no key, and nothing is typed.
  if (key.unicode() == TNumKeyboard::kNoKey) return;
  if (KindOf(field) != Kind::Package) {
    // Weights take three decimals only when the factor is above 1, matching the decimal key
    // FieldEnter offered.
    const int decimals = KindOf(field) == Kind::Weight && factor_ > 1 ? 3 : 0;
    ApplyKeypadKey(KeypadRule::C, *field, key, numeric, decimals);
    return;
  }
  // The package fields are always full: the first digit leaves before a key
  // is applied, so digits shift in from the right and "Canc" shifts them back.
  KeypadField f = ReadKeypadField(*field, numeric);
  // An empty field has nothing to drop; otherwise the caret moves back one, never below 0, to stay
  // on the same character.
  if (!f.text.isEmpty()) {
    f.text.remove(0, 1);
    f.caret = std::max(0, f.caret - 1);
  }
  WriteKeypadField(*field, ApplyKeypadKey(KeypadRule::C, f, key), KeypadRule::C);
}

bool TNewProgram::HardwareKey(QLineEdit* field, const QKeyEvent* key) {
  // Backspace becomes the keypad's "Canc" key and digits go through TypeKey. Any other single
  // printable character is swallowed by returning true, while keys with no text, such as arrows,
  // return false and keep their usual effect.
  QChar typed;
  if (key->key() == Qt::Key_Backspace)
    typed = QChar(TNumKeyboard::kCanc);
  else if (key->text().size() == 1 && key->text()[0] >= '0' && key->text()[0] <= '9')
    typed = key->text()[0];
  else
    // Any other character has no place in a number; keys that move the
    // caret or delete forward keep their usual meaning.
    return key->text().size() == 1 && key->text()[0].isPrint();
  TypeKey(field, typed, true);
  return true;
}

// ----------------------------------------------------------------- buttons

std::string TNewProgram::ProgramFault(const rcProgramma& p) const {
  // The name is checked first, so a program with no name reports only that.
  if (NomeProgramma->text().trimmed().isEmpty()) return "Descrizione: manca il nome del programma.";
  // Only the kStoredClasses+1 stored limits are checked; fault->klass counts from 1, so k indexes
  // the class's fields.
  const auto fault = FirstFaultyClass({p.LimiteCal.begin(), p.LimiteCal.begin() + kStoredClasses + 1});
  if (!fault) return {};
  const int k = fault->klass - 1;
  std::string klass = "Calibro " + std::to_string(fault->klass);
  const QString name = NomeCal[k]->text().trimmed();
  // The class name, when there is one, helps the operator find the row, as in "Calibro 3 (M)".
  if (!name.isEmpty()) klass += " (" + name.toStdString() + ")";
  if (fault->missing) return klass + ": manca il peso " + (fault->lower ? "minimo." : "massimo.");
  // The upper weight as it is stored: the lower weight of the next class.
  const QLineEdit* upper = k + 1 < kStoredClasses ? PesoCalMin[k + 1] : PesoCalMax[kStoredClasses - 1];
  return klass + ": i pesi " + PesoCalMin[k]->text().toStdString() + " - " + upper->text().toStdString() +
         " non sono crescenti; le classi si sovrapporrebbero.";
}

void TNewProgram::SalvaClick() {
  // "Salva" takes no focus, so the weight being typed is left here.
  auto* field = qobject_cast<QLineEdit*>(focusWidget());
  // A weight that is no number stops the save with its own error; a valid one is normalised before
  // it is stored.
  if (field && KindOf(field) == Kind::Weight && !WeightExit(field)) return;
  // A fresh record serves only for the checks: the caller stores the form again once the dialog is
  // accepted.
  rcProgramma probe;
  std::string why;
  if (!StoreProgram(probe, &why)) {
    dialogs_.Error(why);
    return;
  }
  // A program without a name, or whose classes in use overlap, is not
  // saved: the unit would grade the same fruit into two classes.
  if (const std::string fault = ProgramFault(probe); !fault.empty()) {
    dialogs_.Error(fault);
    return;
  }
  // accept makes the modal exec return Accepted, the only result after which the caller writes the
  // program.
  accept();
}

// reject leaves the store untouched, since the caller writes only on Accepted.
void TNewProgram::AnnullaClick() { reject(); }
