#include "Transfer.h"

#include <algorithm>

#include "CommandReport.h"
#include "FixedWidth.h"
#include "Logging.h"
#include "Totals.h"

void cTransfer::Start(DownloadKind kind) {
  // A transfer started while one runs starts again from its first frame.
  // A program alone replaces a lot that was going back: that lot never
  // became the lot in work.
  if (kind != DownloadKind::ProgramAndTotals) run_.ReloadingLot = -1;
  run_.TransferInterrupted = false;
  run_.Line.StartDownload(kind);
  run_.TransferStep = 1;
  run_.TransferIndex = 1;
  run_.TransferProgress = 0;
}

void cTransfer::RunTransferStep() {
  const auto kind = run_.Line.Download();
  if (kind == DownloadKind::Program || kind == DownloadKind::ProgramAndTotals) {
    run_.TransferLabel = TransferPart::Program;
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
      if (kind == DownloadKind::Program) {
        run_.Line.EndDownload();
      } else {
        run_.Line.StartDownload(DownloadKind::Totals);
        run_.TransferStep = 1;
        run_.TransferProgress = 0;
      }
    }
  } else if (kind == DownloadKind::Totals) {
    run_.TransferLabel = TransferPart::Totals;
    if (run_.TransferStep >= 1 && run_.TransferStep <= 12) {
      if (!SendFrame([&] { return link_.SendLotData(500, TotalsFrames[static_cast<size_t>(run_.TransferStep - 1)]); }))
        return;
      run_.TransferProgress += 8;
      ++run_.TransferStep;
    }
    if (run_.TransferStep > 12 || run_.TransferStep < 1) {
      run_.Line.EndDownload();
      run_.TransferStep = 0;
      run_.TransferIndex = 0;
      run_.TransferProgress = 0;
      if (OnTotalsSent) OnTotalsSent();
    }
  }
}

bool cTransfer::SendFrame(const std::function<cLinkResult()>& send) {
  const cLinkResult frame = send();
  // Stopping: the download stays where it is, and nothing is told.
  if (frame.outcome == LinkOutcome::Cancelled) return false;
  const bool sent = frame.Done();
  const bool answering = sent || link_.ReadStatus(500).Done();
  qCDebug(lcTransfer) << "kind" << static_cast<int>(run_.Line.Download().value_or(DownloadKind::Program)) << "step" << run_.TransferStep << "index" << run_.TransferIndex
                      << (sent ? "sent" : answering ? "failed, the unit answers" : "failed, the unit is silent");
  // The frame's own box only for a unit that still answers; a silent one
  // gets the one message of the interruption.
  if (!answering) Interrupt();
  else if (!sent) ReportCommand(dialogs_, frame);
  return answering;
}

void cTransfer::Interrupt() {
  run_.Line.EndDownload();
  run_.TransferStep = 0;
  run_.TransferIndex = 0;
  run_.TransferProgress = 0;
  run_.TransferInterrupted = true;
  if (OnInterrupted) OnInterrupted();
}

