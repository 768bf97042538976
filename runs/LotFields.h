// The look and the width rule of the lot forms' fields: a finger high
// (48 px on the 15-inch panel), white with black text, orange when it has
// the focus, yellow while a recalculation holds it. A field takes one
// character more than it keeps: the extra one is cut back at once and the
// caret stays where it was.
#pragma once

#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

#include "FormLook.h"
#include "pv6arc.h"

namespace lotfields {

constexpr int kRow = 48;  // height of every field, row and button of the lot forms

enum class Kind { Number, Text };

// The width of the lot record's field a form's field goes into.
inline int FieldWidth(size_t id) { return static_cast<int>(kLotFields[id].width); }

// fontPx: the text's pixel size on the 1024 x 768 panel.
inline void Style(QLineEdit* field, int width, Kind kind, int fontPx = formlook::kFieldFontPx) {
  field->setMaxLength(width + 1);
  field->setFont(formlook::Font(fontPx));
  field->setFixedHeight(formlook::Px(kRow));
  field->setAlignment(kind == Kind::Number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  field->setStyleSheet(
      "QLineEdit { background: white; color: black; border: 1px solid #004848; border-radius: 3px; padding: 0 4px; }"
      "QLineEdit:focus { background: #ffffb0; border: 3px solid #ff8c00; }"
      "QLineEdit:disabled { background: yellow; color: black; }");
  const QFontMetrics fm(field->font());
  // Room for width digits: capitals are wider, but a full name of capitals is rare
  // and the field scrolls then.
  field->setFixedWidth(std::max(formlook::Px(kRow + 12), fm.horizontalAdvance(QString(width, '0')) + 22));
}

// Cuts the text back to width, the caret where it was.
inline void CutBack(QLineEdit* field, int width) {
  if (field->text().size() <= width) return;
  const int caret = field->cursorPosition();
  field->setText(field->text().left(width));
  field->setCursorPosition(std::min(caret, width));
}

}  // namespace lotfields
