#include "pv6slprg.h"

#include <QEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QColor>
#include <QPainter>
#include <QVBoxLayout>

#include "FormLook.h"
#include "ListLook.h"

TListaProgrammi::TListaProgrammi(QWidget* parent) : QDialog(parent) {
  setObjectName("ListaProgrammi");
  setModal(true);
  formlook::Apply(this);
  // Darker than the windows it opens over, inside a white frame: the panel
  // has no window manager to draw a border.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 88, 88));
  setPalette(pal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(10);

  Titolo = formlook::NewTitle(this, 22, true);
  layout->addWidget(Titolo);

  Label1 = new QLabel("Selezionare il programma", this);
  Label1->setObjectName("Label1");
  layout->addWidget(Label1);

  model_ = new TListaModel(this);
  ListaBox = new TListaBox(this);
  ListaBox->setObjectName("ListaBox");
  ListaBox->setModel(model_);
  // Rows and scroll bar for fingers, in the menus' font; fixed pitch, so
  // that the columns of the lot lines stay one under another.
  listlook::Apply(ListaBox, true);
  ListaBox->setUniformItemSizes(true);
  // A tap chooses: no row is shown as current before it.
  ListaBox->setFocusPolicy(Qt::NoFocus);
  ListaBox->setSelectionMode(QAbstractItemView::SingleSelection);
  ListaBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Intestazione = new QLabel(this);
  Intestazione->setObjectName("Intestazione");
  Intestazione->setFont(ListaBox->font());
  Intestazione->setTextFormat(Qt::PlainText);
  Intestazione->setVisible(false);
  layout->addWidget(Intestazione);
  layout->addWidget(ListaBox, 1);

  auto* countRow = new QHBoxLayout;
  Label2 = new QLabel("Numero Programmi", this);
  Label2->setObjectName("Label2");
  NumMax = new QLineEdit(this);
  NumMax->setObjectName("NumMax");
  NumMax->setReadOnly(true);
  NumMax->setFocusPolicy(Qt::NoFocus);
  NumMax->setFont(formlook::FixedFont(formlook::kFieldFontPx));
  NumMax->setMinimumHeight(formlook::Px(formlook::kFinger));
  NumMax->setFixedWidth(QFontMetrics(NumMax->font()).horizontalAdvance("000000") + 16);
  countRow->addWidget(Label2);
  countRow->addWidget(NumMax);
  countRow->addStretch(1);
  layout->addLayout(countRow);

  auto* boxes = new QHBoxLayout;
  Part = new QCheckBox("Partita", this);
  Part->setObjectName("Part");
  Scart = new QCheckBox("Scarto", this);
  Scart->setObjectName("Scart");
  for (auto* b : {Part, Scart}) {
    b->setMinimumHeight(formlook::Px(formlook::kFinger));
    b->setStyleSheet("QCheckBox::indicator { width: 32px; height: 32px; }");
    b->setVisible(false);  // the lot functions show them
    boxes->addWidget(b);
  }
  boxes->addStretch(1);
  layout->addLayout(boxes);

  Annulla = new QPushButton("Annulla", this);
  Annulla->setObjectName("Annulla");
  Annulla->setMinimumSize(formlook::Px(160), formlook::Px(formlook::kFinger + 4));
  Annulla->setAutoDefault(false);
  layout->addWidget(Annulla, 0, Qt::AlignRight);

  setWindowTitle(kDefaultCaption);
  // Wide enough for a whole line of the lot list beside the scroll bar.
  const int lineWidth = QFontMetrics(ListaBox->font()).horizontalAdvance(QString(kLineChars, QChar('0')));
  resize(std::max(formlook::Px(560), lineWidth + formlook::Px(listlook::kScrollBarWidth) + 2 * ListaBox->frameWidth() +
                                         16 + layout->contentsMargins().left() + layout->contentsMargins().right()),
         formlook::Px(700));

  // A tap below the last row hits no index and chooses nothing.
  connect(ListaBox, &QListView::clicked, this, [this](const QModelIndex& index) { ListaBoxClick(index.row()); });
  connect(ListaBox, &QListView::activated, this, [this](const QModelIndex& index) { ListaBoxClick(index.row()); });
  connect(Annulla, &QPushButton::clicked, this, &TListaProgrammi::AnnullaClick);
}

void TListaProgrammi::SetNames(const std::vector<std::string>& names) {
  Fill(std::make_shared<const cTextLines>(names), true);
}

void TListaProgrammi::SetLines(std::shared_ptr<const cTextLines> lines) { Fill(std::move(lines), false); }

void TListaProgrammi::SetLines(const std::vector<std::string>& lines) {
  Fill(std::make_shared<const cTextLines>(lines), false);
}

void TListaProgrammi::SetHeading(const QString& heading) {
  // Over the rows' text: past the list's frame and the row's own margin.
  const int margin = ListaBox->frameWidth() + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListaBox) + 1;
  Intestazione->setContentsMargins(margin, 0, 0, 0);
  Intestazione->setText(heading);
  Intestazione->setVisible(!heading.isEmpty());
}

void TListaProgrammi::Fill(std::shared_ptr<const cTextLines> lines, bool numbered) {
  chosen_ = 0;
  if (!lines) lines = std::make_shared<const cTextLines>();
  const int count = static_cast<int>(lines->size());
  model_->SetLines(std::move(lines), numbered);
  ListaBox->scrollToTop();
  NumMax->setText(QString("%1").arg(count, 4));
}

void TListaModel::SetLines(std::shared_ptr<const cTextLines> lines, bool numbered) {
  beginResetModel();
  lines_ = std::move(lines);
  numbered_ = numbered;
  endResetModel();
}

int TListaModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_->size());
}

namespace {
bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}
}  // namespace

QVariant TListaModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(lines_->size())) return {};
  const std::string_view line = (*lines_)[static_cast<size_t>(index.row())];
  // A row with a blank name would look like the empty space below the
  // list, and a tap meant for nothing would choose it.
  switch (role) {
    case Qt::DisplayRole: {
      const QString text = IsBlank(line) ? QString(TListaProgrammi::kNoName)
                                         : QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
      return numbered_ ? listlook::Numbered(index.row() + 1, rowCount(), text) : text;
    }
    case Qt::ForegroundRole:
      return IsBlank(line) ? QVariant(QColor(96, 96, 96)) : QVariant();
    default:
      return {};
  }
}

QString TListaBox::RowText(int row) const {
  return model() ? model()->index(row, 0).data().toString() : QString();
}

QRect TListaBox::RowRect(int row) const { return model() ? visualRect(model()->index(row, 0)) : QRect(); }

void TListaProgrammi::ListaBoxClick(int row) {
  if (row < 0 || row >= ListaBox->count()) return;
  chosen_ = row + 1;
  accept();
}

void TListaProgrammi::AnnullaClick() {
  chosen_ = 0;
  reject();
}

void TListaProgrammi::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange) Titolo->setText(windowTitle().trimmed());
  QDialog::changeEvent(event);
}

void TListaProgrammi::hideEvent(QHideEvent* event) {
  // Closed (not hidden with the screen): the lines, a whole lot archive's
  // worth, are not kept for nobody to see.
  if (!event->spontaneous()) model_->SetLines(std::make_shared<const cTextLines>(), false);
  QDialog::hideEvent(event);
}

void TListaProgrammi::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  p.setPen(QPen(Qt::white, 3));
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}
