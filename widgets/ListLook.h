// The look of every list the operator picks from with a finger: the program
// and lot picker and the lists that drop down from the combo boxes. Each row
// is at least 48 pixels high (14 mm on the 15-inch panel) and written in the
// font of the main window's menus, so a list reads like the drop-down menus
// the operator has just come through. The vertical scroll bar is wide enough
// to drag with a gloved finger, and its slider never shrinks below a
// fingertip, however long the list (the lot archive may hold 100 000 lots).
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListView>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "FormLook.h"

namespace listlook {

constexpr int kMinRow = 48;          // the lowest a row may be
constexpr int kRowPadding = 15;      // above and below the text of a row
constexpr int kScrollBarWidth = 44;  // the vertical scroll bar, a finger wide
constexpr int kSliderMin = 64;       // the shortest the slider gets
constexpr int kMenuFontPx = 16;      // the main window's font, which its menus take

// The font of the menus: bold "DejaVu Sans" at the main window's size. A
// list whose rows are columns (the lot lines) takes the fixed-pitch face of
// the same family, size and weight, so its columns stay one under another.
inline QFont RowFont(bool fixedPitch = false) {
  return fixedPitch ? formlook::FixedFont(kMenuFontPx) : formlook::Font(kMenuFontPx);
}

// The height of a row written in font.
inline int RowHeight(const QFont& font) {
  return std::max(formlook::Px(kMinRow), QFontMetrics(font).height() + 2 * formlook::Px(kRowPadding));
}

// The style of the finger-wide scroll bars: the application's own style,
// with the bar's width and the slider's shortest length changed.
class TFingerScrollStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_ScrollBarExtent) return formlook::Px(kScrollBarWidth);
    if (metric == PM_ScrollBarSliderMin) return formlook::Px(kSliderMin);
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// One style for every such scroll bar (each proxy builds a base style of
// its own); it lives as long as the application.
inline QStyle* FingerScrollStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new TFingerScrollStyle;
    style->setParent(qApp);
  }
  return style;
}

// Pads a number on the left: a space as wide as a digit, in the menus'
// font as in the fixed-pitch one.
constexpr char16_t kFigureSpace = u'\u2007';

// The text of a row that shows its number beside the name: " 7 - MELE",
// the number right-aligned to the widest of count rows (never narrower
// than two digits), so that the names start one under another.
inline QString Numbered(int number, int count, const QString& name) {
  const int width = std::max(2, static_cast<int>(QString::number(count).size()));
  return QString("%1 - %2").arg(number, width, 10, QChar(kFigureSpace)).arg(name);
}

// Draws rows as the style does, never lower than RowHeight of the row's
// font; a numbered list shows each row's number (its position from 1)
// beside its text, while the text itself stays as it is in the model.
class TRowDelegate : public QStyledItemDelegate {
 public:
  explicit TRowDelegate(QObject* parent, bool numbered = false)
      : QStyledItemDelegate(parent), numbered_(numbered) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), RowHeight(option.font)));
    return size;
  }
  // The text the row of index shows.
  QString Text(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option.text;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (numbered_ && index.isValid())
      option->text = Numbered(index.row() + 1, index.model()->rowCount(index.parent()), option->text);
  }

 private:
  bool numbered_;
};

namespace detail {
inline void Dress(QAbstractItemView* view, bool fixedPitch) {
  view->setFont(RowFont(fixedPitch));
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->verticalScrollBar()->setStyle(FingerScrollStyle());
}
}  // namespace detail

// A list on a form.
inline void Apply(QAbstractItemView* view, bool fixedPitch = false) {
  detail::Dress(view, fixedPitch);
  view->setItemDelegate(new TRowDelegate(view));
}

// The list that drops down from a combo box; numbered, it shows each
// entry's number beside it (the box shows the entry's text alone). The box
// itself keeps its own font and size; only its list changes.
inline void Apply(QComboBox* box, bool numbered = false) {
  if (!qobject_cast<QListView*>(box->view())) box->setView(new QListView(box));
  detail::Dress(box->view(), false);
  // Set through the box, which keeps a delegate of its own choosing only
  // until one is given.
  box->setItemDelegate(new TRowDelegate(box->view(), numbered));
}

}  // namespace listlook
