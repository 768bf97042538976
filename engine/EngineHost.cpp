#include "EngineHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <optional>

#include "HandOver.h"
#include "Logging.h"

// Every view call of the engine becomes a queued call on the window's
// thread, with its arguments copied.
class cEngineHost::QueuedView : public MainView {
 public:
  QueuedView(cEngineHost& host, QObject* window, MainView& target) : host_(host), window_(window), target_(target) {}

  void SetPanel(int panel, const std::string& text) override {
    Post([=, this] { target_.SetPanel(panel, text); });
  }
  void SetPanel3RightAligned(bool right) override { Post([=, this] { target_.SetPanel3RightAligned(right); }); }
  // The cycle says these at every tick: only a change crosses to the window.
  void SetUnitMenusEnabled(bool enabled) override {
    if (Same(unitMenus_, enabled)) return;
    Post([=, this] { target_.SetUnitMenusEnabled(enabled); });
  }
  void SetDeleteLotEnabled(bool enabled) override {
    if (Same(deleteLot_, enabled)) return;
    Post([=, this] { target_.SetDeleteLotEnabled(enabled); });
  }
  void SetCaption(const std::string& caption) override { Post([=, this] { target_.SetCaption(caption); }); }
  void SetFeedBlockedVisible(bool visible) override { Post([=, this] { target_.SetFeedBlockedVisible(visible); }); }
  void SetCupNumber(const std::string& text) override { Post([=, this] { target_.SetCupNumber(text); }); }
  void SetClassRow(int k, const std::string& name, const std::string& range, const std::string& exits) override {
    Post([=, this] { target_.SetClassRow(k, name, range, exits); });
  }
  void ZeroTotals() override { Post([this] { target_.ZeroTotals(); }); }
  void ShowTotals(const TotalsDisplay& d) override { Post([=, this] { target_.ShowTotals(d); }); }
  void ShowProductionAndCost(const std::string& production, const std::string& cost) override {
    Post([=, this] { target_.ShowProductionAndCost(production, cost); });
  }
  void LotReloaded(int n, const rcBolla& lot) override { Post([=, this] { target_.LotReloaded(n, lot); }); }
  void ReloadFailed(int n, const std::string& why) override { Post([=, this] { target_.ReloadFailed(n, why); }); }
  void ShowRunState(const RunState& state) override {
    // The tick counter moves at every tick and means nothing to the window:
    // a state that differs only in it would wake the window ten times a
    // second for nothing.
    if (lastState_) {
      lastState_->PollCounter = state.PollCounter;  // compared without a copy of the whole state
      if (*lastState_ == state) return;
    }
    lastState_ = state;
    Post([=, this] {
      host_.snapshot_ = state;
      target_.ShowRunState(state);
    });
  }

 private:
  template <typename F>
  void Post(F&& f) {
    if (window_) handover::Post(window_, std::forward<F>(f), Qt::QueuedConnection);
  }
  // True when value is what was last sent; otherwise it becomes that.
  template <typename T>
  static bool Same(std::optional<T>& last, const T& value) {
    if (last && *last == value) return true;
    last = value;
    return false;
  }

  cEngineHost& host_;
  QPointer<QObject> window_;
  MainView& target_;
  // Engine thread only.
  std::optional<bool> unitMenus_, deleteLot_;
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

cEngineHost::cEngineHost(QObject* window, MainView& windowView, OperatorDialogs& windowDialogs, cEventLog& log,
                         const cConfiguration& config, std::string folder, cEngine::LinkFactory makeLink)
    : window_(window),
      view_(std::make_unique<QueuedView>(*this, window, windowView)),
      dialogs_(std::make_unique<BlockingDialogs>(*this, window, windowDialogs)) {
  thread_.setObjectName("engine");
  engine_ = new cEngine(*view_, *dialogs_, log, config, std::move(folder), std::move(makeLink));
  engine_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, engine_, &QObject::deleteLater);
}

cEngineHost::~cEngineHost() {
  Shutdown();
  if (!started_) delete engine_;  // its thread never ran
}

void cEngineHost::Start() {
  if (started_) return;
  started_ = true;
  thread_.start();
}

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
        e->Publish();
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
  if (!busy_.empty()) busy_.erase(busy_.begin());
  emit BusyChanged(busy_.empty() ? QString() : busy_.front());
}

void cEngineHost::RequestStop() {
  if (!started_ || shutDown_) return;
  handover::Post(engine_, [e = engine_] { e->Stop(); }, Qt::QueuedConnection);
}

void cEngineHost::RunAndWait(std::function<void(cEngine&)> fn) {
  if (!started_ || shutDown_ || !thread_.isRunning()) return;
  auto finished = std::make_shared<bool>(false);
  QPointer<cEngineHost> self(this);
  handover::Post(
      engine_,
      [&fn, e = engine_, finished, self] {
        fn(*e);
        e->Publish();
        if (self) handover::Post(self, [finished] { *finished = true; }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  // The engine may raise a box meanwhile: the window's events go on.
  while (!*finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void cEngineHost::Shutdown() {
  if (!started_ || shutDown_) return;
  shutDown_ = true;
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
  engine_ = nullptr;
}
