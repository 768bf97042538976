#include "pv6mf.h"

#include "FormLook.h"
#include "SteadyHolder.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Colours: teal like the main window, fields as light panels with dark text
// so that they stand out from the background at a distance.
const QColor kTeal(0, 128, 128);
const QColor kCaption(255, 255, 255);
const QColor kFieldBack(238, 243, 234);
const QColor kTotalBack(255, 248, 210);
const QColor kFieldText(12, 28, 28);
const QColor kAlarmBack(255, 236, 236);
const QColor kAlarmText(200, 0, 0);
const QColor kUnitText(255, 240, 150);

// Pixel sizes of the fonts. The class rows are read across the room; the
// totals and the cup number, watched while produce runs, are larger still.
constexpr int kHeaderPx = 16;
constexpr int kRowPx = 22;
constexpr int kTotalCaptionPx = 18;
constexpr int kTotalPx = 24;
constexpr int kCupPx = 40;
constexpr int kInfoPx = 16;
constexpr int kAlarmPx = 18;

// Inner left/right padding of a field, in pixels.
constexpr int kPad = 4;

// The widest texts each field must show without clipping. Class names are
// sized for 7 capitals of average width (the alphabet's mean, see
// NameWidth): a program keeps 6 characters of each; totals for 8 digits;
// shares for "100.00".
constexpr int kNameChars = 7;
const char* const kRangeSample = "0000-0000";
const char* const kExitsSample = "00 00 00 00";
const char* const kTotalSample = "00000000";
const char* const kShareSample = "100,00";
const char* const kCupSample = "000";
const char* const kProductionSample = "Produzione oraria = 0000 ql/h";
const char* const kCostSample = "Costo/Kg = L.000000 ( \u20ac00.000)";
const char* const kPreviousSample = "Lavorazione precedente n: 0000";

const QSize kLogoSize(160, 100);

QFont PixelFont(const QFont& base, int px) {
  QFont f(base);
  f.setPixelSize(formlook::Px(px));
  f.setBold(true);
  return f;
}

// A caption on the teal background.
QLabel* NewCaption(QWidget* parent, const QString& text, int px, Qt::Alignment align,
                   const QColor& colour = kCaption) {
  auto* label = new QLabel(text, parent);
  label->setFont(PixelFont(parent->font(), px));
  label->setAlignment(align);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  return label;
}

// Width of kNameChars capitals of the alphabet's average width.
int NameWidth(const QFontMetrics& fm) {
  const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return (fm.horizontalAdvance(alphabet) * kNameChars + alphabet.size() - 1) / alphabet.size();
}

// A field: a light sunken panel wide and tall enough for its sample text,
// with the text padded kPad pixels from the panel's edges.
QLabel* NewField(QWidget* parent, const QString& name, int px, Qt::Alignment align,
                 const QString& sample, const QColor& back = kFieldBack,
                 const QColor& text = kFieldText) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFont(PixelFont(parent->font(), px));
  label->setAlignment(align | Qt::AlignVCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setLineWidth(1);
  label->setIndent(0);
  label->setContentsMargins(kPad, 1, kPad, 1);
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, back);
  pal.setColor(QPalette::WindowText, text);
  label->setPalette(pal);
  const QFontMetrics fm(label->font());
  const int frame = 2 * label->frameWidth();
  // As low as the text with its frame and margins: the rows give the state
  // band above them the height of its large words.
  label->setMinimumSize(fm.horizontalAdvance(sample) + 2 * kPad + frame + 2, fm.height() + frame + 2);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Fields that the main window hides keep their place, so nothing jumps.
  policy.setRetainSizeWhenHidden(true);
  label->setSizePolicy(policy);
  return label;
}

// Picture frame for a logo: fixed size, centred picture, no text.
QLabel* NewLogo(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFixedSize(formlook::Px(kLogoSize));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

TFrame1::TFrame1(QWidget* parent) : QFrame(parent) {
  setObjectName("Frame11");
  setFrameStyle(QFrame::NoFrame);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kTeal);
  pal.setColor(QPalette::WindowText, kCaption);
  setPalette(pal);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(formlook::Px(6), formlook::Px(6), formlook::Px(6), formlook::Px(6));
  outer->setSpacing(formlook::Px(8));

  // --- Class table, with the cup number and the logos on its right.
  auto* top = top_ = new QHBoxLayout;
  top->setSpacing(formlook::Px(8));
  outer->addLayout(top, 1);

  auto* table = new QGridLayout;
  table->setHorizontalSpacing(formlook::Px(5));
  table->setVerticalSpacing(formlook::Px(3));
  top->addLayout(table, 1);

  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  table->addWidget(NewCaption(this, "Classe", kHeaderPx, left), 0, 0);
  table->addWidget(NewCaption(this, "Peso", kHeaderPx, centre), 0, 1);
  table->addWidget(NewCaption(this, "Uscite", kHeaderPx, centre), 0, 2);
  {
    // "Totale" with the weight unit of the column beside it.
    auto* head = new QHBoxLayout;
    head->setSpacing(formlook::Px(6));
    head->addStretch(1);
    head->addWidget(NewCaption(this, "Totale", kHeaderPx, right));
    QLabel* unit = NewCaption(this, unit_, kHeaderPx, left, kUnitText);
    unit->setObjectName("UnitaTotC");
    unitLabels_.append(unit);
    head->addWidget(unit);
    table->addLayout(head, 0, 3);
  }
  table->addWidget(NewCaption(this, "%", kHeaderPx, right), 0, 4);

  for (int i = 0; i < kClasses; ++i) {
    const QString k = QString::number(i + 1);
    const int row = i + 1;
    nomeCal_[i] = NewField(this, "NomeCal" + k, kRowPx, Qt::AlignLeft, QString());
    nomeCal_[i]->setMinimumWidth(nomeCal_[i]->minimumWidth() +
                                 NameWidth(QFontMetrics(nomeCal_[i]->font())));
    pesoCal_[i] = NewField(this, "PesoCal" + k, kRowPx, Qt::AlignHCenter, kRangeSample);
    uscite_[i] = NewField(this, "Uscite" + k, kRowPx, Qt::AlignHCenter, kExitsSample);
    totC_[i] = NewField(this, "TotC" + k, kRowPx, Qt::AlignRight, kTotalSample);
    totP_[i] = NewField(this, "TotP" + k, kRowPx, Qt::AlignRight, kShareSample);
    table->addWidget(nomeCal_[i], row, 0);
    table->addWidget(pesoCal_[i], row, 1);
    table->addWidget(uscite_[i], row, 2);
    // Totals and shares change with every status: held at a steady size.
    table->addWidget(new TSteadyHolder(totC_[i]), row, 3);
    table->addWidget(new TSteadyHolder(totP_[i]), row, 4);
    table->setRowStretch(row, 1);
  }
  // Spare width (a wide screen) goes to every column, twice to the names.
  table->setColumnStretch(0, 2);
  for (int column = 1; column <= 4; ++column) table->setColumnStretch(column, 1);

  auto* side = new QVBoxLayout;
  side->setSpacing(formlook::Px(6));
  top->addLayout(side, 0);
  Logo2 = NewLogo(this, "Logo2");
  SetLogo(Logo2, DefaultLogo(formlook::Px(kLogoSize) * formlook::ScreenRatio()));
  side->addWidget(Logo2, 0, Qt::AlignHCenter);
  side->addStretch(1);
  NumTazzaCaption = NewCaption(this, "numero tazza", kHeaderPx, centre);
  NumTazzaCaption->setObjectName("NumTazzaCaption");
  side->addWidget(NumTazzaCaption);
  numtazza = NewField(this, "numtazza", kCupPx, Qt::AlignHCenter, kCupSample,
                      QColor(255, 255, 255));
  side->addWidget(new TSteadyHolder(numtazza));
  side->addSpacing(formlook::Px(8));
  Label53 = NewField(this, "Label53", kAlarmPx, Qt::AlignHCenter, "Alimentazione", kAlarmBack,
                     kAlarmText);
  Label53->setText("Blocco Alimentazione");
  Label53->setWordWrap(true);
  {
    const QFontMetrics fm(Label53->font());
    Label53->setMinimumHeight(2 * fm.lineSpacing() + 2 * Label53->frameWidth() + 6);
  }
  Label53->hide();
  side->addWidget(Label53);
  side->addStretch(1);
  Image1 = NewLogo(this, "Image1");
  SetLogo(Image1, DefaultImage(formlook::Px(kLogoSize) * formlook::ScreenRatio()));
  side->addWidget(Image1, 0, Qt::AlignHCenter);

  // --- Worked, waste and grand totals: caption, value, unit, share, "%".
  auto* totals = new QGridLayout;
  totals->setHorizontalSpacing(formlook::Px(6));
  totals->setVerticalSpacing(formlook::Px(6));
  outer->addLayout(totals, 0);
  auto addTotal = [&](int row, int col, const QString& caption, const QString& valueName,
                      const QString& shareName, QLabel** value, QLabel** share) {
    totals->addWidget(NewCaption(this, caption, kTotalCaptionPx, left), row, col);
    *value = NewField(this, valueName, kTotalPx, Qt::AlignRight, kTotalSample, kTotalBack);
    totals->addWidget(new TSteadyHolder(*value), row, col + 1);
    QLabel* unit = NewCaption(this, unit_, kTotalCaptionPx, left, kUnitText);
    unit->setObjectName("Unita" + valueName);
    unitLabels_.append(unit);
    totals->addWidget(unit, row, col + 2);
    if (share) {
      *share = NewField(this, shareName, kTotalPx, Qt::AlignRight, kShareSample, kTotalBack);
      totals->addWidget(new TSteadyHolder(*share), row, col + 3);
      totals->addWidget(NewCaption(this, "%", kTotalCaptionPx, left), row, col + 4);
    }
  };
  addTotal(0, 0, "Lavorato", "Lavorato", "LavoratoP", &Lavorato, &LavoratoP);
  addTotal(0, 6, "Scarto Banchi", "Pesato", "PesatoP", &Pesato, &PesatoP);
  addTotal(1, 0, "Scarto Selezione", "NonPesato", "NonPesatoP", &NonPesato, &NonPesatoP);
  addTotal(1, 6, "TOTALE", "Totale", QString(), &Totale, nullptr);
  totals->setColumnMinimumWidth(5, 12);
  totals->setColumnStretch(5, 1);

  // --- Production, cost and the lot taken up again.
  auto* info = new QHBoxLayout;
  info->setSpacing(formlook::Px(8));
  outer->addLayout(info, 0);
  Production = NewField(this, "Production", kInfoPx, Qt::AlignLeft, kProductionSample);
  Costo = NewField(this, "Costo", kInfoPx, Qt::AlignLeft, kCostSample);
  LavorPrec = NewField(this, "LavorPrec", kInfoPx, Qt::AlignLeft, kPreviousSample);
  info->addWidget(new TSteadyHolder(Production), 1);
  info->addWidget(new TSteadyHolder(Costo), 1);
  info->addWidget(LavorPrec, 1);
}

QLabel* TFrame1::Row(const std::array<QLabel*, kClasses>& column, int k) {
  if (k < 1 || k > kClasses) return nullptr;
  return column[static_cast<size_t>(k - 1)];
}

QLabel* TFrame1::NomeCal(int k) const { return Row(nomeCal_, k); }
QLabel* TFrame1::PesoCal(int k) const { return Row(pesoCal_, k); }
QLabel* TFrame1::Uscite(int k) const { return Row(uscite_, k); }
QLabel* TFrame1::TotC(int k) const { return Row(totC_, k); }
QLabel* TFrame1::TotP(int k) const { return Row(totP_, k); }

QLabel* TFrame1::Field(const QString& objectName) const {
  // The fields that change with every status sit in holders of their own.
  for (QObject* child : children()) {
    if (child->objectName() == objectName) return qobject_cast<QLabel*>(child);
    if (auto* holder = dynamic_cast<TSteadyHolder*>(child); holder && holder->Label()->objectName() == objectName)
      return holder->Label();
  }
  return nullptr;
}

void TFrame1::SetWeightUnit(const QString& unit) {
  unit_ = unit;
  for (QLabel* label : unitLabels_) label->setText(unit);
}

void TFrame1::ClearFields() {
  for (int i = 0; i < kClasses; ++i) {
    nomeCal_[i]->clear();
    pesoCal_[i]->clear();
    uscite_[i]->clear();
    totC_[i]->clear();
    totP_[i]->clear();
  }
  for (QLabel* label : {Lavorato, Pesato, NonPesato, Totale, LavoratoP, PesatoP, NonPesatoP})
    label->clear();
}

void TFrame1::SetLogo(QLabel* logo, const QPixmap& picture) {
  if (!logo) return;
  if (picture.isNull()) {
    logo->clear();
    return;
  }
  // In the screen's own pixels: sharp where Qt scales the window up.
  const qreal ratio = formlook::ScreenRatio();
  QPixmap shown = picture.scaled(logo->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  shown.setDevicePixelRatio(ratio);
  logo->setPixmap(shown);
}

namespace {
// The rounded plate both default pictures stand on; afterwards the painter
// draws in a 160 x 100 frame whatever the picture's size.
void DrawPlate(QPainter& p, const QSize& size, const QColor& top, const QColor& bottom, const QColor& edge) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(size.width() / 160.0, size.height() / 100.0);
  QLinearGradient plate(0, 0, 0, 100);
  plate.setColorAt(0, top);
  plate.setColorAt(1, bottom);
  p.setPen(QPen(edge, 2));
  p.setBrush(plate);
  p.drawRoundedRect(QRectF(2, 2, 156, 96), 12, 12);
}
}  // namespace

// A neutral badge: a green rounded plate with an apple and a pear standing
// on a cup of the chain.
QPixmap TFrame1::DefaultLogo(const QSize& size) {
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  DrawPlate(p, size, QColor(240, 248, 236), QColor(196, 222, 190), QColor(30, 80, 50));
  // The cup.
  QPainterPath cup;
  cup.moveTo(30, 70);
  cup.lineTo(130, 70);
  cup.quadTo(124, 90, 80, 90);
  cup.quadTo(36, 90, 30, 70);
  p.setBrush(QColor(70, 90, 110));
  p.setPen(QPen(QColor(30, 40, 50), 1.5));
  p.drawPath(cup);
  // The apple.
  QPainterPath apple;
  apple.moveTo(60, 40);
  apple.cubicTo(68, 32, 82, 36, 80, 52);
  apple.cubicTo(79, 64, 70, 72, 64, 70);
  apple.cubicTo(62, 69, 58, 69, 56, 70);
  apple.cubicTo(50, 72, 41, 64, 40, 52);
  apple.cubicTo(38, 36, 52, 32, 60, 40);
  p.setBrush(QColor(205, 35, 35));
  p.setPen(QPen(QColor(110, 10, 10), 1.5));
  p.drawPath(apple);
  p.setPen(QPen(QColor(255, 190, 190), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(45, 44, 14, 16), 110 * 16, 60 * 16);  // shine
  p.setPen(QPen(QColor(90, 60, 20), 2.5));
  p.drawLine(QPointF(60, 40), QPointF(62, 28));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 150, 50));
  p.drawEllipse(QRectF(62, 25, 12, 6));
  // The pear.
  QPainterPath pear;
  pear.moveTo(103, 32);
  pear.cubicTo(110, 32, 110, 42, 112, 48);
  pear.cubicTo(121, 56, 120, 71, 103, 71);
  pear.cubicTo(86, 71, 85, 56, 94, 48);
  pear.cubicTo(96, 42, 96, 32, 103, 32);
  p.setBrush(QColor(205, 195, 60));
  p.setPen(QPen(QColor(110, 100, 20), 1.5));
  p.drawPath(pear);
  p.setPen(QPen(QColor(90, 60, 20), 2.5));
  p.drawLine(QPointF(103, 33), QPointF(106, 23));
  return pm;
}

// A neutral picture of the grading: a scale with a needle and three
// classes of fruit of growing size beside it.
QPixmap TFrame1::DefaultImage(const QSize& size) {
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  DrawPlate(p, size, QColor(236, 244, 250), QColor(188, 208, 226), QColor(30, 60, 90));
  // Dial of the scale.
  p.setBrush(QColor(255, 255, 255));
  p.setPen(QPen(QColor(40, 50, 60), 2));
  p.drawEllipse(QPointF(44, 52), 30, 30);
  p.setPen(QPen(QColor(40, 50, 60), 1.5));
  for (int i = 0; i <= 8; ++i) {
    p.save();
    p.translate(44, 52);
    p.rotate(-120 + i * 30);
    p.drawLine(QPointF(0, -26), QPointF(0, -21));
    p.restore();
  }
  p.setPen(QPen(QColor(200, 30, 30), 2.5));
  p.drawLine(QPointF(44, 52), QPointF(60, 36));
  p.setBrush(QColor(40, 50, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(44, 52), 3, 3);
  // Three classes of fruit, small to large.
  const QColor fruit(235, 140, 30);
  p.setBrush(fruit);
  p.setPen(QPen(QColor(150, 80, 10), 1.5));
  p.drawEllipse(QPointF(92, 70), 8, 8);
  p.drawEllipse(QPointF(113, 66), 11, 11);
  p.drawEllipse(QPointF(139, 62), 15, 15);
  p.setPen(QPen(QColor(30, 60, 90), 2));
  p.drawLine(QPointF(82, 80), QPointF(154, 80));
  return pm;
}

void TFrame1::SetChart(QWidget* chart) {
  chart->setParent(this);
  top_->insertWidget(1, chart, 1);
}
