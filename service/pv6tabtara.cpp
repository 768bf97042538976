#include "pv6tabtara.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "FormLook.h"
#include "ServiceRules.h"

TTrasfView::TTrasfView(QWidget* parent) : QDialog(parent) {
  setObjectName("TrasfView");
  setWindowTitle("Trasferimento in corso");
  formlook::Apply(this);
  auto* label = new QLabel("Trasferimento in corso", this);
  label->setFont(formlook::Font(22));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setMinimumSize(formlook::Px(360), formlook::Px(36));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(ProgressBar1);
}

// When expected is 0 the call returns at once, so there is no division by zero and the bar stays
// where it was.
void TTrasfView::Progress(size_t bytes, size_t expected) {
  if (expected == 0) return;
  // The result is capped at 100 once all bytes have arrived. For example, 512 of 2048 bytes gives
  // 512 * 100 / 2048 = 25.
  const size_t percent = bytes >= expected ? 100 : bytes * 100 / expected;
  ProgressBar1->setValue(static_cast<int>(percent));
}

Ttabtara::Ttabtara(int cups, Refresh refresh, QWidget* parent)
    : QDialog(parent), cups_(cups), refresh_(std::move(refresh)) {
  setObjectName("tabtara");
  setWindowTitle("TABELLA TARA");
  formlook::Apply(this);
  setModal(true);

  // The row count is fixed here at cups_, and Fill writes only into those rows.
  StringGrid1 = new QTableWidget(cups_, 5, this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setFont(formlook::FixedFont(20));
  StringGrid1->setHorizontalHeaderLabels({"Tazza", "Linea 1", "Linea 2", "Linea 3", "Linea 4"});
  StringGrid1->horizontalHeader()->setFont(formlook::Font(18));
  StringGrid1->verticalHeader()->setVisible(false);
  StringGrid1->verticalHeader()->setDefaultSectionSize(formlook::Px(34));
  // The grid is read-only with no selection, so taps on it change nothing.
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  for (int c = 0; c < 5; ++c) StringGrid1->setColumnWidth(c, formlook::Px(110));
  // The minimum width is five 110-px columns plus 24 px. The minimum height is ten 34-px rows plus
  // 40 px for the header.
  StringGrid1->setMinimumWidth(formlook::Px(5 * 110 + 24));
  StringGrid1->setMinimumHeight(formlook::Px(10 * 34 + 40));
  // The cup numbers in column 0 are set once here, and Fill never rewrites that column.
  for (int cup = 1; cup <= cups_; ++cup) {
    auto* number = new QTableWidgetItem(QString::number(cup));
    number->setTextAlignment(Qt::AlignCenter);
    StringGrid1->setItem(cup - 1, 0, number);
  }

  Button1 = new QPushButton("Rinfresca", this);
  Button1->setObjectName("Button1");
  BitBtn2 = new QPushButton("Su", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn3 = new QPushButton("Giu", this);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn1 = new QPushButton("Chiudi", this);
  BitBtn1->setObjectName("BitBtn1");
  auto* column = new QVBoxLayout;
  for (QPushButton* b : {Button1, BitBtn2, BitBtn3, BitBtn1}) {
    b->setFont(formlook::Font(20));
    b->setMinimumSize(formlook::Px(150), formlook::Px(56));
    b->setFocusPolicy(Qt::NoFocus);
    column->addWidget(b);
  }
  column->addStretch(1);
  connect(Button1, &QPushButton::clicked, this, &Ttabtara::Button1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &Ttabtara::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &Ttabtara::BitBtn3Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(StringGrid1, 1);
  row->addLayout(column);
  auto* layout = new QVBoxLayout(this);
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle());
  layout->addWidget(title);
  layout->addLayout(row);
}

void Ttabtara::Fill(const rcTestTaraTazza& table) {
  // The loop is bounded by both cups_ and kCups, so it overruns neither the grid nor the table.
  // Rows past the smaller of the two keep their previous text.
  for (int cup = 1; cup <= cups_ && cup <= rcTestTaraTazza::kCups; ++cup)
    for (int line = 1; line <= 4; ++line) {
      // rcTestTaraTazza::Index gives the flat position of a (line, cup) pair inside tare.
      const std::string& tare = table.tare[static_cast<size_t>(rcTestTaraTazza::Index(line, cup))];
      // QTableWidget::setItem deletes any item already in that cell, so refilling on every refresh
      // does not pile up items.
      auto* item = new QTableWidgetItem(QString::fromStdString(tare));
      item->setTextAlignment(Qt::AlignCenter);
      StringGrid1->setItem(cup - 1, line, item);
    }
}

// The button stays disabled until the callback answers. A null table re-enables it but leaves the
// grid as it was.
void Ttabtara::Button1Click() {
  if (!refresh_) return;
  Button1->setEnabled(false);
  QPointer<Ttabtara> self(this);
  refresh_([this, self](const rcTestTaraTazza* table) {
    if (!self) return;
    Button1->setEnabled(true);
    if (table) Fill(*table);
  });
}

// rowAt returns -1 when no row lies at the top of the viewport, as with an empty grid; that case
// is read as row 0.
int Ttabtara::FirstShown() const { return StringGrid1->rowAt(0) < 0 ? 0 : StringGrid1->rowAt(0); }

void Ttabtara::ShowFrom(int row) {
  // With no cups there is no item to scroll to.
  if (cups_ < 1) return;
  // PositionAtTop makes the chosen row the first one visible.
  StringGrid1->scrollToItem(StringGrid1->item(row, 0), QAbstractItemView::PositionAtTop);
}

// The "Su" step is computed from the first visible row.
void Ttabtara::BitBtn2Click() { ShowFrom(service::TareRowsUp(FirstShown())); }
// The "Giu" step is also given cups_, so the rules know where the last row lies.
void Ttabtara::BitBtn3Click() { ShowFrom(service::TareRowsDown(FirstShown(), cups_)); }
