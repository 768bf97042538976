// "Password Accesso Servizio": the service password typed on the letter pad
// before the installation settings open.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class TNumKeyboard;

class Tpasswd : public QDialog {
  Q_OBJECT
 public:
  explicit Tpasswd(QWidget* parent = nullptr);

  // Emptied before every showing.
  void Clear() { passwd->clear(); }
  QString Typed() const { return passwd->text(); }
  // "Entra": accepted with something typed, else closed as cancelled.
  void Button1Click();
  void NumKeyboard1Click();

  QLineEdit* passwd;
  TNumKeyboard* NumKeyboard1;
  QPushButton* Button1;
  QPushButton* BitBtn1;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
