// A holder for a label whose text changes with every status of the machine
// (a class total, a share, the cup number, the grading rate). The layout
// sizes the holder, whose size hints never change; the label fills it at
// a fixed size. A label of fixed size that takes a new text repaints
// itself alone; one whose size may follow its text makes the whole window
// lay itself out again first, and the main window gets a new status every
// 1.2 s.
//
// The holder takes the label's place in its parent as it is when made: its
// minimum size (wide enough for the longest text it is meant to show), its
// size policy and its tool tip. The label keeps its object name, so that
// it is found where it was (findChild looks through the holder).
#pragma once

#include <QLabel>
#include <QResizeEvent>
#include <QWidget>

class TSteadyHolder : public QWidget {
 public:
  // Puts label into a new holder that is a child of label's parent; add the
  // holder to the layout in the label's place.
  explicit TSteadyHolder(QLabel* label)
      : QWidget(label->parentWidget()), label_(label), hint_(label->minimumSize()) {
    setObjectName(label->objectName() + "Holder");
    setSizePolicy(label->sizePolicy());
    setMinimumSize(hint_);
    label->setParent(this);
    label->move(0, 0);
    label->setFixedSize(hint_);
  }
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return hint_; }
  QLabel* Label() const { return label_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    label_->setFixedSize(event->size());
    QWidget::resizeEvent(event);
  }

 private:
  QLabel* label_;
  QSize hint_;
};
