// The "Salva" and "Chiudi" buttons of the settings forms, sized for a finger.
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

// Creates both buttons on the right of a row; "Chiudi" closes without
// saving, "Salva" is the caller's to connect.
inline QHBoxLayout* SaveCloseRow(QDialog* dialog, QPushButton*& salva, QPushButton*& chiudi) {
  salva = new QPushButton("Salva", dialog);
  salva->setObjectName("Salva");
  chiudi = new QPushButton("Chiudi", dialog);
  chiudi->setObjectName("Chiudi");
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton* b : {salva, chiudi}) {
    b->setMinimumSize(140, 56);
    row->addWidget(b);
  }
  QObject::connect(chiudi, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}
