// The supervisor while a streaming mode runs at full line speed: the main
// window offscreen against pv6sim, the line taken by a lease for the
// empty-cup check (its frames come for every cup of every line, the
// busiest stream), the chain at its fastest. Prints the CPU the whole
// program takes, the window's event-loop lag, the records the window got,
// and the time from the stop asked to the stream stopped (reader halted,
// escape sent, the line drained until quiet).
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_stream [seconds, default 60]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

#include "MainPresenter.h"
#include "WindowBench.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir dir;
  ::setenv("XDG_RUNTIME_DIR", qPrintable(dir.path()), 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  pv6sim::SimProcess sim;
  ScriptedDialogs dialogs;
  auto main = windowbench::FastestChain(sim, dialogs, dir.path().toStdString());
  if (!main) return 1;

  long records = 0;
  main->Presenter().SetServiceConsumer([&](const ServiceRecordFacts&) { ++records; });
  QObject holder;
  bool taken = false, started = false;
  main->Engine().TakeLine(ServiceKind::EmptyCups, &holder, {}, [&](bool ok) { taken = ok; });
  windowbench::PumpUntil([&] { return taken; }, 5000);
  main->Engine().StartStream(&holder, StreamKind::EmptyCups, "010",
                             [&](const cEngine::StreamStartOutcome& o) { started = o.Started(); });
  if (!windowbench::PumpUntil([&] { return started; }, 5000)) {
    std::fprintf(stderr, "the stream did not start\n");
    return 1;
  }
  windowbench::Pump(1000);  // the stream at its pace before measuring

  windowbench::LagProbe lag;
  const long recordsBefore = records;
  const double cpuBefore = windowbench::ProcessCpuSeconds();
  lag.Start();
  windowbench::Pump(seconds * 1000);
  lag.Stop();
  const double cpu = (windowbench::ProcessCpuSeconds() - cpuBefore) / seconds * 100.0;

  QElapsedTimer stopping;
  bool stopped = false;
  stopping.start();
  main->Engine().StopStream(&holder, [&](bool) { stopped = true; });
  windowbench::PumpUntil([&] { return stopped; }, 10000);
  const double stopMs = stopping.nsecsElapsed() / 1e6;
  cStreamStop how;
  main->Engine().RunAndWait([&](cEngine& e) { how = e.LastStreamStop(); });

  std::printf("empty-cup stream for %d s at the fastest chain\n", seconds);
  std::printf("  records to the window  %ld (%.1f a second; the window shows one a tick)\n", records - recordsBefore,
              static_cast<double>(records - recordsBefore) / seconds);
  std::printf("  CPU of the whole program  %.2f %% of a core (target at most 2 %%)\n", cpu);
  std::printf("  window lag  p50 %.2f ms  p99 %.2f ms  max %.2f ms (target under 100 ms)\n", lag.At(0.5), lag.At(0.99), lag.Max());
  std::printf("  stop: the reader gone %.2f ms after the stop reached the link (target 50 ms; the escape goes after it),\n"
              "        escape and the line drained until quiet %.1f ms (%zu bytes thrown away), from the window's ask %.1f ms\n",
              how.readerGone.count() / 1000.0, how.escapeAndDrain.count() / 1000.0, how.drainedBytes, stopMs);
  main->Engine().GiveBackLine(&holder);
  main->close();
  main.reset();
  sim.Stop();
  return 0;
}
