// "Lista Programmi": the one list picker for programs and lots. The caller
// fills it, sets its caption (and, for lots, its prompt, count label and
// the "Partita"/"Scarto" boxes), shows it, reads the chosen number and
// puts back what it changed. Every row shows its number beside the name:
// a program as " 7 - MELE GOLDEN", a lot by its line of the lot list, which
// begins with the lot's number. A tap on a row chooses it and closes the
// picker; "Annulla" closes it without a choice. The list is a view over a
// model of the lines as given: a row's text is made only when the row is
// drawn, so an archive of 100 000 lots lists at once. The picker lets its
// lines go when it is closed: each caller fills it anew.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QAbstractListModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "TextLines.h"

// The picker's rows: the lines in file order, one row each, every row of
// the same height. A row's text is made when the row is drawn; numbered
// rows show their number before the line.
class TListaModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  void SetLines(std::shared_ptr<const cTextLines> lines, bool numbered);
  const std::shared_ptr<const cTextLines>& Lines() const { return lines_; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::shared_ptr<const cTextLines> lines_ = std::make_shared<const cTextLines>();
  bool numbered_ = false;
};

// The list of the picker, with what its users ask of a row.
class TListaBox : public QListView {
  Q_OBJECT
 public:
  using QListView::QListView;
  int count() const { return model() ? model()->rowCount() : 0; }
  // The text shown on row (from 0) and where it is in the viewport.
  QString RowText(int row) const;
  QRect RowRect(int row) const;
};

class TListaProgrammi : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kDefaultCaption = "Lista Programmi";
  // Shown in place of a blank name.
  static constexpr const char* kNoName = "(senza nome)";
  // Characters of the longest line listed: a line of the lot list (number,
  // date, time, program, note number, grower code and name) of an archive
  // of 100 000 lots, whose number takes six places.
  static constexpr int kLineChars = 57;

  explicit TListaProgrammi(QWidget* parent = nullptr);

  // The program names in file order and their count; clears the last
  // choice. Each row shows the program's number, a dash and the name; a
  // blank name is shown as kNoName. A tap below the last row chooses
  // nothing.
  void SetNames(const std::vector<std::string>& names);
  // Lines that carry their own number (the lot list, whose lines begin with
  // the lot's number), shown as they are; otherwise as SetNames. Lines kept
  // in one block (cLotArchive::List()) are shown without a copy.
  void SetLines(std::shared_ptr<const cTextLines> lines);
  void SetLines(const std::vector<std::string>& lines);
  // The lines listed now (none once the picker has been closed).
  std::shared_ptr<const cTextLines> ShownLines() const { return model_->Lines(); }
  // 1-based number of the row tapped; 0 when nothing was chosen.
  int Chosen() const { return chosen_; }

  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption) { setWindowTitle(caption); }
  QString Prompt() const { return Label1->text(); }
  void SetPrompt(const QString& prompt) { Label1->setText(prompt); }
  QString CountLabel() const { return Label2->text(); }
  void SetCountLabel(const QString& label) { Label2->setText(label); }
  // The column headings over the lines, in their font; none (hidden) when empty.
  QString Heading() const { return Intestazione->text(); }
  void SetHeading(const QString& heading);

  // A tap on row (from 0): chooses row + 1 and closes with OK.
  void ListaBoxClick(int row);
  // "Annulla".
  void AnnullaClick();

  QLabel* Titolo;  // the caption, also shown inside: the screen has no title bars
  QLabel* Label1;
  QLabel* Intestazione;  // the column headings over the lot lines
  TListaBox* ListaBox;
  QLabel* Label2;
  QLineEdit* NumMax;
  QCheckBox* Part;
  QCheckBox* Scart;
  QPushButton* Annulla;

 protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Fill(std::shared_ptr<const cTextLines> lines, bool numbered);

  TListaModel* model_;
  int chosen_ = 0;
};
