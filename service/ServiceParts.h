// What the service windows need of the station and of the window that
// shows them, handed in once for all of them.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "Engine.h"
#include "EngineHost.h"
#include "EventLog.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"

struct cServiceParts {
  cEngineHost* engine = nullptr;
  OperatorDialogs* dialogs = nullptr;
  ModalSeam* modal = nullptr;
  cEventLog* log = nullptr;
  const cConfiguration* config = nullptr;
  cProgramStore* programs = nullptr;
  QWidget* parent = nullptr;
  // The weight range of class 1..12 as the exits frame shows it.
  std::function<QString(int cls)> weightRange;
  // Where the engine's service readings go: one consumer at a time, none
  // when given an empty function.
  std::function<void(std::function<void(const ServiceRecordFacts&)>)> readings;

  // Every service window needs the unit: false, with the operator told so,
  // while it does not answer.
  bool UnitAnswers() const {
    if (engine->State().UnitOn) return true;
    dialogs->Error(cEngine::kUnitOff);
    return false;
  }
};
