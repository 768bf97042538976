/*
 * Reads and checks decimals typed with either a comma or a point. Parsing rebuilds the number with
 * a point, so the text reads the same whatever the mark. FitsDecimals and the validator limit the
 * marks and the digits after them.
 */
#include "DecimalInput.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>

bool IsDecimalMark(QChar c) { return c == QChar(',') || c == QChar('.'); }

int DecimalMarks(const QString& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), IsDecimalMark));
}

std::optional<double> ParseOperatorDecimal(const QString& text) {
  static const QRegularExpression number("^\\s*(\\d*)([.,](\\d*))?\\s*$");
  const QRegularExpressionMatch m = number.match(text);
  // A lone mark such as "," matches the pattern but has no digit on either side, so it gets no
  // value.
  if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
  bool ok = false;
  // ",25" becomes ".25" (0.25) and "2," becomes "2." (2).
  const double value = (m.captured(1) + "." + m.captured(3)).toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

QString FileDecimal(const QString& text) {
  QString out = text.trimmed();
  out.replace(QChar(','), QChar('.'));
  return out;
}

bool FitsDecimals(const QString& text, int decimals) {
  const int marks = DecimalMarks(text);
  if (marks == 0) return true;
  if (marks > 1 || decimals <= 0) return false;
  // Exactly one mark is here, so one of the two searches finds it: "1,505" with decimals 2 has
  // three digits after it and fails.
  qsizetype at = text.indexOf(QChar(','));
  if (at < 0) at = text.indexOf(QChar('.'));
  const QString after = text.mid(at + 1);
  return std::count_if(after.begin(), after.end(), [](QChar c) { return c.isDigit(); }) <= decimals;
}

QValidator* NewDecimalValidator(int decimals, QObject* parent) {
  const QString pattern =
      decimals > 0 ? QString("\\d*([.,]\\d{0,%1})?").arg(decimals) : QString("\\d*");
  return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}
