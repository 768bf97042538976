// The oscilloscope at the line's limit: the main window offscreen against
// pv6sim with the chain at its fastest, "Funzione Oscilloscopio" opened
// through its menu command, "Salva su File" ticked and "Cattura" pressed;
// one trace of 418 bytes a cup is what 19200 baud carries, about 4.6 a
// second. Prints the traces the line brought and the window drew, the
// records dropped, the window thread's busy time per trace, the window's
// event-loop lag, the CPU of the whole program and how far the picture
// fell behind the line.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_oscilloscope [seconds, default 60]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

#include "ModalSeam.h"
#include "WindowBench.h"
#include "tstosc.h"

namespace {

// Shows the window as the real seam would and runs the measurement in
// place of the operator.
struct DrivingModal : ModalSeam {
  std::function<int(QDialog*)> drive;
  int Exec(QDialog* dialog) override { return drive(dialog); }
};

// The window thread's time in events: every delivery from the event loop
// (timers, queued calls, paints), timed at the outermost level only.
struct TimedApp : QApplication {
  using QApplication::QApplication;
  bool counting = false;
  double busyMs = 0;
  int depth = 0;
  bool notify(QObject* receiver, QEvent* event) override {
    if (!counting || depth > 0) {
      ++depth;
      const bool r = QApplication::notify(receiver, event);
      --depth;
      return r;
    }
    QElapsedTimer t;
    t.start();
    ++depth;
    const bool r = QApplication::notify(receiver, event);
    --depth;
    busyMs += t.nsecsElapsed() / 1e6;
    return r;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir dir;
  ::setenv("XDG_RUNTIME_DIR", qPrintable(dir.path()), 1);
  TimedApp app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  pv6sim::SimProcess sim;
  ScriptedDialogs dialogs;
  auto main = windowbench::FastestChain(sim, dialogs, dir.path().toStdString());
  if (!main) return 1;

  double& busyMs = app.busyMs;
  bool& counting = app.counting;

  struct Figures {
    bool ran = false;
    int drawn = 0;
    double cpu = 0;
    windowbench::LagProbe lag;
    std::uint64_t behindMax = 0;
    int behindSamples = 0;
  } f;
  DrivingModal modal;
  modal.drive = [&](QDialog* d) {
    auto* form = static_cast<TTestOscilloscopio*>(d);
    form->show();
    if (!windowbench::PumpUntil([&] { return form->Capture->isEnabled(); }, 10000)) return int(QDialog::Rejected);
    form->saveflag->setChecked(true);
    form->CaptureClick();
    if (!windowbench::PumpUntil([&] { return form->Running(); }, 10000)) return int(QDialog::Rejected);
    windowbench::Pump(1000);  // the trace at its pace before measuring
    f.ran = true;

    // Once a second: the frames the reader decoded so far against the
    // traces drawn when the answer comes back.
    QTimer behind;
    behind.setInterval(1000);
    QObject::connect(&behind, &QTimer::timeout, [&] {
      auto frames = std::make_shared<std::uint64_t>(0);
      main->Engine().Post(
          QString(), [frames](cEngine& e) { *frames = e.Link() ? e.Link()->StreamCounters().frames : 0; },
          [&, frames, form] {
            const auto drawnNow = static_cast<std::uint64_t>(form->TracesDrawn());
            f.behindMax = std::max(f.behindMax, *frames > drawnNow ? *frames - drawnNow : 0);
            ++f.behindSamples;
          });
    });
    const int drawnBefore = form->TracesDrawn();
    const double cpuBefore = windowbench::ProcessCpuSeconds();
    counting = true;
    f.lag.Start();
    behind.start();
    windowbench::Pump(seconds * 1000);
    behind.stop();
    f.lag.Stop();
    counting = false;
    f.cpu = (windowbench::ProcessCpuSeconds() - cpuBefore) / seconds * 100.0;
    f.drawn = form->TracesDrawn() - drawnBefore;
    form->BitBtn1->click();  // "Chiudi" stops the trace
    return form->result();
  };
  main->SetModalSeam(&modal);
  main->Station().Commands().Run("Oscilloscopio1Click");
  windowbench::PumpUntil([&] { return main->Engine().Pending() == 0; }, 10000);
  if (!f.ran) {
    std::fprintf(stderr, "the trace did not start\n");
    return 1;
  }
  cStreamStop how;
  main->Engine().RunAndWait([&](cEngine& e) { how = e.LastStreamStop(); });

  std::printf("oscilloscope on line 1 for %d s at the fastest chain, each trace saved to the file\n", seconds);
  std::printf("  traces drawn  %d (%.2f a second; the line carries about 4.6)\n", f.drawn,
              static_cast<double>(f.drawn) / seconds);
  std::printf("  frames the reader decoded in the whole run  %llu, records dropped unread  %llu\n",
              static_cast<unsigned long long>(how.counts.frames),
              static_cast<unsigned long long>(how.counts.droppedRecords));
  std::printf("  picture behind the line  at most %llu trace(s) over %d looks (target at most 1)\n",
              static_cast<unsigned long long>(f.behindMax), f.behindSamples);
  std::printf("  window thread busy  %.1f ms in all, %.2f ms a trace (target at most 5 ms; the tick and the\n"
              "    status band included)\n",
              busyMs, f.drawn ? busyMs / f.drawn : 0.0);
  std::printf("  window lag  p50 %.2f ms  p99 %.2f ms  max %.2f ms (target under 100 ms)\n", f.lag.At(0.5),
              f.lag.At(0.99), f.lag.Max());
  std::printf("  CPU of the whole program  %.2f %% of a core (target at most 5 %%)\n", f.cpu);
  std::printf("  trace file  %lld bytes\n",
              static_cast<long long>(QFileInfo(dir.path() + "/ondal1.osc").size()));
  main->close();
  main.reset();
  sim.Stop();
  return 0;
}
