// The look of the program windows: the main window's teal and bold
// "DejaVu Sans", white labels, large white fields, everything at least a
// gloved finger high on the 15-inch panel (0.297 mm a pixel: 12 mm = 41 px).
#pragma once

#include <QApplication>
#include <QColor>
#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QPalette>
#include <QSize>
#include <QWidget>
#include <algorithm>

namespace formlook {

constexpr int kFinger = 44;         // height of every field, key and button
constexpr int kFieldFontPx = 20;

// Sizes are written for the 1024 x 768 panel. A larger screen is scaled by
// Qt as a whole (app/PanelScale.h); Qt cannot scale below 1, so on a
// smaller screen (800 x 600) every font, row and fixed size of our windows
// goes through Px, which multiplies by the panel's factor. The factor is
// set once at start-up, before any window is built.
inline double& PanelFactor() {
  static double factor = 1.0;
  return factor;
}
inline void SetPanelFactor(double factor) { PanelFactor() = factor > 0 && factor < 1 ? factor : 1.0; }
// `pixels` on the 1024 x 768 panel, in pixels of this one (at least 1).
inline int Px(int pixels) {
  const double f = PanelFactor();
  if (f == 1.0 || pixels == 0) return pixels;
  const int scaled = static_cast<int>(pixels * f + (pixels > 0 ? 0.5 : -0.5));
  return scaled == 0 ? (pixels > 0 ? 1 : -1) : scaled;
}
inline QSize Px(QSize size) { return QSize(Px(size.width()), Px(size.height())); }

// Screen pixels to a window pixel: above 1 where Qt scales the screen up.
// Pictures drawn at this ratio stay sharp there instead of being enlarged.
inline qreal ScreenRatio() { return std::max<qreal>(1.0, qApp->devicePixelRatio()); }

inline QFont Font(int pixels, bool bold = true, const char* family = "DejaVu Sans") {
  QFont f(family);
  f.setPixelSize(Px(pixels));
  f.setBold(bold);
  return f;
}

inline QFont FixedFont(int pixels) {
  QFont f = Font(pixels, true, "DejaVu Sans Mono");
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  return f;
}

// Teal window, white text on it, white fields with black text.
inline void Apply(QWidget* window) {
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, QColor(0, 128, 128));
  pal.setColor(QPalette::WindowText, Qt::white);
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::Button, QColor(224, 224, 224));
  pal.setColor(QPalette::ButtonText, Qt::black);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, QColor(190, 190, 190));
  window->setPalette(pal);
  window->setAutoFillBackground(true);
  window->setFont(Font(16));
}

// The caption shown inside a form (a kiosk has no title bars): "Titolo",
// bold at `pixels`, centred when it heads the form on a line of its own.
inline QLabel* NewTitle(QWidget* form, int pixels, bool centred) {
  auto* title = new QLabel(form);
  title->setObjectName("Titolo");
  title->setFont(Font(pixels));
  if (centred) title->setAlignment(Qt::AlignCenter);
  return title;
}

// A key of a window's row of keys, a finger high and wide, added to row.
inline QPushButton* AddRowKey(QWidget* form, QBoxLayout* row, const QString& caption, const QString& name) {
  auto* key = new QPushButton(caption, form);
  key->setObjectName(name);
  key->setFont(Font(18));
  key->setMinimumHeight(Px(56));
  key->setMinimumWidth(Px(170));
  row->addWidget(key);
  return key;
}

// "Salva" and "Annulla" of an editing form, side by side in row. They take
// no focus: a tap on them leaves the field being edited where it is, and
// "Annulla" never stops on a half-typed value.
inline void AddSaveCancel(QWidget* form, QBoxLayout* row, QPushButton*& salva, QPushButton*& annulla, int height) {  // height on the 1024 x 768 panel
  salva = new QPushButton("Salva", form);
  salva->setObjectName("Salva");
  annulla = new QPushButton("Annulla", form);
  annulla->setObjectName("Annulla");
  for (auto* b : {salva, annulla}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setMinimumSize(Px(130), Px(height));
    b->setFont(Font(18));
    row->addWidget(b);
  }
}

}  // namespace formlook
