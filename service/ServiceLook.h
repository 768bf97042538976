// The look the service test windows share: values large enough to read
// from a step away while the machine runs, keys a finger can hit.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <initializer_list>

#include "FormLook.h"

namespace servicelook {

// A service window's frame: its caption inside the window (a kiosk shows no
// title bar), the content, then the keys on the right of a row.
inline void Arrange(QDialog* form, QLayout* content, std::initializer_list<QPushButton*> keys) {
  auto* layout = new QVBoxLayout(form);
  QLabel* title = formlook::NewTitle(form, 22, true);
  title->setText(form->windowTitle());
  layout->addWidget(title);
  layout->addLayout(content);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton* key : keys) row->addWidget(key);
  layout->addLayout(row);
}

// A live value: large digits on white, in a fixed-width face so that the
// figures do not jump as they change.
inline QLabel* NewValue(QWidget* parent, const QString& name, const QString& text, int pixels = 32) {
  auto* value = new QLabel(text, parent);
  value->setObjectName(name);
  value->setAlignment(Qt::AlignCenter);
  value->setFont(formlook::FixedFont(pixels));
  value->setAutoFillBackground(true);
  QPalette pal = value->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  value->setPalette(pal);
  value->setFrameShape(QFrame::Box);
  value->setMinimumSize(formlook::Px(120), formlook::Px(52));
  return value;
}

// A row or column heading.
inline QLabel* NewLabel(QWidget* parent, const QString& text, int pixels = 20) {
  auto* label = new QLabel(text, parent);
  label->setFont(formlook::Font(pixels));
  return label;
}

inline QPushButton* NewKey(QWidget* parent, const QString& name, const QString& text) {
  auto* key = new QPushButton(text, parent);
  key->setObjectName(name);
  key->setFont(formlook::Font(20));
  key->setMinimumSize(formlook::Px(150), formlook::Px(56));
  return key;
}

// What the window says about the unit and the test under the values: red
// when something failed.
inline QLabel* NewState(QWidget* parent) {
  auto* state = new QLabel(parent);
  state->setObjectName("Stato");
  state->setFont(formlook::Font(20));
  state->setWordWrap(true);
  state->setMinimumHeight(formlook::Px(40));
  return state;
}
// On white, so that the colour reads on the teal window; the line keeps
// its place when there is nothing to say.
inline void SetState(QLabel* state, const QString& text, bool fault) {
  state->setText(text);
  state->setStyleSheet(text.isEmpty() ? QString()
                                      : QString("background: white; padding: %1px; color: %2;")
                                            .arg(formlook::Px(6))
                                            .arg(fault ? "#b00000" : "#005a00"));
}

}  // namespace servicelook
