/*
 * Runs a cEngine on its own QThread and carries calls across threads in both directions:
 * operations go to the engine's thread, the engine's facts come back queued to the window, and the
 * engine's boxes are shown on the window's thread while the engine waits for them. Each posted
 * operation pushes a busy text, and the window is told which one is current until the last has
 * ended. Leases on the line are kept per holder object and given back when the holder is
 * destroyed. Start must come before anything is posted. Shutdown, which the destructor also runs,
 * stops the engine after everything already posted and waits for the thread while the window's
 * events go on.
 */
#include "EngineHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <optional>

#include "HandOver.h"
#include "Logging.h"

// Every fact the engine tells becomes a queued call on the window's
// thread, with its arguments copied.
class cEngineHost::QueuedEvents : public cEngineEvents {
 public:
  QueuedEvents(cEngineHost& host, QObject* window, cEngineEvents& target)
      : host_(host), window_(window), target_(target) {}

  void LinkClosed() override { Post([this] { target_.LinkClosed(); }); }
  void UnitSilent(const std::string& device) override { Post([=, this] { target_.UnitSilent(device); }); }
  void StatusAnswered(const rcStateMachine& s) override { Post([=, this] { target_.StatusAnswered(s); }); }
  void BoardIdentified(const std::string& version, std::optional<int> board) override {
    Post([=, this] { target_.BoardIdentified(version, board); });
  }
  void EncoderDirection(int reported) override { Post([=, this] { target_.EncoderDirection(reported); }); }
  void ProgramInWork(int number, const std::string& name) override {
    Post([=, this] { target_.ProgramInWork(number, name); });
  }
  void ProgramClasses(const rcProgramma& p, int factor) override {
    Post([=, this] { target_.ProgramClasses(p, factor); });
  }
  void ProgramCleared() override { Post([this] { target_.ProgramCleared(); }); }
  void DownloadStep(const DownloadFacts& f) override { Post([=, this] { target_.DownloadStep(f); }); }
  void DownloadInterrupted() override { Post([this] { target_.DownloadInterrupted(); }); }
  void TotalsRead(const cTotals& t, bool grams, int factor) override {
    Post([=, this] { target_.TotalsRead(t, grams, factor); });
  }
  void ProductionAndCost(const cTotals& t, bool costShown) override {
    Post([=, this] { target_.ProductionAndCost(t, costShown); });
  }
  void LotReloaded(int n, const rcBolla& lot) override { Post([=, this] { target_.LotReloaded(n, lot); }); }
  void ReloadFailed(int n, const std::string& why) override { Post([=, this] { target_.ReloadFailed(n, why); }); }
  void ServiceRecord(const ServiceRecordFacts& f) override { Post([=, this] { target_.ServiceRecord(f); }); }
  void RunStateChanged(const RunState& state) override {
    // The tick counter moves at every tick and means nothing to the window:
    // a state that differs only in it would wake the window ten times a
    // second for nothing.
    if (lastState_) {
      // The counter is copied from the new state first, so == compares every field but it; two
      // states that differ only in PollCounter, say 41 and 42, post nothing.
      lastState_->PollCounter = state.PollCounter;  // compared without a copy of the whole state
      if (*lastState_ == state) return;
    }
    // The state remembered is the one posted, so the next comparison is made against what the
    // window is about to receive.
    lastState_ = state;
    Post([=, this] {
      // snapshot_ is written on the window's thread, inside the queued call, just before the
      // target sees the same state.
      host_.snapshot_ = state;
      target_.RunStateChanged(state);
    });
  }

 private:
  template <typename F>
  void Post(F&& f) {
    // window_ is a QPointer: once the window is destroyed, every fact is dropped rather than
    // posted.
    if (window_) handover::Post(window_, std::forward<F>(f), Qt::QueuedConnection);
  }

  cEngineHost& host_;
  QPointer<QObject> window_;
  cEngineEvents& target_;
  // Engine thread only.
  std::optional<RunState> lastState_;
};

// The engine's boxes are shown on the window's thread; the engine waits for
// the operator's answer, as a command waits in the single-threaded program.
class cEngineHost::BlockingDialogs : public OperatorDialogs {
 public:
  BlockingDialogs(cEngineHost& host, QObject* window, OperatorDialogs& target)
      : host_(host), window_(window), target_(target) {}
  void Error(const std::string& text) override {
    Call([&] { target_.Error(text); });
  }
  void Information(const std::string& text) override {
    Call([&] { target_.Information(text); });
  }
  bool Confirm(const std::string& text) override {
    bool yes = false;
    // yes can be captured by reference because a blocking queued call returns only after the
    // lambda has run; when Call returns early, Confirm answers false.
    Call([&] { yes = target_.Confirm(text); });
    return yes;
  }
  void Beep() override {
    Call([&] { target_.Beep(); });
  }

 private:
  template <typename F>
  void Call(F&& f) {
    if (!window_ || host_.silent_) return;  // stopping: no box holds the engine up
    // A blocking queued call to the caller's own thread would never return, so on the window's
    // thread the box is shown directly.
    if (QThread::currentThread() == window_->thread()) {
      f();
      return;
    }
    handover::Post(window_, std::forward<F>(f), Qt::BlockingQueuedConnection);
  }
  cEngineHost& host_;
  QPointer<QObject> window_;
  OperatorDialogs& target_;
};

cEngineHost::cEngineHost(QObject* window, cEngineEvents& windowEvents, OperatorDialogs& windowDialogs, cEventLog& log,
                         const cConfiguration& config, std::string folder, cEngine::LinkFactory makeLink)
    : window_(window),
      events_(std::make_unique<QueuedEvents>(*this, window, windowEvents)),
      dialogs_(std::make_unique<BlockingDialogs>(*this, window, windowDialogs)) {
  thread_.setObjectName("engine");
  // The engine is built on the window's thread and then moved. deleteLater on finished deletes it
  // once the thread's loop ends; if the thread never started, the destructor deletes it instead.
  engine_ = new cEngine(*events_, dialogs_.get(), log, config, std::move(folder), std::move(makeLink));
  engine_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, engine_, &QObject::deleteLater);
}

cEngineHost::~cEngineHost() {
  // Shutdown comes first, so a started engine is stopped and its thread has ended before members
  // go.
  Shutdown();
  if (!started_) delete engine_;  // its thread never ran
}

void cEngineHost::Start() {
  if (started_) return;
  started_ = true;
  thread_.start();
}

// Posting A then B emits BusyChanged(A) once; A's end emits BusyChanged(B), and B's end emits an
// empty text.
void cEngineHost::Post(const QString& busyText, std::function<void(cEngine&)> op, std::function<void()> done) {
  if (!started_ || shutDown_) return;
  ++pending_;
  busy_.push_back(busyText);
  if (pending_ == 1) emit BusyChanged(busyText);
  QPointer<cEngineHost> self(this);
  handover::Post(
      engine_,
      [e = engine_, op = std::move(op), done = std::move(done), self, window = window_, busyText] {
        QElapsedTimer held;
        held.start();
        op(*e);
        qCDebug(lcEngine) << "operation" << busyText << "ended after" << held.elapsed() << "ms";
        // Each operation ends with a Publish, so the window's state reflects what the operation
        // changed.
        e->Publish();
        // With no window left, neither done nor OperationEnded is posted for this operation.
        if (!window) return;
        handover::Post(
            window,
            [done, self] {
              if (done) done();
              if (self) self->OperationEnded();
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void cEngineHost::OperationEnded() {
  if (pending_ > 0) --pending_;
  // Operations run in posting order on one thread, so the one that ended is always the front of
  // busy_.
  if (!busy_.empty()) busy_.erase(busy_.begin());
  emit BusyChanged(busy_.empty() ? QString() : busy_.front());
}

void cEngineHost::RequestStop() {
  if (!started_ || shutDown_) return;
  // A wait of the engine in progress ends now; the stop follows what was
  // already posted.
  engine_->InterruptWaits();
  handover::Post(engine_, [e = engine_] { e->Stop(); }, Qt::QueuedConnection);
}

void cEngineHost::TakeLine(ServiceKind kind, QObject* holder, cEngine::ServiceReader reader,
                           std::function<void(bool taken)> done) {
  if (!started_ || shutDown_ || !holder) {
    if (done) done(false);
    return;
  }
  // owner lets the reply see whether the holder was destroyed while the lease was on its way.
  QPointer<QObject> owner(holder);
  QPointer<cEngineHost> self(this);
  handover::Post(
      engine_,
      [this, e = engine_, kind, reader = std::move(reader), done = std::move(done), owner, self]() mutable {
        const auto lease = e->TakeLine(kind, std::move(reader));
        if (!self) return;
        handover::Post(
            self,
            [this, lease, done = std::move(done), owner, self] {
              if (!self) return;
              if (lease && !owner) {
                GiveBackLine(*lease);  // the holder went while the lease was on its way
                if (done) done(false);
                return;
              }
              if (lease) {
                // Given back for the holder when it goes (a window closed, a
                // connection dropped) if it did not give it back itself.
                leases_[owner.data()] = *lease;
                // The entry is erased only when it still holds this lease, since a later lease for
                // the same holder may have replaced it; giving back a lease no longer held changes
                // nothing in the engine.
                connect(owner.data(), &QObject::destroyed, this, [this, lease = *lease](QObject* gone) {
                  const auto it = leases_.find(gone);
                  if (it != leases_.end() && it->second == lease) leases_.erase(it);
                  GiveBackLine(lease);
                });
              }
              if (done) done(lease.has_value());
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void cEngineHost::GiveBackLine(QObject* holder) {
  const auto it = leases_.find(holder);
  if (it == leases_.end()) return;
  const std::uint32_t lease = it->second;
  // The entry goes before the lease is given back, so a later destroyed signal finds nothing; its
  // GiveBackLine of the old lease is then ignored by the engine.
  leases_.erase(it);
  GiveBackLine(lease);
}

void cEngineHost::GiveBackLine(std::uint32_t lease) {
  if (!started_ || shutDown_) return;
  handover::Post(engine_, [e = engine_, lease] { e->GiveBackLine(lease); }, Qt::QueuedConnection);
}

void cEngineHost::StartStream(QObject* holder, StreamKind kind, const std::string& parameter,
                              std::function<void(const cEngine::StreamStartOutcome&)> done) {
  const auto it = leases_.find(holder);
  // The lease is looked up on the window's thread. Without one, the refusal is given at once:
  // Stopped after shutdown, NotHolder otherwise, including before Start.
  if (!started_ || shutDown_ || it == leases_.end()) {
    cEngine::StreamStartOutcome refused;
    refused.refused = shutDown_ ? cEngine::StreamRefusal::Stopped : cEngine::StreamRefusal::NotHolder;
    if (done) done(refused);
    return;
  }
  QPointer<cEngineHost> self(this);
  handover::Post(
      engine_,
      [e = engine_, lease = it->second, kind, parameter, done = std::move(done), self]() mutable {
        const auto outcome = e->StartStream(lease, kind, parameter);
        if (self && done)
          handover::Post(self, [done = std::move(done), outcome] { done(outcome); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void cEngineHost::StopStream(QObject* holder, std::function<void(bool stopped)> done) {
  const auto it = leases_.find(holder);
  if (!started_ || shutDown_ || it == leases_.end()) {
    if (done) done(false);
    return;
  }
  QPointer<cEngineHost> self(this);
  handover::Post(
      engine_,
      [e = engine_, lease = it->second, done = std::move(done), self]() mutable {
        // The lease is the one held when the call was posted; if it was given back meanwhile, the
        // engine answers false.
        const bool stopped = e->StopStream(lease);
        if (self && done) handover::Post(self, [done = std::move(done), stopped] { done(stopped); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void cEngineHost::RunAndWait(std::function<void(cEngine&)> fn) {
  if (!started_ || shutDown_ || !thread_.isRunning()) return;
  // finished is shared so the flag outlives this frame if the engine's reply arrives late.
  auto finished = std::make_shared<bool>(false);
  QPointer<cEngineHost> self(this);
  handover::Post(
      engine_,
      [&fn, e = engine_, finished, self] {
        fn(*e);
        e->Publish();
        // If the host is destroyed before the reply, finished is never set.
        if (self) handover::Post(self, [finished] { *finished = true; }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  // The engine may raise a box meanwhile: the window's events go on.
  while (!*finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void cEngineHost::Shutdown() {
  if (!started_ || shutDown_) return;
  // Set before anything else, so every later Post, TakeLine or stream call returns at once.
  shutDown_ = true;
  engine_->InterruptWaits();
  // After the operations already posted: tick and link stopped, then the
  // engine's event loop ends.
  handover::Post(
      engine_,
      [e = engine_, t = &thread_] {
        e->Stop();
        t->quit();
      },
      Qt::QueuedConnection);
  // Boxes the engine raises before it ends are still shown (or answered).
  while (!thread_.wait(10)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  handover::Acquire();  // the thread has ended: all it wrote is visible here
  // The engine deletes itself via deleteLater, so the host only forgets the pointer.
  engine_ = nullptr;
}
