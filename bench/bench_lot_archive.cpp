// The lot archive at 100 000 lots (19.5 MB): the lot list and the lot
// picker showing it, beside reading the file whole; deleting lot 1, beside
// a plain copy of the file; the memory the picker keeps once closed. Then
// the archive at 1 000 000 lots (195 MB): the longest the window goes
// without serving its events (a 5 ms timer beside the work) while the
// archive is listed for a picker, a lot is deleted and the archive is
// exported to CSV, each by the window's command (the work on a worker) and,
// as it was done before, on the window's thread.
//
//   build/bench/bench_lot_archive [runs] [folder] [lots of the second part, default 1000000]
//
// Builds the archive in a fresh folder (under the system's temporary
// folder unless one is given), times each step a few times with the file in
// the page cache and prints the medians, the ratios and their targets:
// list and picker within 0.3 s and within 3x reading the file; the delete
// within 3x a plain copy. The delete writes its work copy to disk (fsync)
// before the rename; the copy is timed both ways, plain and with fsync.
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>
#include <fstream>
#include <malloc.h>

#include "AtomicFile.h"
#include "LotCommands.h"
#include "LotCsv.h"
#include "Modify.h"
#include "ReportCommands.h"
#include "ReportOutput.h"
#include "pv6arc.h"
#include "pv6nb.h"
#include "pv6slprg.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs step `runs` times, each after prepare (not timed); the median in ms.
double Time(int runs, const std::function<void()>& step, const std::function<void()>& prepare = [] {}) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto t0 = Clock::now();
    step();
    ms.push_back(Ms(t0));
  }
  return Median(ms);
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

bool WriteBytes(const std::string& path, const std::string& bytes, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (!WriteAll(fd, bytes.data(), bytes.size())) {
    ::close(fd);
    return false;
  }
  const bool synced = !sync || ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// Counts the paints of a widget.
class PaintWatch : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

std::string Lot(int n) {
  rcBolla lot;
  lot.NProgramma = std::to_string(n % 99 + 1);
  lot.DataBolla = "13-12-26";
  lot.TimeBolla = "04:05";
  lot.TotalePart = std::to_string(1000 + n % 9000);
  lot.Numero = std::to_string(n % 1000000);
  lot.CodProd = std::to_string(n % 10000);
  lot.NomeProd = "Produttore " + std::to_string(n);
  lot.Note = "consegna";
  for (size_t k = 0; k < 12; ++k) lot.TotC[k] = std::to_string((n * 7 + static_cast<int>(k) * 13) % 100000);
  lot.Pesato = "1.5";
  lot.NonPesato = "200";
  return cLotArchive::BuildRecord(lot);
}

// Bytes of the heap in use, in MB.
double HeapMb() { return static_cast<double>(mallinfo2().uordblks) / 1e6; }

// Runs step on the window's thread with a 5 ms timer beside it: the
// longest the window went without serving the timer, in ms, the step's own
// end included.
double LongestHold(const std::function<void()>& step) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  double longest = 0;
  int fired = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (fired++ > 0) longest = std::max(longest, static_cast<double>(now - last) / 1e6);
    last = now;
  });
  probe.start();
  while (fired < 2) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  fired = 1;
  last = clock.nsecsElapsed();
  step();
  longest = std::max(longest, static_cast<double>(clock.nsecsElapsed() - last) / 1e6);
  probe.stop();
  return longest;
}

// The window's holds at `lots` lots: the commands as they run now beside
// the same work done on the window's thread, as before.
void WindowHolds(const std::string& folder, int lots, int runs) {
  const std::string dir = folder + "/big";
  std::filesystem::create_directory(dir);
  const std::string path = dir + "/bolle.dat", master = dir + "/master.dat";
  {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(lots) * kLotRecordSize);
    for (int n = 1; n <= lots; ++n) bytes += Lot(n);
    if (!WriteBytes(master, bytes, true)) Fail("cannot write " + master);
  }
  auto restore = [&] {
    std::error_code ec;
    std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) Fail("restore: " + ec.message());
  };
  restore();

  cLotArchive archive(dir);
  cProgramStore programs(dir);
  TListaProgrammi picker;
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  TModifica modifica;
  TNewBolla form(modifica, modal, dialogs);
  cLotCommands lotCommands(archive, programs, picker, form, dialogs, modal, [] { return true; });
  cConfiguration config(dir + "/pv6.ini", dir + "/q52.cfg");
  cReportOutput output(dialogs, modal, QString::fromStdString(dir), QString::fromStdString(dir + "/reports"));
  auto pickerOf = [&]() -> TListaProgrammi& { return picker; };
  cReportCommands reportCommands(config, programs, dialogs, modal, pickerOf, output, {}, archive);
  std::string error;
  auto failOnError = [&](const char* what) {
    const auto errors = dialogs.Texts(ScriptedDialogs::Kind::Error);
    if (!errors.empty()) Fail(std::string(what) + ": " + errors[0]);
  };
  auto removeCsv = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".csv") std::filesystem::remove(entry.path());
  };
  auto median = [&](const std::function<double()>& one, const std::function<void()>& prepare) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      prepare();
      ms.push_back(one());
    }
    return Median(ms);
  };
  auto close = [](QDialog* d) {
    static_cast<TListaProgrammi*>(d)->AnnullaClick();
    return d->result();
  };
  auto chooseFirst = [](QDialog* d) {
    static_cast<TListaProgrammi*>(d)->ListaBoxClick(0);
    return d->result();
  };
  const auto none = [] {};

  // Listing for a picker: "Modifica" up to its picker, which is closed.
  auto listCommand = [&] {
    modal.Push(close);
    return LongestHold([&] { lotCommands.Modifica2Click(); });
  };
  auto listHere = [&] {
    return LongestHold([&] {
      if (!archive.LoadLotList(error)) Fail("lot list: " + error);
      picker.SetLines(archive.List());
    });
  };
  const double listAside = median(listCommand, none);
  if (archive.Count() != lots) Fail("the list does not hold every lot");
  const double listBefore = median(listHere, none);

  // Deleting lot 1: "Cancella", the first row chosen, confirmed.
  auto deleteCommand = [&] {
    modal.Push(chooseFirst);
    return LongestHold([&] { lotCommands.Cancella2Click(); });
  };
  auto deleteHere = [&] {
    return LongestHold([&] {
      if (!archive.LoadLotList(error) || !archive.DeleteLot(1, error)) Fail("delete: " + error);
    });
  };
  const double deleteAside = median(deleteCommand, restore);
  failOnError("delete");
  const double deleteBefore = median(deleteHere, restore);
  restore();

  // The CSV export.
  auto csvCommand = [&] { return LongestHold([&] { reportCommands.EsportaCSV1Click(); }); };
  auto csvHere = [&] {
    return LongestHold([&] {
      int rows = 0;
      const std::string csv = dir + "/here.csv";
      std::ofstream(csv).close();
      if (!lotcsv::Export(path, csv, rows, error)) Fail("export: " + error);
    });
  };
  const double csvAside = median(csvCommand, removeCsv);
  failOnError("export");
  const double csvBefore = median(csvHere, removeCsv);

  std::printf("the window's longest hold at %d lots (%d runs each, medians; a 5 ms timer beside the work)\n", lots,
              runs);
  std::printf("  %-34s %10s %22s\n", "", "command", "on the window thread");
  std::printf("  %-34s %7.1f ms %19.1f ms\n", "list for a picker (Modifica)", listAside, listBefore);
  std::printf("  %-34s %7.1f ms %19.1f ms\n", "delete lot 1 (Cancella)", deleteAside, deleteBefore);
  std::printf("  %-34s %7.1f ms %19.1f ms\n", "CSV export (Esporta CSV)", csvAside, csvBefore);
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
  std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  const int bigLots = argc > 3 ? std::max(1000, std::atoi(argv[3])) : 1000000;
  folder += "/pv6benchXXXXXX";
  if (!::mkdtemp(folder.data())) Fail("cannot make a folder in " + folder);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  constexpr int kLots = 100000;
  std::string bytes;
  bytes.reserve(kLots * kLotRecordSize);
  for (int n = 1; n <= kLots; ++n) bytes += Lot(n);
  const std::string path = folder + "/bolle.dat", master = folder + "/master.dat", copy = folder + "/copy.dat";
  if (!WriteBytes(master, bytes, true) || !WriteBytes(path, bytes, true)) Fail("cannot write " + path);
  std::printf("lot archive: %d lots, %zu bytes, %d runs each, medians (file in the page cache)\n", kLots,
              bytes.size(), runs);

  cLotArchive archive(folder);
  std::string error;

  // (a) the file read whole.
  std::string whole;
  const double readMs = Time(runs, [&] {
    if (ReadFile(path, whole) != ReadOutcome::Read || whole.size() != bytes.size()) Fail("cannot read " + path);
  });

  // (b) the lot list.
  const double listMs = Time(runs, [&] {
    if (!archive.LoadLotList(error) || archive.Count() != kLots) Fail("lot list: " + error);
  });

  // (c) the picker filled with the list and shown, until its list is painted.
  // The picker is made once, as the program makes it at first use; the
  // first showing, with the making, is printed apart.
  PaintWatch watch;
  TListaProgrammi* picker = nullptr;
  auto show = [&] {
    if (!picker) {
      picker = new TListaProgrammi;
      picker->ListaBox->viewport()->installEventFilter(&watch);
    }
    watch.paints = 0;
    picker->SetLines(archive.List());
    picker->show();
    while (watch.paints == 0) QApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  auto hide = [&] {
    if (picker) picker->hide();
    QApplication::processEvents();
  };
  const double firstPickerMs = Time(1, show, hide);
  const double pickerMs = Time(runs, show, hide);
  if (picker->ListaBox->count() != kLots) Fail("the picker does not list every lot");
  const QString lastRow = picker->ListaBox->RowText(kLots - 1);
  hide();
  // What stays on the heap once the picker is closed: the list loaded, the
  // picker shown and closed, beside the heap before the list; and the same
  // with what the pickers kept before, a string per line cached beside the
  // list and the picker's own copy of them.
  archive = cLotArchive(folder);
  const double heapBefore = HeapMb();
  if (!archive.LoadLotList(error)) Fail("lot list: " + error);
  show();
  hide();
  const double keptNow = HeapMb() - heapBefore;
  double keptBefore = 0;
  {
    const std::vector<std::string> cached = archive.Lines();
    const auto pickerCopy = std::make_shared<const cTextLines>(cached);
    keptBefore = HeapMb() - heapBefore;
  }
  // The same through the lines as strings: the list loaded, one string per
  // line made, copied into the picker, shown.
  const double throughStringsMs = Time(runs, [&] {
    if (!archive.LoadLotList(error)) Fail("lot list: " + error);
    watch.paints = 0;
    picker->SetLines(archive.Lines());
    picker->show();
    while (watch.paints == 0) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }, hide);

  // (d) a plain copy of the file, and one written to disk as the delete writes.
  const double copyMs = Time(runs, [&] {
    std::error_code ec;
    if (!std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec))
      Fail("copy: " + ec.message());
  });
  const double syncedCopyMs = Time(runs, [&] {
    std::string read;
    if (ReadFile(path, read) != ReadOutcome::Read || !WriteBytes(copy, read, true)) Fail("synced copy failed");
  });

  // (e) deleting lot 1, each time from the whole archive.
  auto restore = [&] {
    std::error_code ec;
    std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) Fail("restore: " + ec.message());
  };
  const double deleteMs = Time(runs, [&] { if (!archive.DeleteLot(1, error)) Fail("delete: " + error); }, restore);
  std::string after;
  if (ReadFile(path, after) != ReadOutcome::Read || after != bytes.substr(kLotRecordSize))
    Fail("the delete did not leave lots 2 to 100000");

  std::printf("  (a) read the file whole         %8.2f ms\n", readMs);
  std::printf("  (b) Load lot list               %8.2f ms\n", listMs);
  std::printf("  (c) picker filled and painted   %8.2f ms   (first time, making the window: %.2f ms)\n", pickerMs,
              firstPickerMs);
  std::printf("  (d) plain copy of the file      %8.2f ms   (read, write and fsync: %.2f ms)\n", copyMs,
              syncedCopyMs);
  std::printf("  (e) DeleteLot(1)                %8.2f ms\n", deleteMs);
  std::printf("  (b+c) through SetLines(Lines()) %8.2f ms   (strings made and copied: %.2f x reading the file; "
              "as the pickers were filled before)\n",
              throughStringsMs, throughStringsMs / readMs);
  std::printf("  heap kept once the picker closed %7.1f MB   (with the string copies kept as before: %.1f MB)\n",
              keptNow, keptBefore);
  std::printf("  last row: %s\n", lastRow.toStdString().c_str());
  std::printf("ratios and targets\n");
  std::printf("  b+c              %8.2f ms   target at most 300 ms   %s\n", listMs + pickerMs,
              listMs + pickerMs <= 300 ? "met" : "NOT MET");
  std::printf("  b/a              %8.2f      target at most 3        %s\n", listMs / readMs,
              listMs / readMs <= 3 ? "met" : "NOT MET");
  std::printf("  (b+c)/a          %8.2f      target at most 3        %s\n", (listMs + pickerMs) / readMs,
              (listMs + pickerMs) / readMs <= 3 ? "met" : "NOT MET");
  std::printf("  e/d              %8.2f      target at most 3        %s\n", deleteMs / copyMs,
              deleteMs / copyMs <= 3 ? "met" : "NOT MET");
  std::printf("  e/d (synced copy)%8.2f\n", deleteMs / syncedCopyMs);

  delete picker;
  WindowHolds(folder, bigLots, std::max(3, runs / 2));
  std::filesystem::remove_all(folder);
  return 0;
}
