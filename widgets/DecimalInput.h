// Decimal numbers as the operator types them. An Italian operator writes
// "12,50", a foreign service engineer "12.50": both mean twelve and a half,
// and neither mark may be dropped on the way in (a lost comma makes the
// value a hundred times too high). The data files always take the point.
#pragma once

#include <QChar>
#include <QString>
#include <optional>

class QObject;
class QValidator;

// "," or ".".
bool IsDecimalMark(QChar c);
// How many decimal marks of either kind the text holds.
int DecimalMarks(const QString& text);
// Digits with at most one decimal mark, blanks around them allowed; at
// least one digit. No value for anything else (signs, exponents, letters,
// two marks).
std::optional<double> ParseOperatorDecimal(const QString& text);
// The text trimmed, with its decimal mark written as a point: the form the
// data files and the unit take. Only the mark changes.
QString FileDecimal(const QString& text);
// Whether text holds at most one decimal mark with at most `decimals`
// digits after it (decimals 0: no mark at all).
bool FitsDecimals(const QString& text, int decimals);
// Validator of a typed decimal field: digits, then at most one mark of
// either kind followed by at most `decimals` digits.
QValidator* NewDecimalValidator(int decimals, QObject* parent);
