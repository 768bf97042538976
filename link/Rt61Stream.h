// The readers of the unit's streaming modes. After a mode's start command
// the unit sends frames by itself; a reader takes the line for as long as
// the mode runs, cuts every whole frame out of each read (Rt61Codec.h) and
// keeps the records for the engine's tick, which takes at most one a tick:
// - the trace, empty-cup and calibration records wait in a queue of at most
//   kMaxQueue, the oldest dropped first (the empty cups come at up to 170 a
//   second, a window takes 10);
// - the stored weights keep the latest values of each line, the encoder its
//   latest seven values.
// Every drop is counted, so the engine can log it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "Global.h"
#include "Rt61Codec.h"
#include "clPort.h"

// What a reader threw away, and what it decoded.
struct StreamCounts {
  std::uint64_t frames = 0;          // frames decoded into records
  std::uint64_t junkPieces = 0;      // CR-ended pieces that held no frame of the mode
  std::uint64_t junkBytes = 0;       // bytes of those pieces and of noise before a frame
  std::uint64_t droppedRecords = 0;  // records dropped unread, oldest first
  bool operator==(const StreamCounts&) const = default;
};

// One mode's frames into records, as bytes come: no line, no thread.
class cStreamDecoder {
 public:
  // Two seconds of the tick's takes: what a queue holds beyond that would
  // only show the window older readings.
  static constexpr std::size_t kMaxQueue = 20;

  explicit cStreamDecoder(StreamKind kind);
  StreamKind Kind() const { return kind_; }

  // Every whole frame in bytes (and what was left open before) is decoded,
  // in order; junk is dropped up to its CR.
  void Feed(std::string_view bytes);

  // The oldest queued record of the mode; none when the queue is empty or
  // the mode is another.
  std::optional<rcTracciaGrafica> NextTrace() { return Take<rcTracciaGrafica>(); }
  std::optional<rcCOntrolloTazzeVuote> NextEmptyCup() { return Take<rcCOntrolloTazzeVuote>(); }
  std::optional<rcCalibrazioneLinee> NextCalibration() { return Take<rcCalibrazioneLinee>(); }
  // The latest values of line 1..4 (all 0 until that line's first frame;
  // the record names the line asked for). Line 0 or above 4: none.
  std::optional<rcTestMemorizzato> StoredWeight(int line) const;
  rcTestEncoder Encoder() const { return encoder_; }
  // Frames that changed the latest values so far: the tick tells the window
  // only when this moved.
  std::uint64_t LatestChanges() const { return latestChanges_; }

  StreamCounts Counts() const;
  std::size_t QueueSize() const { return queue_.size(); }
  // Bytes the cutter holds now.
  std::size_t Held() const { return cutter_.Held(); }

 private:
  using Record = std::variant<rcTracciaGrafica, rcCOntrolloTazzeVuote, rcCalibrazioneLinee>;
  template <class T>
  std::optional<T> Take() {
    if (queue_.empty() || !std::holds_alternative<T>(queue_.front())) return std::nullopt;
    T r = std::move(std::get<T>(queue_.front()));
    queue_.pop_front();
    return r;
  }
  void Queue(Record&& r);
  void Decode(std::string_view frame);

  StreamKind kind_;
  cStreamCutter cutter_;
  std::deque<Record> queue_;
  std::array<rcTestMemorizzato, 4> stored_{};
  rcTestEncoder encoder_{};
  std::uint64_t latestChanges_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t badFrames_ = 0;  // the letter and the length, but a field not a number
  std::uint64_t dropped_ = 0;
};

// A mode's reader on the line: its own thread reads and decodes, the
// engine's thread takes the records. A halt wakes it at once, also in the
// middle of a read on a silent line.
class cStreamReader {
 public:
  // Bytes a read takes at most: at the line's speed a read lasts about
  // 67 ms, so the records come in small batches and a busy line costs a
  // wake-up fifteen times a second.
  static constexpr int kReadBytes = 128;
  // How long a read lets the stream gather: 20 ms is 38 bytes at 19200
  // baud, a few frames, and a frame reaches its queue at most this late
  // (the window takes one record a tick, every 100 ms).
  static constexpr int kGatherMs = 20;

  enum class Ended : std::uint8_t {
    NotStarted,  // Start was never called
    Running,
    Woken,   // a halt ended a read in progress
    Halted,  // the halt was seen between two reads
  };

  cStreamReader(cSerialLine& line, StreamKind kind);
  ~cStreamReader();
  cStreamReader(const cStreamReader&) = delete;
  cStreamReader& operator=(const cStreamReader&) = delete;

  StreamKind Kind() const { return kind_; }
  // Its thread starts reading.
  void Start();
  // Wakes the thread and waits until it has left its loop; returns at once
  // for a reader that never started. After it nothing reads the line.
  void Halt();
  // One read and every frame in it, on the caller's thread: the thread's
  // loop, and tests that feed an in-memory line without a thread.
  LineWait Pump();

  // Any thread: the decoder's takes under its lock.
  std::optional<rcTracciaGrafica> NextTrace();
  std::optional<rcCOntrolloTazzeVuote> NextEmptyCup();
  std::optional<rcCalibrazioneLinee> NextCalibration();
  std::optional<rcTestMemorizzato> StoredWeight(int line);
  rcTestEncoder Encoder();
  std::uint64_t LatestChanges();
  StreamCounts Counts();

  Ended HowEnded() const { return ended_.load(); }
  // Reads begun so far (a test waits for the first before it halts).
  int ReadsBegun() const { return reads_.load(); }

 private:
  void Run();

  cSerialLine& line_;
  StreamKind kind_;
  cWakeup wake_;
  std::mutex mutex_;  // guards decoder_
  cStreamDecoder decoder_;
  std::thread thread_;
  std::atomic<bool> halt_{false};
  std::atomic<Ended> ended_{Ended::NotStarted};
  std::atomic<int> reads_{0};
};
