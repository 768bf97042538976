// "Installazione": the machine as the installer sets it up once — serial
// ports, lines, exits and cups, magnet drive, encoder direction, tare mode
// and delay, the weighing windows and weight factors of the four lines and
// the distance of every exit. The form only shows and takes texts; what
// they become is the rules' (InstallRules.h), what "Salva" and "Stampa" do
// is the installation commands'.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "InstallRules.h"

class TNumKeyboard;

class TInstallazione : public QDialog {
  Q_OBJECT
 public:
  explicit TInstallazione(QWidget* parent = nullptr);

  // Fills every field; the magnet list is built afresh for boardType.
  // pictures: the folder of "encleft.bmp" and "encrigth.bmp" (a drawn
  // arrow stands in for a picture that is not there).
  void Fill(const install::InstallTexts& texts, int boardType, const QString& pictures = QString());
  install::InstallTexts Texts() const;
  // Marks the refused fields (red) and clears the marks of the others.
  void Mark(const std::vector<install::Refusal>& refused);
  bool Marked(const std::string& field) const;

  // "Salva": the check is the caller's (OnSave); accepted when it agrees.
  std::function<bool()> OnSave;
  // "Stampa".
  std::function<void()> OnPrint;
  void Button1Click();
  void Button2Click();
  void SpeedButton1Click();
  void NumKeyboard1Click();
  int Rotation() const { return rotation_; }

  QLineEdit* Edit(const std::string& name) const;

  QComboBox* ComSel1;
  QComboBox* ComSel2;
  QComboBox* LineeSel1;
  QComboBox* UsciteSel2;
  QComboBox* TipoAttivMagn1;
  QComboBox* tiptara;
  QLineEdit* NumTazze1;
  QLineEdit* DurataMagn;
  QLineEdit* rittara;
  QLineEdit* FaseZero;
  QLineEdit* Apertura;
  std::array<QLineEdit*, 4> Kappa{};
  std::array<QLineEdit*, 4> Ini{};
  std::array<QLineEdit*, 4> Fin{};
  std::array<QLineEdit*, 30> Dist{};
  std::array<QLabel*, 30> DistLabel{};
  QToolButton* SpeedButton1;
  TNumKeyboard* NumKeyboard1;
  QPushButton* Button1;  // "Salva"
  QPushButton* Button2;  // "Stampa"
  QPushButton* BitBtn1;  // "Chiudi"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* NewEdit(const std::string& name);
  void ShowDirection();
  // Exits 25..30 are shown when the machine has more than 24.
  void ShowExits(int exits);

  std::map<std::string, QLineEdit*> edits_;
  int rotation_ = 0;
  QString pictures_;
};
