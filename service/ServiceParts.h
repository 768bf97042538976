// What the service windows need of the station and of the window that
// shows them, handed in once for all of them.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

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
  std::string folder;  // the station's data folder
  // The machine configuration changed by a service window: `change` is
  // applied, the file written, then the unit configured with it (and
  // reset) before `done` runs on the window's thread with whether the unit
  // took it. False, with the reason, when the file could not be written:
  // then nothing changed and nothing is sent.
  std::function<bool(const std::function<void(rcConfigMacchina&)>& change, std::string& error,
                     std::function<void(bool configured)> done)>
      changeMachine;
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
