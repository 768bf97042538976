#include "Transfer.h"

#include <algorithm>

#include "CommandReport.h"
#include "FixedWidth.h"
#include "Logging.h"
#include "Totals.h"

void cTransfer::Start(int mode) {
  // A transfer started while one runs starts again from its first frame.
  // A program alone replaces a lot that was going back: that lot never
  // became the lot in work.
  if (mode != 3) run_.ReloadingLot = -1;
  run_.TransferInterrupted = false;
  run_.TransferMode = mode;
  run_.TransferStep = 1;
  run_.TransferIndex = 1;
  run_.TransferProgress = 0;
}

void cTransfer::RunTransferStep() {
  const int mode = run_.TransferMode;
  if (mode == 1 || mode == 3) {
    run_.TransferLabel = " Programma ";
    auto& index = run_.TransferIndex;
    switch (run_.TransferStep) {
      case 1:
        if (!SendFrame([&] { return link_.SendLetterCommand('F', ProgramFrames[0]); })) return;
        index = 1;
        run_.TransferStep = 2;
        run_.TransferProgress += 4;
        break;
      case 2:
      case 3: {
        const bool exits = run_.TransferStep == 2;
        const int i = std::clamp(index, 1, 12);
        if (!SendFrame([&] {
              return link_.SendLetterCommand(exits ? 'G' : 'H',
                                             ProgramFrames[static_cast<size_t>(exits ? i : 12 + i)]);
            }))
          return;
        ++index;
        run_.TransferProgress += 4;
        if (index >= 13) {
          index = 1;
          ++run_.TransferStep;
        }
        break;
      }
      default:
        break;
    }
    // The last frame ends the program part in the same tick.
    if (run_.TransferStep >= 4) {
      index = 1;
      if (mode == 1) {
        run_.TransferMode = 0;
      } else {
        run_.TransferMode = 2;
        run_.TransferStep = 1;
        run_.TransferProgress = 0;
      }
    }
  } else if (mode == 2) {
    run_.TransferLabel = " Bolla ";
    if (run_.TransferStep >= 1 && run_.TransferStep <= 12) {
      if (!SendFrame([&] { return link_.SendLotData(500, TotalsFrames[static_cast<size_t>(run_.TransferStep - 1)]); }))
        return;
      run_.TransferProgress += 8;
      ++run_.TransferStep;
    }
    if (run_.TransferStep > 12 || run_.TransferStep < 1) {
      run_.TransferMode = 0;
      run_.TransferStep = 0;
      run_.TransferIndex = 0;
      run_.TransferProgress = 0;
      if (OnTotalsSent) OnTotalsSent();
    }
  }
}

bool cTransfer::SendFrame(const std::function<cLinkResult()>& send) {
  const cLinkResult frame = send();
  const bool sent = frame.Done();
  const bool answering = sent || link_.ReadStatus(500).Done();
  qCDebug(lcTransfer) << "mode" << run_.TransferMode << "step" << run_.TransferStep << "index" << run_.TransferIndex
                      << (sent ? "sent" : answering ? "failed, the unit answers" : "failed, the unit is silent");
  // The frame's own box only for a unit that still answers; a silent one
  // gets the one message of the interruption.
  if (!answering) Interrupt();
  else if (!sent) ReportCommand(dialogs_, frame);
  return answering;
}

void cTransfer::Interrupt() {
  run_.TransferMode = 0;
  run_.TransferStep = 0;
  run_.TransferIndex = 0;
  run_.TransferProgress = 0;
  run_.TransferInterrupted = true;
  if (OnInterrupted) OnInterrupted();
}

std::string cTransfer::PanelText() const {
  if (run_.TransferInterrupted && run_.TransferMode <= 0) return kInterruptedPanel;
  if (run_.TransferMode <= 0) return {};
  return "Trasf. " + run_.TransferLabel + "Pv6 = " + FixRight(std::to_string(run_.TransferProgress), 3) + " %";
}
