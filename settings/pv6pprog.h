// "Parametri  Programma": the general flags of the machine configuration
// (archiving, lot note printing, transmission to the remote, class weights
// on the reports) and the unit the totals are shown in.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <functional>

#include "OperatorDialogs.h"
#include "pv6arc.h"

class TParProg : public QDialog {
  Q_OBJECT
 public:
  TParProg(cConfiguration& config, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Fills the form from the configuration; archiving cannot be changed
  // while an archived lot is in work.
  void Prepare(bool lotResumed);
  // "Salva": flags and totals unit into the configuration, then "q52.cfg".
  void SalvaClick();

  // Called with "gr" or "Kg" after a save.
  std::function<void(const QString&)> OnWeightUnit;
  // Where a save that changed something is told, one event-log message at
  // a time (who changed what, from the panel); unset, nothing is told.
  std::function<void(const std::string&)> WriteLog;

  QCheckBox* Archiviazione;
  QCheckBox* StampaBolla;
  QCheckBox* TxRemoto;
  QCheckBox* StpGrammi;
  QComboBox* TotaliSmb1;
  QPushButton* Salva;
  QPushButton* Chiudi;

 private:
  cConfiguration& config_;
  OperatorDialogs& dialogs_;
};
