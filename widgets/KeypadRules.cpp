#include "KeypadRules.h"

#include <QLineEdit>
#include <algorithm>

#include "DecimalInput.h"
#include "NumKeyboard.h"

namespace {

constexpr int kQtDefaultMaxLength = 32767;

bool IsCanc(QChar key) { return key.unicode() == TNumKeyboard::kCanc; }
bool IsInvio(QChar key) { return key.unicode() == TNumKeyboard::kInvio; }
bool IsSvuota(QChar key) { return key.unicode() == TNumKeyboard::kSvuota; }

// The caret at the end of text, nothing selected.
KeypadField AtEnd(KeypadField f) {
  f.caret = static_cast<int>(f.text.size());
  f.selectionStart = -1;
  f.selectionLength = 0;
  return f;
}

// What the field will hold: a QLineEdit keeps at most its first N characters.
KeypadResult Written(KeypadField f) {
  if (f.maxLength > 0 && f.text.size() > f.maxLength) f.text.truncate(f.maxLength);
  f.caret = std::clamp(f.caret, 0, static_cast<int>(f.text.size()));
  f.selectionStart = -1;
  f.selectionLength = 0;
  return {f, true};
}

void DropLast(QString& text) {
  if (!text.isEmpty()) text.chop(1);
}

KeypadResult RuleA(KeypadField f, QChar key) {
  if (IsInvio(key)) return {f, false};
  const int n = f.maxLength;
  if (n > 0 && f.text.size() == n - 1) f.text.remove(0, 1);
  if (IsCanc(key))
    DropLast(f.text);
  else
    f.text += key;
  return Written(AtEnd(f));
}

KeypadResult RuleB(KeypadField f, QChar key) {
  const int n = f.maxLength;
  if (IsCanc(key)) {
    DropLast(f.text);
  } else if (IsInvio(key)) {
    // A full field is left as it is: padding it again would only cost it
    // its first character.
    if (n > 0 && f.text.size() < n)
      f.text = f.numeric ? f.text.rightJustified(n, '0') : f.text.leftJustified(n, ' ');
  } else {
    if (n > 0 && f.text.size() >= n) f.text.remove(0, 1);
    f.text += key;
  }
  return Written(AtEnd(f));
}

KeypadResult RuleC(KeypadField f, QChar key) {
  const int n = f.maxLength;
  if (IsCanc(key)) {
    if (f.HasSelection())
      f.text.clear();
    else
      DropLast(f.text);
  } else if (IsInvio(key)) {
    if (f.numeric && n > 0 && f.text.size() < n - 1) f.text = f.text.rightJustified(n - 1, '0');
  } else {
    if (f.HasSelection())
      f.text.clear();
    else if (n > 0 && f.text.size() >= n - 1)
      f.text.remove(0, 1);
    f.text += key;
  }
  return Written(AtEnd(f));
}

KeypadResult RuleD(KeypadField f, QChar key) {
  const int caret = std::clamp(f.caret, 0, static_cast<int>(f.text.size()));
  if (IsCanc(key)) {
    f.text.remove(caret, 1);
    f.caret = caret;
    return Written(f);
  }
  // "Invio" and a key on a full field leave the text as it was.
  if (IsInvio(key)) return {f, false};
  if (f.maxLength > 0 && f.text.size() > f.maxLength - 1) return {f, false};
  f.text.insert(caret, key);
  f.caret = caret + 1;
  return Written(f);
}

KeypadResult RuleE(KeypadField f, QChar key) {
  const int caret = std::clamp(f.caret, 0, static_cast<int>(f.text.size()));
  if (IsCanc(key)) {
    f.text.remove(caret, 1);
    f.caret = caret;
    return Written(f);
  }
  if (IsInvio(key)) return {f, false};
  // A number takes one decimal mark; a text ("s.r.l.", "Via Roma, 3")
  // takes as many points and commas as it needs.
  if (f.numeric && IsDecimalMark(key) && DecimalMarks(f.text) > 0) return {f, false};
  const bool room = f.maxLength <= 0 || f.text.size() < f.maxLength;
  if (!room && !f.HasSelection()) return {f, false};
  int at = caret;
  if (f.HasSelection()) {
    at = std::clamp(f.selectionStart, 0, static_cast<int>(f.text.size()));
    f.text.remove(at, f.selectionLength);
  }
  f.text.insert(at, key);
  f.caret = at + 1;
  return Written(f);
}

KeypadResult ApplyByRule(KeypadRule rule, const KeypadField& field, QChar key) {
  switch (rule) {
    case KeypadRule::A: return RuleA(field, key);
    case KeypadRule::B: return RuleB(field, key);
    case KeypadRule::C: return RuleC(field, key);
    case KeypadRule::D: return RuleD(field, key);
    case KeypadRule::E: return RuleE(field, key);
  }
  return {field, false};
}

}  // namespace

KeypadResult ApplyKeypadKey(KeypadRule rule, const KeypadField& field, QChar key) {
  if (key.unicode() == TNumKeyboard::kNoKey || key.unicode() == TNumKeyboard::kShift) return {field, false};
  if (IsSvuota(key)) {
    KeypadField emptied = field;
    emptied.text.clear();
    return Written(AtEnd(emptied));
  }
  const KeypadResult result = ApplyByRule(rule, field, key);
  // A decimal field holds one mark at most, with no more decimals than it
  // takes. "Canc" and "Invio" only ever take away or pad, so a field that
  // holds too much already can still be put right.
  if (field.decimals > 0 && result.writeBack && !IsCanc(key) && !IsInvio(key) &&
      !FitsDecimals(result.field.text, field.decimals))
    return {field, false};
  return result;
}

KeypadField ReadKeypadField(const QLineEdit& edit, bool numeric, int decimals) {
  KeypadField f;
  f.text = edit.text();
  f.caret = edit.cursorPosition();
  if (edit.hasSelectedText()) {
    f.selectionStart = edit.selectionStart();
    f.selectionLength = edit.selectionLength();
  }
  f.maxLength = edit.maxLength() >= kQtDefaultMaxLength ? 0 : edit.maxLength();
  f.numeric = numeric;
  f.decimals = decimals;
  return f;
}

void WriteKeypadField(QLineEdit& edit, const KeypadResult& result, KeypadRule rule) {
  if (!result.writeBack) return;
  if (edit.text() != result.field.text) edit.setText(result.field.text);
  edit.deselect();
  const int length = static_cast<int>(edit.text().size());
  edit.setCursorPosition(rule == KeypadRule::C ? length : std::min(result.field.caret, length));
}

bool ApplyKeypadKey(KeypadRule rule, QLineEdit& edit, QChar key, bool numeric, int decimals) {
  const KeypadResult result = ApplyKeypadKey(rule, ReadKeypadField(edit, numeric, decimals), key);
  WriteKeypadField(edit, result, rule);
  return result.writeBack;
}
