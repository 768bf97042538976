// How a key of the on-screen keypad changes the focused edit field. Every
// form with a keypad names its rule; the rule itself is a pure function
// over the field's text, caret and selection, so it is tested without any
// window.
//
// N is the field's maximum length (0: no maximum).
//   A  Canc: when the text has exactly N-1 characters its first is dropped,
//      then the last is deleted. Invio: nothing. Key: the same drop, then
//      the key is appended. A field filled from the keypad keeps its last
//      N-1 characters.
//   B  Canc: the last character is deleted. Invio: the text is padded to N
//      ("0" on the left for numbers, blanks on the right for text); a full
//      field is left whole rather than losing its first character. Key:
//      with N or more characters the first is dropped, then the key is
//      appended. The field keeps its last N characters.
//   C  Canc: a selection empties the field, else the last character goes.
//      Invio: a number shorter than N-1 is padded with "0" on the left to
//      N-1. Key: a selection empties the field first, else with N-1 or
//      more characters the first is dropped; then the key is appended. The
//      caret ends at the end with nothing selected.
//   D  Canc: the character after the caret is deleted. Invio: nothing. Key:
//      inserted at the caret while the text has at most N-1 characters; a
//      full field is left as it is.
//   E  Canc: the character after the caret is deleted. Invio: nothing. Key:
//      replaces the selection, or is inserted at the caret while the text is
//      shorter than N; on the number pad a decimal mark ("." or ",") is
//      refused while the text holds one already (the letter pad types
//      points and commas freely: "s.r.l."); a full field with nothing
//      selected is left as it is.
// Under every rule:
//   Svuota (the letter pad's clear key, character 24) empties the field
//      at once, the caret at its start. It is defined for every rule, not
//      only for the forms that show the letter pad, so that whatever field
//      a form hands over, the key means the same thing.
//   The case key (character 14) and a press beside the keys (character 0)
//      change nothing; the case key belongs to the pad, which never raises
//      OnClick for it.
// Every character the letter pad types, small letters and the punctuation
// ' . , ( ) / - + included, is one character and one Latin-1 byte, so a
// field's maximum N counts it like a capital or a digit.
//
// Decimal fields (KeypadField::decimals above 0) take a decimal mark, "."
// from the keypad's decimal key or "," typed by hand, under every rule: a
// key whose result would hold a second mark, or more digits after the mark
// than the field takes, leaves the field as it was. Rule E refuses a second
// mark in any number field.
#pragma once

#include <QChar>
#include <QString>

class QLineEdit;

enum class KeypadRule { A, B, C, D, E };

struct KeypadField {
  QString text;
  int caret = 0;
  int selectionStart = -1;  // -1: nothing selected
  int selectionLength = 0;
  int maxLength = 0;        // N; 0 for a field with no maximum
  bool numeric = true;      // the keypad is a number pad
  int decimals = 0;         // digits after the one decimal mark; 0: not a decimal field

  bool HasSelection() const { return selectionStart >= 0 && selectionLength > 0; }
  bool operator==(const KeypadField&) const = default;
};

struct KeypadResult {
  KeypadField field;
  bool writeBack = false;  // false: the field is left exactly as it was
};

KeypadResult ApplyKeypadKey(KeypadRule rule, const KeypadField& field, QChar key);

// The field as the rules see it: a QLineEdit with the default maximum
// (32767) counts as having none.
KeypadField ReadKeypadField(const QLineEdit& edit, bool numeric, int decimals = 0);
// Writes a result back into edit (text, then caret; the field's own change
// handlers run in between). Rule C leaves the caret at the end of whatever
// text the field holds afterwards.
void WriteKeypadField(QLineEdit& edit, const KeypadResult& result, KeypadRule rule);
// Reads edit, applies key by rule and writes the result back. True when
// the field was written. A decimal field names its decimals (see above)
// and shows the keypad's decimal key (TNumKeyboard::SetTipoDecimale).
bool ApplyKeypadKey(KeypadRule rule, QLineEdit& edit, QChar key, bool numeric, int decimals = 0);
