// Counts the layout requests a widget gets: one for every text that may
// change its size.
#pragma once

#include <QEvent>
#include <QObject>

struct LayoutRequests : QObject {
  int count = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return QObject::eventFilter(watched, event);
  }
};
