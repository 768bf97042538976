// Program and totals download: the polling cycle sends one frame (Frames.h)
// per 100 ms tick; its progress is in the run state.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "Frames.h"
#include "OperatorDialogs.h"
#include "RunState.h"
#include "clRt61.h"
#include "pv6arc.h"

class cTransfer {
 public:
  static constexpr const char* kInterrupted = "Trasferimento interrotto: centralina spenta";

  // dialogs: where the failure of a frame is told.
  cTransfer(RunState& run, cRT61& link, OperatorDialogs& dialogs) : run_(run), link_(link), dialogs_(dialogs) {}

  std::array<std::string, 25> ProgramFrames{};
  std::array<std::string, 12> TotalsFrames{};
  // Called when a totals download ends: the measurement restarts.
  std::function<void()> OnTotalsSent;
  // Called once when the unit stopped answering in the middle of a
  // download: the download is over and the unit holds no usable program.
  std::function<void()> OnInterrupted;

  // A program, a program and then the lot's totals, or the totals alone.
  void Start(DownloadKind kind);
  // One frame; called by the polling cycle while a download runs.
  void RunTransferStep();

 private:
  // One frame through the link. A frame that failed is followed by a
  // status request: a unit that still answers had a bad exchange and the
  // download goes on (the frame's own box is shown); a unit that does not
  // answer ends the download with one message instead of a box per frame.
  bool SendFrame(const std::function<cLinkResult()>& send);
  void Interrupt();

  RunState& run_;
  cRT61& link_;
  OperatorDialogs& dialogs_;
};
