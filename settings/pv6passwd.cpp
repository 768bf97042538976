/*
 * Builds the modal service-password dialog: a caption, one text field, a letter pad and the
 * "Entra" and "Chiudi" buttons. Each key tapped on the pad reaches NumKeyboard1Click, which hands
 * it to the keypad rule that edits the field. A tap on the field itself switches the pad back to
 * letters and moves the caret to the end. "Entra" accepts the dialog only when something is typed,
 * and the caller then reads the text through Typed.
 */
#include "pv6passwd.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "FormLook.h"
#include "KeypadRules.h"
#include "NumKeyboard.h"

Tpasswd::Tpasswd(QWidget* parent) : QDialog(parent) {
  setObjectName("passwd");
  setWindowTitle("Password Accesso Servizio");
  formlook::Apply(this);
  setModal(true);

  auto* label = new QLabel("Password", this);
  label->setFont(formlook::Font(20));
  passwd = new QLineEdit(this);
  passwd->setObjectName("passwdEdit");
  passwd->setFont(formlook::FixedFont(24));
  passwd->setMinimumSize(formlook::Px(320), formlook::Px(formlook::kFinger + 8));
  // The dialog filters the field's own events, so that eventFilter can react to taps on it.
  passwd->installEventFilter(this);

  // The letter pad: a password may hold letters, digits and blanks.
  NumKeyboard1 = new TNumKeyboard(this);
  NumKeyboard1->setObjectName("NumKeyboard1");
  NumKeyboard1->SetTipoNumber(false);
  NumKeyboard1->setFixedSize(formlook::Px(420), formlook::Px(400));
  // The pad and the buttons never take focus, so the caret stays in the password field while keys
  // are tapped.
  NumKeyboard1->setFocusPolicy(Qt::NoFocus);
  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &Tpasswd::NumKeyboard1Click);

  Button1 = new QPushButton("Entra", this);
  Button1->setObjectName("Button1");
  BitBtn1 = new QPushButton("Chiudi", this);
  BitBtn1->setObjectName("BitBtn1");
  for (QPushButton* b : {Button1, BitBtn1}) {
    b->setFont(formlook::Font(20));
    b->setMinimumSize(formlook::Px(150), formlook::Px(56));
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(Button1, &QPushButton::clicked, this, &Tpasswd::Button1Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  // The caption inside the form: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle());
  layout->addWidget(title);
  auto* field = new QHBoxLayout;
  field->addWidget(label);
  field->addWidget(passwd, 1);
  layout->addLayout(field);
  layout->addWidget(NumKeyboard1, 0, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(Button1);
  row->addWidget(BitBtn1);
  layout->addLayout(row);
}

void Tpasswd::showEvent(QShowEvent* event) {
  // Focus moves to the field only after the base class has shown the dialog, so the first key
  // lands in the field without a tap.
  QDialog::showEvent(event);
  passwd->setFocus();
}

bool Tpasswd::eventFilter(QObject* watched, QEvent* event) {
  // A tap on the field: the letter pad, the caret at the end.
  if (watched == passwd && event->type() == QEvent::MouseButtonRelease) {
    NumKeyboard1->SetTipoNumber(false);
    // The caret moves to the end without a selection, so the next key is appended rather than
    // inserted where the finger landed.
    passwd->end(false);
  }
  // The tap is not consumed, so the field still gets the release.
  return QDialog::eventFilter(watched, event);
}

void Tpasswd::Button1Click() {
  // An empty password closes the dialog as cancelled, so the caller sees an empty "Entra" exactly
  // as it sees "Chiudi".
  if (passwd->text().isEmpty()) reject();
  else accept();
}

void Tpasswd::NumKeyboard1Click() {
  // No maximum: every key is added, "Canc" takes the last one away.
  const QChar key = NumKeyboard1->KeyPressed();
  ApplyKeypadKey(KeypadRule::A, *passwd, key, false);
}
