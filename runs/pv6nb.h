// The lot editor ("Nuova Bolla"): one lot with its program, its classes,
// its totals and percentages, the grower and the note. Every field is
// filled by a tap that opens "Modifica valore" (TModifica) with the
// keypad; a value that does not read as the field's number is refused
// there, with a box naming the field. "Ricalcolo" shows the totals spread over the declared weight
// ("Partita") or without the weighed waste ("Scarto"); while either holds
// the total fields are yellow and cannot be changed.
//
// The form holds the current lot (Lot): the measured totals in whole
// grams. The fields show them in grams or kilograms, or recalculated; what
// the fields show is never taken back as the lot's totals except through
// the edit commit of a field the operator changed.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "FormLook.h"
#include "LotTotals.h"
#include "ModalSeam.h"
#include "Modify.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"

class QStackedWidget;
class TClassChart;
class TListaProgrammi;

class TNewBolla : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClasses = 12;
  static constexpr const char* kDefaultCaption = "Nuova Bolla";

  // The value dialog is shown through modal; refused values and the
  // question before changes are dropped go through dialogs.
  TNewBolla(TModifica& modifica, ModalSeam& modal, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Totals unit: TotaliGrammi 1 is grams, else kilograms.
  void SetTotalsInGrams(bool grams);
  bool TotalsInGrams() const { return grams_; }
  // "xmoltiply": class limits are shown in grams.
  void SetScaleFactor(int factor) { factor_ = factor; }

  // The program list: names of every stored program, nothing selected.
  void SetProgramNames(const std::vector<std::string>& names);
  // The program number as given and the program's class names and ranges;
  // p null empties them.
  void ShowProgram(const QString& number, const rcProgramma* p);
  // The reset of "&Nuova": program "01" (the first program selected when
  // there is one, its classes given in first), totals "0", empty lot data,
  // date and time now, options off.
  void Reset(const rcProgramma* first);

  // The lot's texts into the fields (no refresh, totals shown as stored).
  void ShowLotTexts(const rcBolla& lot);
  // Date and time of the fields as the archive keeps them: "dd-mm-yy" and
  // "hh:mm". A stored date or time that could not be read is given back as
  // it was until the operator changes it.
  std::string DateText() const;
  std::string TimeText() const;

  // Totals and percentages from Lot and the two options.
  void Refresh();
  // "Grafico" shown (an archived lot) or hidden (a new one); the class
  // fields come first either way.
  void OfferChart(bool offered);
  // The edit commit: empty class totals read "0"; each total the operator
  // changed goes into Lot in whole grams (typed in kilograms: times 1000).
  // A changed total that is not such a number is refused with a box naming
  // the field and shows the lot's value again. Then the refresh.
  void EditCommit();
  // The click rule of "Partita" and "Scarto", then the refresh.
  void CorrClick();
  void PesClick();
  // A program chosen in the list.
  void ProgrammaChange(int index);
  // A tap on a field: "Modifica valore" with the field's text, selected.
  void FieldClick(QLineEdit* field);
  // "Salva": the edit commit of a change not yet committed, then OK.
  void SalvaClick();
  // A tap on the time: its four digits typed on the keypad of "Modifica
  // valore"; a time that does not exist is refused there.
  void TimeBollaClick();
  void AnnullaClick() { reject(); }
  // "Annulla", Escape or the window closed: with changes not saved the
  // operator is asked first, and "No" keeps the editor open.
  void reject() override;
  // What the fields hold now is what the editor was filled with: taken by
  // Reset and LoadLotIntoEditor.
  void MarkUnchanged();
  // Whether saving now would store something else than the editor was
  // filled with.
  bool Unsaved() const;
  // The lot as saving now would store it: the measured totals of Lot, the
  // program, lot data, date and time of the fields.
  rcBolla Edited() const;

  // What a value typed for field means, or why it cannot be taken: empty
  // when it is good. The name of the field is in the text.
  std::string Refusal(const QLineEdit* field, const QString& text) const;
  // The field as the operator reads its name: "Totale calibro 3", "Tot
  // Partita".
  QString FieldName(const QLineEdit* field) const;
  static constexpr const char* kDropChanges = "Chiudere la bolla senza salvare le modifiche?";
  // Whether the operator changed a total field since it was last committed.
  bool Changed(const QLineEdit* field) const;

  // The current lot: the model behind the form.
  rcBolla Lot;
  // Reads program n for ProgrammaChange (null when it cannot be read): set
  // by whoever fills the form.
  std::function<const rcProgramma*(int)> ReadProgram;

  QLabel* Titolo;
  QLabel* NProgramma;
  QComboBox* Programma;
  std::array<QLabel*, kClasses> NomeCal{};
  std::array<QLabel*, kClasses> PesoCal{};
  std::array<QLineEdit*, kClasses> TotC{};
  std::array<QLabel*, kClasses> TotP{};
  QLineEdit* Pesato;
  QLineEdit* NonPesato;
  QLabel* Lavorato;
  QLabel* Totale;
  QLabel* LavoratoP;
  QLabel* PesatoP;
  QLabel* NonPesatoP;
  std::array<QLabel*, 16> Unita{};  // classes 1 to 12, worked, the two wastes, total
  QLineEdit* Numero;
  QDateEdit* DataBolla;
  QTimeEdit* TimeBolla;
  QLineEdit* CodProd;
  QLineEdit* NomeProd;
  QLineEdit* Note;
  QLineEdit* TotalePart;
  QCheckBox* Corr;
  QCheckBox* Pes;
  QPushButton* Salva;
  QPushButton* Annulla;
  // "Grafico": the classes as bars (weight and share, as the fields show
  // them) in place of the class fields, and back; offered for an archived
  // lot only.
  QPushButton* Grafico;
  TClassChart* ClassChart;
  QStackedWidget* ClassPages;  // the class fields, the chart

  // The 14 total fields: the 12 classes, then Pesato and NonPesato.
  std::array<QLineEdit*, 14> TotalFields() const;
  // Characters a field keeps: its maximum length minus one.
  static int Width(const QLineEdit* field) { return field->maxLength() - 1; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QLineEdit* NewField(const QString& name, int width, bool number, int fontPx = formlook::kFieldFontPx);
  // A figure right-aligned, as wide as sample.
  QLabel* NewValue(const QString& name, const QString& sample);
  bool IsTotal(const QObject* o) const;
  void FieldChange(QLineEdit* field);
  void SetTotalsEditable();
  void SetShown(QLineEdit* field, const std::string& text);
  void ShowView(const LotTotalsView& v);

  // The value typed is taken, or refused with a box naming the field.
  bool Accepts(const QLineEdit* field, const QString& text);

  TModifica& modifica_;
  ModalSeam& modal_;
  OperatorDialogs& dialogs_;
  rcBolla filled_;  // the lot as saving would have stored it when filled
  bool grams_ = true;
  int factor_ = 0;
  bool filling_ = false;                 // texts set by the form, not typed
  std::array<bool, 14> changed_{};       // total fields typed since the last commit
  std::string keptDate_, keptTime_;      // stored texts that could not be read
  bool committing_ = false;
};

// Archive lot (already read) into the editor: the program list refilled,
// the lot's program found (chosen again in picker when it no longer
// exists), its classes shown, the lot's texts in the fields, refreshed.
// The picker's caption, prompt and count label are put back afterwards.
void LoadLotIntoEditor(const rcBolla& lot, cProgramStore& programs, TNewBolla& form, TListaProgrammi& picker,
                       ModalSeam& modal, OperatorDialogs& dialogs);
// The editor into lot: program number, lot data, date and time from the
// fields; the totals are the measured ones the form holds in its current
// lot, never the recalculated texts it shows. The form's current lot
// takes the same.
void SaveLotFromEditor(TNewBolla& form, rcBolla& lot);
