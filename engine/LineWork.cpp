/*
 * Turns the line's current work into words for the log and the debug output. Describe asks Now for
 * the one activity, chosen by priority, and names it by the download kind, the lease's reading
 * kind or, for a stream, the lease's number.
 */
#include "LineWork.h"

namespace {

const char* DownloadName(DownloadKind kind) {
  switch (kind) {
    case DownloadKind::Program: return "program";
    case DownloadKind::ProgramAndTotals: return "program and totals";
    case DownloadKind::Totals: return "totals";
  }
  // A value outside the listed kinds gives "?".
  return "?";
}

const char* ServiceName(ServiceKind kind) {
  switch (kind) {
    case ServiceKind::Cells: return "cells";
    case ServiceKind::StoredWeights: return "stored weights";
    case ServiceKind::Calibration: return "calibration";
    case ServiceKind::Encoder: return "encoder";
    case ServiceKind::EmptyCups: return "empty cups";
    case ServiceKind::Trace: return "trace";
  }
  return "?";
}

}  // namespace

std::string cLineWork::Describe() const {
  switch (Now()) {
    case Doing::Polling: return "polling";
    // Now answers Download only while download_ is set, and ServiceReading only while lease_ is
    // set, so each dereference has a value.
    case Doing::Download: return std::string("download of ") + DownloadName(*download_);
    case Doing::Operator: return "operator command";
    case Doing::Stream: return std::string("stream under lease ") + std::to_string(leaseId_);
    case Doing::ServiceReading: return std::string("service reading of ") + ServiceName(*lease_);
  }
  return "?";
}
