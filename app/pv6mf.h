// TFrame1: the exits display that fills the main window. For each of the 12
// weight classes of the program in work it shows the class name, its weight
// range, its four exits, its total and its share; below them the worked,
// waste and grand totals with their shares, hourly production, cost per
// kilogram and the lot taken up again; beside them the cup number, the
// feed-blocked warning and the two logos. Built to be read from a couple of
// metres away on a 1024 x 768 touch screen.
//
// The fields are plain QLabels named as the components of the form
// (NomeCal1..NomeCal12, TotC1..TotC12, Lavorato, numtazza, ...): the main
// window writes their texts, shows and hides them.
#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QString>
#include <array>

class QHBoxLayout;
class QLabel;

class TFrame1 : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kClasses = 12;

  explicit TFrame1(QWidget* parent = nullptr);

  // Class rows, k = 1..12; nullptr outside that range.
  QLabel* NomeCal(int k) const;
  QLabel* PesoCal(int k) const;
  QLabel* Uscite(int k) const;
  QLabel* TotC(int k) const;
  QLabel* TotP(int k) const;
  // Any field by its objectName; nullptr when there is none.
  QLabel* Field(const QString& objectName) const;

  // Writes the unit ("gr" or "Kg") into every weight-unit label.
  void SetWeightUnit(const QString& unit);
  QString WeightUnit() const { return unit_; }
  QList<QLabel*> UnitLabels() const { return unitLabels_; }

  // Empties the class names, weight ranges, exits, class totals and
  // percentages, and the worked, waste and grand totals with their
  // percentages. Cup number, production, cost and previous lot are left to
  // their owners.
  void ClearFields();

  // Puts chart between the class rows and the pictures, as tall as the
  // rows, taking the width they leave (and any a wide screen adds).
  void SetChart(QWidget* chart);

  // Shows a picture in Logo2 or Image1, scaled to fit and centred.
  void SetLogo(QLabel* logo, const QPixmap& picture);
  // The pictures shown when no customer picture is found.
  static QPixmap DefaultLogo(const QSize& size);
  static QPixmap DefaultImage(const QSize& size);

  // Components, named as on the form.
  QLabel* Lavorato = nullptr;
  QLabel* Pesato = nullptr;
  QLabel* NonPesato = nullptr;
  QLabel* Totale = nullptr;
  QLabel* LavoratoP = nullptr;
  QLabel* PesatoP = nullptr;
  QLabel* NonPesatoP = nullptr;
  QLabel* numtazza = nullptr;
  QLabel* NumTazzaCaption = nullptr;  // "numero tazza"
  QLabel* Label53 = nullptr;          // "Blocco Alimentazione"
  QLabel* Production = nullptr;
  QLabel* Costo = nullptr;
  QLabel* LavorPrec = nullptr;
  QLabel* Logo2 = nullptr;
  QLabel* Image1 = nullptr;

 private:
  static QLabel* Row(const std::array<QLabel*, kClasses>& column, int k);

  std::array<QLabel*, kClasses> nomeCal_{};
  std::array<QLabel*, kClasses> pesoCal_{};
  std::array<QLabel*, kClasses> uscite_{};
  std::array<QLabel*, kClasses> totC_{};
  std::array<QLabel*, kClasses> totP_{};
  QList<QLabel*> unitLabels_;
  QString unit_ = "gr";
 private:
  QHBoxLayout* top_ = nullptr;  // the class rows, the chart, the pictures
};
