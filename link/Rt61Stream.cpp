/*
 * Turns one streaming mode's raw bytes into records and serves them across threads. cStreamDecoder
 * feeds the bytes to its cutter, which returns whole frames. Each frame goes to the rt61 decoder
 * for the mode's kind. Trace, empty-cup and calibration records go into a bounded queue. Stored
 * weights and the encoder only overwrite their latest values. cStreamReader runs Pump in a loop on
 * its own thread and feeds the decoder under mutex_. Every accessor takes that same mutex, so the
 * engine's thread can read while decoding goes on.
 */
#include "Rt61Stream.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

cStreamDecoder::cStreamDecoder(StreamKind kind) : kind_(kind), cutter_(rt61::LayoutOf(kind)) {}

void cStreamDecoder::Feed(std::string_view bytes) {
  cutter_.Feed(bytes);
  std::string frame;
  while (cutter_.Next(frame)) Decode(frame);
}

void cStreamDecoder::Queue(Record&& r) {
  // The queue never holds more than kMaxQueue records. With 20 queued, a 21st record pops the
  // oldest first and raises dropped_ to 1.
  if (queue_.size() >= kMaxQueue) {
    queue_.pop_front();
    ++dropped_;
  }
  queue_.push_back(std::move(r));
}

void cStreamDecoder::Decode(std::string_view frame) {
  bool decoded = false;
  switch (kind_) {
    case StreamKind::Trace:
      if (auto r = rt61::DecodeTraceFrame(frame)) {
        Queue(std::move(*r));
        decoded = true;
      }
      break;
    case StreamKind::EmptyCups:
      if (auto r = rt61::DecodeEmptyCupFrame(frame)) {
        Queue(std::move(*r));
        decoded = true;
      }
      break;
    case StreamKind::Calibration:
      if (auto r = rt61::DecodeCalibrationFrame(frame)) {
        Queue(std::move(*r));
        decoded = true;
      }
      break;
    case StreamKind::StoredWeights:
      if (auto r = rt61::DecodeStoredWeightFrame(frame)) {
        stored_[static_cast<std::size_t>(r->line - 1)] = *r;  // the decoder gives lines 1..4 only
        ++latestChanges_;
        decoded = true;
      }
      break;
    case StreamKind::Encoder:
      if (auto r = rt61::DecodeEncoderFrame(frame)) {
        encoder_ = *r;
        ++latestChanges_;
        decoded = true;
      }
      break;
  }
  // A frame the cutter passed on but the mode's decoder rejected counts as bad; Counts reports it
  // with the cutter's junk pieces.
  if (decoded)
    ++frames_;
  else
    ++badFrames_;
}

std::optional<rcTestMemorizzato> cStreamDecoder::StoredWeight(int line) const {
  if (line < 1 || line > 4) return std::nullopt;
  rcTestMemorizzato r = stored_[static_cast<std::size_t>(line - 1)];
  r.line = line;
  return r;
}

StreamCounts cStreamDecoder::Counts() const {
  StreamCounts c;
  c.frames = frames_;
  c.junkPieces = cutter_.JunkPieces() + badFrames_;
  c.junkBytes = cutter_.JunkBytes();
  c.droppedRecords = dropped_ + cutter_.DroppedFrames();
  return c;
}

cStreamReader::cStreamReader(cSerialLine& line, StreamKind kind) : line_(line), kind_(kind), decoder_(kind) {}

cStreamReader::~cStreamReader() { Halt(); }

void cStreamReader::Start() {
  // halt_ is never cleared, so a reader that was halted cannot be started again.
  if (thread_.joinable() || halt_) return;
  ended_ = Ended::Running;
  thread_ = std::thread([this] { Run(); });
}

void cStreamReader::Halt() {
  // halt_ is set before the wake-up so the loop sees it after any read. Raise ends a read already
  // waiting, and join returns once Run has left. The destructor calls this, so the thread never
  // outlives the members it uses.
  halt_ = true;
  wake_.Raise();
  if (thread_.joinable()) thread_.join();
}

void cStreamReader::Run() {
  // Below the engine's thread, as the unit's readings may wait; the
  // empty-cup check comes fastest and keeps the normal priority.
  if (kind_ != StreamKind::EmptyCups)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 5);
  while (!halt_) {
    ++reads_;
    // A woken read leaves at once with Woken. A halt seen at the loop's top ends with Halted.
    // Bytes or quiet just loop again.
    if (Pump() == LineWait::Woken) {
      ended_ = Ended::Woken;
      return;
    }
  }
  ended_ = Ended::Halted;
}

LineWait cStreamReader::Pump() {
  std::string chunk;
  const LineWait got = line_.ReadGathered(chunk, kReadBytes, wake_, kGatherMs);
  if (!chunk.empty()) {
    // The lock covers only decoding, not the read, so the engine's takers never wait out a read of
    // up to 0.6 s.
    std::lock_guard<std::mutex> lock(mutex_);
    decoder_.Feed(chunk);
  }
  return got;
}

std::optional<rcTracciaGrafica> cStreamReader::NextTrace() {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoder_.NextTrace();
}
std::optional<rcCOntrolloTazzeVuote> cStreamReader::NextEmptyCup() {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoder_.NextEmptyCup();
}
std::optional<rcCalibrazioneLinee> cStreamReader::NextCalibration() {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoder_.NextCalibration();
}
std::optional<rcTestMemorizzato> cStreamReader::StoredWeight(int line) {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoder_.StoredWeight(line);
}
rcTestEncoder cStreamReader::Encoder() {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoder_.Encoder();
}
std::uint64_t cStreamReader::LatestChanges() {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoder_.LatestChanges();
}
StreamCounts cStreamReader::Counts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoder_.Counts();
}
