/*
 * Presents a modal list of program names to pick from by touch, with their count, two lot check
 * boxes hidden until shown by other code, and a cancel button. SetNames or SetLines fills
 * TListaModel, which TListaBox displays with tall uniform rows and with blank names replaced by
 * kNoName in grey. A tap on a row stores its 1-based number in chosen_ and accepts the dialog.
 * Annulla stores 0 and rejects, so a caller reads chosen_ after the dialog closes and treats 0 as
 * no choice.
 */
#include "pv6slprg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QColor>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "FormLook.h"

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
  ListaBox->setFont(formlook::FixedFont(formlook::kFieldFontPx));
  ListaBox->setUniformItemSizes(true);
  // A tap chooses: no row is shown as current before it.
  ListaBox->setFocusPolicy(Qt::NoFocus);
  ListaBox->setSelectionMode(QAbstractItemView::SingleSelection);
  ListaBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListaBox->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // A scroll bar a gloved finger can drag.
  ListaBox->verticalScrollBar()->setStyleSheet("QScrollBar:vertical { width: 44px; }");
  layout->addWidget(ListaBox, 1);

  auto* countRow = new QHBoxLayout;
  Label2 = new QLabel("Numero Programmi", this);
  Label2->setObjectName("Label2");
  NumMax = new QLineEdit(this);
  NumMax->setObjectName("NumMax");
  NumMax->setReadOnly(true);
  NumMax->setFocusPolicy(Qt::NoFocus);
  NumMax->setFont(formlook::FixedFont(formlook::kFieldFontPx));
  NumMax->setMinimumHeight(formlook::kFinger);
  // Six fixed-width digits plus 16 pixels of padding: more than the four-character count SetLines
  // writes.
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
  // Both boxes get the same finger-sized height and 32-pixel indicator.
  for (auto* b : {Part, Scart}) {
    b->setMinimumHeight(formlook::kFinger);
    b->setStyleSheet("QCheckBox::indicator { width: 32px; height: 32px; }");
    b->setVisible(false);  // the lot functions show them
    boxes->addWidget(b);
  }
  boxes->addStretch(1);
  layout->addLayout(boxes);

  Annulla = new QPushButton("Annulla", this);
  Annulla->setObjectName("Annulla");
  Annulla->setMinimumSize(160, formlook::kFinger + 4);
  Annulla->setAutoDefault(false);
  layout->addWidget(Annulla, 0, Qt::AlignRight);

  setWindowTitle(kDefaultCaption);
  resize(560, 700);

  // A tap below the last row hits no index and chooses nothing.
  connect(ListaBox, &QListView::clicked, this, [this](const QModelIndex& index) { ListaBoxClick(index.row()); });
  // Both signals go through ListaBoxClick, whose range check ignores any row outside the list.
  connect(ListaBox, &QListView::activated, this, [this](const QModelIndex& index) { ListaBoxClick(index.row()); });
  connect(Annulla, &QPushButton::clicked, this, &TListaProgrammi::AnnullaClick);
}

// Wraps the names as shared cTextLines and passes them to SetLines.
void TListaProgrammi::SetNames(const std::vector<std::string>& names) {
  SetLines(std::make_shared<const cTextLines>(names));
}

void TListaProgrammi::SetLines(std::shared_ptr<const cTextLines> lines) {
  // Zeroed on each new listing, so a choice from an earlier listing is never reported.
  chosen_ = 0;
  // A null list becomes an empty one, so rowCount and data can dereference lines_ without checking
  // it.
  if (!lines) lines = std::make_shared<const cTextLines>();
  const int count = static_cast<int>(lines->size());
  // Rows a finger can hit.
  const int rowHeight = std::max(formlook::kFinger + 4, QFontMetrics(ListaBox->font()).height() + 20);
  model_->SetLines(std::move(lines), rowHeight);
  ListaBox->scrollToTop();
  // Right-aligned in four characters: 7 programs show as "   7".
  NumMax->setText(QString("%1").arg(count, 4));
}

void TListaModel::SetLines(std::shared_ptr<const cTextLines> lines, int rowHeight) {
  // The reset around the swap makes attached views drop indexes into the old lines.
  beginResetModel();
  lines_ = std::move(lines);
  rowHeight_ = rowHeight;
  endResetModel();
}

int TListaModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(lines_->size());
}

namespace {
bool IsBlank(std::string_view text) {
  // Blank means empty or only spaces and tabs; an empty line is blank too, since find_first_not_of
  // then returns npos.
  return text.find_first_not_of(" \t") == std::string::npos;
}
}  // namespace

QVariant TListaModel::data(const QModelIndex& index, int role) const {
  // Guards against an index left over from a longer list.
  if (!index.isValid() || index.row() >= static_cast<int>(lines_->size())) return {};
  const std::string_view line = (*lines_)[static_cast<size_t>(index.row())];
  // A row with a blank name would look like the empty space below the
  // list, and a tap meant for nothing would choose it.
  switch (role) {
    case Qt::DisplayRole:
      return IsBlank(line) ? QString(TListaProgrammi::kNoName)
                           : QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    case Qt::ForegroundRole:
      // Only blank rows get their own grey; other rows use the view's default colour.
      return IsBlank(line) ? QVariant(QColor(96, 96, 96)) : QVariant();
    case Qt::SizeHintRole:
      // Width 0 leaves the width to the view; every row has the height chosen in SetLines.
      return QSize(0, rowHeight_);
    default:
      return {};
  }
}

QString TListaBox::RowText(int row) const {
  // Returns the displayed text, so a blank row reads as kNoName, not as its stored spaces.
  return model() ? model()->index(row, 0).data().toString() : QString();
}

QRect TListaBox::RowRect(int row) const { return model() ? visualRect(model()->index(row, 0)) : QRect(); }

void TListaProgrammi::ListaBoxClick(int row) {
  if (row < 0 || row >= ListaBox->count()) return;
  // chosen_ is 1-based so that 0 can mean nothing chosen: row 0 gives 1.
  chosen_ = row + 1;
  accept();
}

void TListaProgrammi::AnnullaClick() {
  chosen_ = 0;
  reject();
}

void TListaProgrammi::changeEvent(QEvent* event) {
  // Keeps the in-window caption equal to the trimmed window title, since the panel shows no title
  // bar.
  if (event->type() == QEvent::WindowTitleChange) Titolo->setText(windowTitle().trimmed());
  QDialog::changeEvent(event);
}

void TListaProgrammi::paintEvent(QPaintEvent* event) {
  // The white border is painted after the base dialog; the inset keeps the 3-pixel pen inside the
  // widget.
  QDialog::paintEvent(event);
  QPainter p(this);
  p.setPen(QPen(Qt::white, 3));
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}
