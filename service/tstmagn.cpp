/*
 * Builds the "Test Magneti" dialog from two groups, dynamic and static, each with an exit up-down
 * of 1..30 and an "Inizio" key. Start asks service::MagnetCommands for the commands that lead from
 * the current mode_ to the wanted mode on the chosen exit, and sends them through send_. Both keys
 * stay disabled, and sending_ blocks a new start, until the answer arrives. mode_ moves to the
 * wanted mode only after that answer.
 */
#include "tstmagn.h"

#include <QGroupBox>
#include <QPointer>
#include <QVBoxLayout>

#include "FormLook.h"
#include "ServiceLook.h"

namespace {

// Pads the exit to two digits with a leading zero, so exit 7 shows as "07".
QString TwoDigits(int exit) { return QString("%1").arg(exit, 2, 10, QChar('0')); }

}  // namespace

TTestMagneti::TTestMagneti(Send send, QWidget* parent) : QDialog(parent), send_(std::move(send)) {
  setObjectName("TestMagneti");
  setWindowTitle("Test Magneti");
  formlook::Apply(this);
  setModal(true);

  // The group lambda fills the caller's up-down and key pointers by reference, so the members
  // exist before the connects below use them.
  auto group = [this](const QString& caption, TUpDown*& upDown, const char* upDownName, const char* fieldName,
                      QPushButton*& start, const char* startName) {
    auto* box = new QGroupBox(caption, this);
    box->setFont(formlook::Font(20));
    upDown = new TUpDown(upDownName, 1, 30, 1, TwoDigits, box);
    upDown->Field()->setObjectName(fieldName);
    start = servicelook::NewKey(box, startName, "Inizio");
    auto* label = new QLabel("Uscita N.", box);
    label->setFont(formlook::Font(20));
    auto* row = new QHBoxLayout(box);
    row->addWidget(label);
    row->addWidget(upDown, 1);
    row->addSpacing(formlook::Px(16));
    row->addWidget(start);
    return box;
  };
  QGroupBox* dynamic = group("Test Dinamico", UpDown1, "UpDown1", "UscitaDin", Button1, "Button1");
  QGroupBox* fixed = group("Test Statico", UpDown2, "UpDown2", "UscitaStat", Button2, "Button2");
  connect(Button1, &QPushButton::clicked, this, &TTestMagneti::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TTestMagneti::Button2Click);

  BitBtn1 = servicelook::NewKey(this, "BitBtn1", "Chiudi");
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  auto* groups = new QVBoxLayout;
  groups->addWidget(dynamic);
  groups->addWidget(fixed);
  servicelook::Arrange(this, groups, {BitBtn1});
}

void TTestMagneti::Button1Click() { Start(service::MagnetMode::Dynamic, UpDown1->Position()); }
void TTestMagneti::Button2Click() { Start(service::MagnetMode::Static, UpDown2->Position()); }

void TTestMagneti::Start(service::MagnetMode wanted, int exit) {
  if (sending_ || !send_) return;
  // An empty list means there is nothing to send, and neither the keys nor mode_ change.
  const std::vector<std::string> commands = service::MagnetCommands(mode_, wanted, exit);
  if (commands.empty()) return;
  sending_ = true;
  Button1->setEnabled(false);
  Button2->setEnabled(false);
  // A list of more than one command is read as beginning with the "all off" of a mode change.
  const bool switchesOff = commands.size() > 1;
  QPointer<TTestMagneti> self(this);  // the window may close before the unit answers
  // For example, with two commands and one taken, mode_ becomes wanted; with none taken, it stays.
  // With a single command, mode_ changes whatever the count. If the window has closed, nothing is
  // touched.
  send_(commands, [this, self, wanted, switchesOff](size_t taken) {
    if (!self) return;
    // The mode changes only once the unit took the "all off" of the change
    // (or there was none to send).
    if (!switchesOff || taken >= 1) mode_ = wanted;
    sending_ = false;
    Button1->setEnabled(true);
    Button2->setEnabled(true);
  });
}
