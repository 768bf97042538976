// An up-down for a finger: "-" and "+" keys either side of the value's
// field, each a finger wide, repeating while held. The field shows the
// position through the owner's format ("07", " 1", "010").
#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "FormLook.h"

class TUpDown : public QWidget {
  Q_OBJECT
 public:
  using Format = std::function<QString(int position)>;

  // name: the object name of the up-down; its field is name + "Field",
  // its keys name + "Down" and name + "Up".
  TUpDown(const QString& name, int minimum, int maximum, int position, Format format, QWidget* parent = nullptr)
      : QWidget(parent), minimum_(minimum), maximum_(maximum), format_(std::move(format)) {
    setObjectName(name);
    field_ = new QLabel(this);
    field_->setObjectName(name + "Field");
    field_->setAlignment(Qt::AlignCenter);
    field_->setAutoFillBackground(true);
    QPalette pal = field_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    field_->setPalette(pal);
    field_->setFont(formlook::Font(28));
    field_->setMinimumSize(formlook::Px(96), formlook::Px(56));
    down_ = Key(name + "Down", "\u2212");
    up_ = Key(name + "Up", "+");
    connect(down_, &QPushButton::clicked, this, [this] { SetPosition(position_ - 1); });
    connect(up_, &QPushButton::clicked, this, [this] { SetPosition(position_ + 1); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(down_);
    row->addWidget(field_, 1);
    row->addWidget(up_);
    position_ = Clamp(position);
    Show();
  }

  int Position() const { return position_; }
  // Moves to position (held within the limits) and says so when it moved.
  void SetPosition(int position) {
    position = Clamp(position);
    if (position == position_) return;
    position_ = position;
    Show();
    emit Changed(position_);
  }
  void SetMaximum(int maximum) {
    maximum_ = maximum < minimum_ ? minimum_ : maximum;
    SetPosition(position_);
  }
  QLabel* Field() const { return field_; }
  QPushButton* DownKey() const { return down_; }
  QPushButton* UpKey() const { return up_; }

 signals:
  void Changed(int position);

 private:
  QPushButton* Key(const QString& name, const QString& text) {
    auto* key = new QPushButton(text, this);
    key->setObjectName(name);
    key->setFont(formlook::Font(28));
    key->setFixedSize(formlook::Px(64), formlook::Px(56));
    key->setAutoRepeat(true);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
  }
  int Clamp(int p) const { return p < minimum_ ? minimum_ : p > maximum_ ? maximum_ : p; }
  void Show() {
    field_->setText(format_ ? format_(position_) : QString::number(position_));
    down_->setEnabled(position_ > minimum_);
    up_->setEnabled(position_ < maximum_);
  }

  int minimum_, maximum_;
  int position_ = 0;
  Format format_;
  QLabel* field_;
  QPushButton* down_;
  QPushButton* up_;
};
