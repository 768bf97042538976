/*
 * Builds the "Controllo Calibri" dialog. Three up-downs pick a weight class, an exit and a piece
 * count. A label shows the class's weight range, and the exit field turns white on red when used_
 * marks that exit. Both follow their up-downs through the Changed connections. "Inizia" turns the
 * three positions into one instruction and hands it to the send callback. The button stays
 * disabled until the callback answers, and the sent callback runs only on a taken answer.
 */
#include "pv6cu.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "FormLook.h"
#include "ServiceLook.h"
#include "ServiceRules.h"

namespace {

// QString::arg pads the number on the left with spaces to the given width, so width 2 turns 7 into
// " 7" and leaves 12 as "12".
TUpDown::Format RightAligned(int width) {
  return [width](int n) { return QString("%1").arg(n, width); };
}

}  // namespace

// exits is clamped to 1..30, so 0 becomes 1 and 45 becomes 30. This keeps the exit up-down's top
// position inside used_, whose 31 entries are indexed directly by exit number.
TContrCal::TContrCal(int exits, std::array<bool, 31> usedExits, WeightRange weightRange, Send send,
                     std::function<void()> sent, QWidget* parent)
    : QDialog(parent),
      exits_(exits < 1 ? 1 : exits > 30 ? 30 : exits),
      used_(usedExits),
      weightRange_(std::move(weightRange)),
      send_(std::move(send)),
      sent_(std::move(sent)) {
  setObjectName("ContrCal");
  setWindowTitle("Controllo Calibri");
  formlook::Apply(this);
  setModal(true);

  // The 4th argument is the starting position: class 1 of 1..12.
  UpDown_Cal = new TUpDown("UpDown_Cal", 1, 12, 1, RightAligned(2), this);
  UpDown_Cal->Field()->setObjectName("Num_Cal");
  UpDown_Usc = new TUpDown("UpDown_Usc", 1, exits_, 1, RightAligned(2), this);
  UpDown_Usc->Field()->setObjectName("Num_Usc");
  // The piece count runs from 1 to 3000 and starts at 10.
  UpDown1 = new TUpDown("UpDown1", 1, 3000, 10, RightAligned(4), this);
  UpDown1->Field()->setObjectName("Num_Pezzi");
  Peso = new QLabel(this);
  Peso->setObjectName("Peso");
  Peso->setFont(formlook::Font(24));
  Peso->setAlignment(Qt::AlignCenter);
  Peso->setMinimumHeight(formlook::Px(56));

  Button1 = servicelook::NewKey(this, "Button1", "Inizia");
  BitBtn1 = servicelook::NewKey(this, "BitBtn1", "Chiudi");
  connect(Button1, &QPushButton::clicked, this, &TContrCal::Button1Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  // An empty weightRange_ leaves the label blank instead of calling it.
  connect(UpDown_Cal, &TUpDown::Changed, this,
          [this](int cls) { Peso->setText(weightRange_ ? weightRange_(cls) : QString()); });
  connect(UpDown_Usc, &TUpDown::Changed, this, [this](int) { ColourExit(); });

  auto* grid = new QGridLayout;
  auto caption = [this](const char* text) {
    auto* l = new QLabel(text, this);
    l->setFont(formlook::Font(20));
    return l;
  };
  grid->addWidget(caption("Numero Calibro :"), 0, 0);
  grid->addWidget(UpDown_Cal, 0, 1);
  grid->addWidget(caption("Peso"), 1, 0);
  grid->addWidget(Peso, 1, 1);
  grid->addWidget(caption("Numero Uscita :"), 2, 0);
  grid->addWidget(UpDown_Usc, 2, 1);
  grid->addWidget(caption("Numero Pezzi :"), 3, 0);
  grid->addWidget(UpDown1, 3, 1);

  servicelook::Arrange(this, grid, {Button1, BitBtn1});

  // The Changed connections were made after the up-downs were built, so the starting class 1 and
  // exit 1 get their label and colour here by hand.
  Peso->setText(weightRange_ ? weightRange_(1) : QString());
  ColourExit();
}

// The exit position indexes used_ as it is (1..exits_, at most 30), so entry 0 is never read.
bool TContrCal::ShownAsUsed() const { return used_[static_cast<size_t>(UpDown_Usc->Position())]; }

void TContrCal::ColourExit() {
  QLabel* field = UpDown_Usc->Field();
  QPalette pal = field->palette();
  const bool used = ShownAsUsed();
  pal.setColor(QPalette::Window, used ? QColor(Qt::red) : QColor(Qt::white));
  pal.setColor(QPalette::WindowText, used ? QColor(Qt::white) : QColor(Qt::black));
  field->setPalette(pal);
}

// An empty instruction from the rules sends nothing and leaves the button as it was.
void TContrCal::Button1Click() {
  const std::string instruction =
      service::ExitInstruction(UpDown_Cal->Position(), UpDown_Usc->Position(), UpDown1->Position(), exits_);
  if (instruction.empty() || !send_) return;
  // Disabled while the unit is asked, so one press cannot send twice.
  Button1->setEnabled(false);
  QPointer<TContrCal> self(this);  // the window may close before the unit answers
  // The guard stops a closed window's button from being touched, but the sent callback is still
  // reached after the window is gone.
  send_(instruction, [this, self](bool taken) {
    if (self) Button1->setEnabled(true);
    // Said only when the unit took it; a failure was told by the engine.
    if (taken && sent_) sent_();
  });
}
