#include "QtDialogs.h"

#include "FormLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {
constexpr const char* kTitle = "PV6 Calibratrice";

// A box for fingers at two metres: 20-pixel text, buttons 120 x 64 set 24
// pixels apart, and the answer that undoes nothing as the default.
int Show(QWidget* parent, QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton safe) {
  QMessageBox box(icon, kTitle, QString::fromStdString(text), buttons, parent);
  box.setObjectName("OperatorBox");
  using formlook::Px;
  box.setStyleSheet(QString("QMessageBox { font-size: %1px; }"
                            "QLabel#qt_msgbox_label { font-size: %1px; min-width: %2px; }"
                            "QPushButton { font-size: %1px; font-weight: bold; min-width: %3px; min-height: %4px; }")
                        .arg(Px(20))
                        .arg(Px(560))
                        .arg(Px(120))
                        .arg(Px(64)));
  if (auto* row = box.findChild<QDialogButtonBox*>()) {
    if (auto* layout = row->layout()) layout->setSpacing(Px(24));
  }
  // The questions name their buttons ("premere Yes per eseguire il
  // Reset"): the buttons keep those words when Qt's own texts are Italian.
  for (const auto& [button, text] : {std::pair{QMessageBox::Yes, "Yes"}, std::pair{QMessageBox::No, "No"},
                                     std::pair{QMessageBox::Ok, "OK"}})
    if (QAbstractButton* b = box.button(button)) b->setText(QString::fromLatin1(text));
  box.setDefaultButton(safe);
  box.setEscapeButton(safe);
  return box.exec();
}
}  // namespace

void QtOperatorDialogs::Error(const std::string& text) {
  if (silent_) return;
  Show(parent_, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtOperatorDialogs::Information(const std::string& text) {
  if (silent_) return;
  Show(parent_, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtOperatorDialogs::Confirm(const std::string& text) {
  if (silent_) return false;
  // No is the default: a stray tap or Enter never confirms.
  return Show(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void QtOperatorDialogs::Beep() {
  if (!silent_) QApplication::beep();
}
