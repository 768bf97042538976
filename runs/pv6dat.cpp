/*
 * Runs the "Dati Bolla" form: four line edits with their captions sit beside a TNumKeyboard, with
 * "Salva" and "Annulla" below. A tap on a field reaches FieldClick through the event filter, which
 * focuses the field and picks the pad. Each key then goes through NumKeyboard1Click into whichever
 * field holds the focus. Every text change is cut back to Width, so typed and programmatic texts
 * alike fit the record. Edit snapshots the texts and restores them unless the form is accepted.
 */
#include "pv6dat.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "FormLook.h"
#include "KeypadRules.h"
#include "LotFields.h"

TModDati::TModDati(QWidget* parent) : QDialog(parent) {
  setObjectName("ModDati");
  setModal(true);
  formlook::Apply(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(formlook::Px(16), formlook::Px(10), formlook::Px(16), formlook::Px(14));
  layout->setSpacing(formlook::Px(12));
  Titolo = formlook::NewTitle(this, 22, true);
  layout->addWidget(Titolo);

  auto* row = new QHBoxLayout;
  row->setSpacing(formlook::Px(20));
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(formlook::Px(14));
  grid->setHorizontalSpacing(formlook::Px(10));
  // As wide as the lot record's fields they go into.
  Numero = NewField("Numero", lotfields::FieldWidth(kLotNumero));
  Codice = NewField("Codice", lotfields::FieldWidth(kLotCode));
  Descrizione = NewField("Descrizione", lotfields::FieldWidth(kLotName));
  Note = NewField("Note", lotfields::FieldWidth(kLotNote));
  const char* captions[] = {"Bolla ritiro N:", "Codice :", "Descrizione :", "Note :"};
  const auto fields = Fields();
  // Captions and Fields() are paired by index, so their orders (Numero, Codice, Descrizione, Note)
  // must stay the same.
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(captions[i], this);
    label->setFont(formlook::Font(18));
    grid->addWidget(label, i, 0);
    grid->addWidget(fields[static_cast<size_t>(i)], i, 1, Qt::AlignLeft);
  }
  // The empty fifth row takes the spare height and keeps the four rows at the top.
  grid->setRowStretch(4, 1);
  row->addLayout(grid, 1);

  NumKeyboard1 = new TNumKeyboard(this);
  NumKeyboard1->setObjectName("NumKeyboard1");
  NumKeyboard1->setFont(formlook::Font(22));
  NumKeyboard1->setFixedSize(formlook::Px(360), formlook::Px(480));  // letter keys 60 x 60, number keys 120 x 120
  row->addWidget(NumKeyboard1, 0, Qt::AlignTop);
  layout->addLayout(row, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Salva = new QPushButton("Salva", this);
  Salva->setObjectName("Salva");
  Annulla = new QPushButton("Annulla", this);
  Annulla->setObjectName("Annulla");
  for (QPushButton* b : {Salva, Annulla}) {
    // The buttons never take the focus, so focusWidget() stays on the field being typed into,
    // which NumKeyboard1Click depends on.
    b->setFocusPolicy(Qt::NoFocus);
    // Without auto-default, Enter in a field does not press "Salva".
    b->setAutoDefault(false);
    b->setFont(formlook::Font(20));
    b->setMinimumSize(formlook::Px(160), formlook::Px(64));
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  // Setting the title raises WindowTitleChange, which changeEvent copies into Titolo.
  setWindowTitle(kCaption);
  resize(formlook::Px(1000), formlook::Px(640));

  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &TModDati::NumKeyboard1Click);
  connect(Salva, &QPushButton::clicked, this, &TModDati::SalvaClick);
  connect(Annulla, &QPushButton::clicked, this, &TModDati::AnnullaClick);
}

QLineEdit* TModDati::NewField(const QString& name, int width) {
  auto* field = new QLineEdit(this);
  field->setObjectName(name);
  lotfields::Style(field, width, lotfields::Kind::Text);
  // The filter is what turns a mouse release on the field into FieldClick.
  field->installEventFilter(this);
  // setText also emits textChanged, so texts put back by Edit or set from outside are cut back
  // too.
  connect(field, &QLineEdit::textChanged, this, [this, field] { CutBack(field); });
  return field;
}

// With Width as maxLength minus one, a field of maxLength 7 keeps 6 characters.
void TModDati::CutBack(QLineEdit* field) { lotfields::CutBack(field, Width(field)); }

int TModDati::Edit(ModalSeam& modal) {
  const auto fields = Fields();
  // The snapshot is taken before the dialog runs, so whatever is typed can be undone.
  for (size_t i = 0; i < fields.size(); ++i) saved_[i] = fields[i]->text();
  const int result = modal.Exec(this);
  if (result != QDialog::Accepted)
    for (size_t i = 0; i < fields.size(); ++i) fields[i]->setText(saved_[i]);
  return result;
}

void TModDati::Clear() {
  for (QLineEdit* f : Fields()) f->clear();
}

bool TModDati::IsField(const QObject* o) const {
  const auto fields = Fields();
  return std::find(fields.begin(), fields.end(), o) != fields.end();
}

void TModDati::FieldClick(QLineEdit* field) {
  // FieldClick is public and called by tests, so anything other than the four fields is ignored.
  if (!IsField(field)) return;
  field->setFocus(Qt::MouseFocusReason);
  // Only "Bolla ritiro N:" gets the number pad; the other three get the letter pad.
  NumKeyboard1->SetTipoNumber(field == Numero);
  field->deselect();
  // The cursor goes to the end with nothing selected, so keys add to the text instead of replacing
  // it.
  field->setCursorPosition(static_cast<int>(field->text().size()));
}

void TModDati::NumKeyboard1Click() {
  auto* field = qobject_cast<QLineEdit*>(focusWidget());
  // The focus can be null or on a widget other than the four fields; keys are then dropped.
  if (!field || !IsField(field)) return;
  ApplyKeypadKey(KeypadRule::A, *field, NumKeyboard1->KeyPressed(), NumKeyboard1->TipoNumber());
}

bool TModDati::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && IsField(watched))
    FieldClick(static_cast<QLineEdit*>(watched));
  return QDialog::eventFilter(watched, event);
}

void TModDati::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange) Titolo->setText(windowTitle().trimmed());
  QDialog::changeEvent(event);
}
