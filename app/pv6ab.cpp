/*
 * Builds the about dialog. Because a kiosk shows no title bar, the caption appears as a title
 * label inside the box. Below it sits a sunken panel with a drawn program icon and word-wrapped
 * plain-text lines, including a maker line that stays hidden until SetMakerLine gives it text. OK
 * accepts the dialog and Chiudi rejects it. ProgramImage paints the icon on a 96-unit grid scaled
 * to any size.
 */
#include "pv6ab.h"

#include "FormLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The font starts from the parent's, so it keeps the dialog's family and only the pixel size and
// weight change. Plain-text format shows markup characters in a product name or comment as they
// are.
QLabel* NewLine(QWidget* parent, const QString& name, const QString& text, int px, bool bold) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QFont f = parent->font();
  f.setPixelSize(formlook::Px(px));
  f.setBold(bold);
  label->setFont(f);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // Big enough for a finger.
  button->setMinimumSize(formlook::Px(130), formlook::Px(50));
  return button;
}

}  // namespace

TAboutBox::TAboutBox(const QString& productName, const QString& version,
                     const QString& copyright, const QString& comments, QWidget* parent)
    : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle(kCaption);
  // Set on the dialog before any child is made, so the labels built from the panel's font inherit
  // this family.
  QFont f("DejaVu Sans");
  f.setPixelSize(formlook::Px(16));
  setFont(f);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(formlook::Px(16), formlook::Px(16), formlook::Px(16), formlook::Px(16));
  outer->setSpacing(formlook::Px(14));
  // The caption inside the box: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  // windowTitle() already holds kCaption, set above, so the label and the window title match.
  title->setText(windowTitle());
  outer->addWidget(title);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* body = new QHBoxLayout(panel);
  body->setContentsMargins(formlook::Px(14), formlook::Px(14), formlook::Px(14), formlook::Px(14));
  body->setSpacing(formlook::Px(18));
  // Stretch 1 lets the panel take any extra height, while the title and the buttons keep theirs.
  outer->addWidget(panel, 1);

  ProgramIcon = new QLabel(panel);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setPixmap(ProgramImage(96));
  ProgramIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  body->addWidget(ProgramIcon, 0, Qt::AlignTop);

  auto* lines = new QVBoxLayout;
  lines->setSpacing(formlook::Px(10));
  body->addLayout(lines, 1);
  ProductName = NewLine(panel, "ProductName", "Nome Prodotto : " + productName, 20, true);
  Version = NewLine(panel, "Version", "Versione : " + version, 16, false);
  Copyright = NewLine(panel, "Copyright", "Copyright " + copyright, 16, false);
  Comments = NewLine(panel, "Comments", comments, 16, false);
  lines->addWidget(ProductName);
  lines->addWidget(Version);
  lines->addWidget(Copyright);
  lines->addWidget(Comments);
  // Kept hidden so an empty maker line takes no room in the layout.
  MakerLine = NewLine(panel, "MakerLine", QString(), 16, false);
  MakerLine->hide();
  lines->addWidget(MakerLine);
  lines->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(formlook::Px(12));
  buttons->addStretch(1);
  OKButton = NewButton(this, "OKButton", "OK");
  ChiudiButton = NewButton(this, "ChiudiButton", "Chiudi");
  // Enter activates OK and accepts the dialog.
  OKButton->setDefault(true);
  buttons->addWidget(OKButton);
  buttons->addWidget(ChiudiButton);
  outer->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(ChiudiButton, &QPushButton::clicked, this, &QDialog::reject);

  setMinimumWidth(formlook::Px(520));
}

QPixmap TAboutBox::ProgramImage(int side) {
  QPixmap pm(side, side);
  // A transparent fill lets the background show outside the rounded tile's corners.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  // All drawing below uses 96-unit coordinates. For example, side 48 gives scale 0.5, so the
  // 92-unit tile is drawn 46 pixels wide.
  p.scale(side / 96.0, side / 96.0);
  // Teal tile, like the main window.
  QLinearGradient tile(0, 0, 0, 96);
  tile.setColorAt(0, QColor(0, 160, 160));
  tile.setColorAt(1, QColor(0, 100, 100));
  p.setPen(QPen(QColor(0, 60, 60), 2));
  p.setBrush(tile);
  // Inset by 2 so the 2-unit outline is not clipped at the pixmap's edge.
  p.drawRoundedRect(QRectF(2, 2, 92, 92), 14, 14);
  // Load cell and its column.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 210, 215));
  p.drawRect(QRectF(44, 58, 8, 20));
  p.drawRoundedRect(QRectF(22, 76, 52, 8), 3, 3);
  // The cup.
  QPainterPath cup;
  cup.moveTo(18, 46);
  cup.lineTo(78, 46);
  cup.quadTo(74, 60, 48, 60);
  cup.quadTo(22, 60, 18, 46);
  p.setBrush(QColor(240, 240, 240));
  p.setPen(QPen(QColor(40, 50, 60), 1.5));
  p.drawPath(cup);
  // A fruit riding in it.
  p.setBrush(QColor(230, 60, 40));
  p.setPen(QPen(QColor(120, 20, 10), 1.5));
  p.drawEllipse(QRectF(34, 20, 28, 28));
  p.setPen(QPen(QColor(90, 60, 20), 2.5));
  p.drawLine(QPointF(48, 21), QPointF(50, 12));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 190, 70));
  p.drawEllipse(QRectF(50, 9, 12, 6));
  return pm;
}

void TAboutBox::SetMakerLine(const QString& text) {
  MakerLine->setText(text);
  // An empty text hides the line again.
  MakerLine->setVisible(!text.isEmpty());
}
