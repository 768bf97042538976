// Two stations in one process, side by side, each with its own data folder
// and its own simulated control unit: every file and every byte on the line
// stays with the station it belongs to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <sstream>

#include "RunUntil.h"
#include "FixedWidth.h"
#include "ModalSeam.h"
#include "Station.h"
#include "TempDir.h"
#include "pv6slprg.h"
#include "sim_process.h"

namespace {

// A station without a window over a simulated unit. Its unit's device is
// named, relative, inside its folder (the simulator links it there), and so
// are its settings: both must be taken from the station's own folder.
struct Machine {
  TempDir dir;
  pv6sim::SimProcess sim;
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  TListaProgrammi picker;
  std::vector<int> printed;  // numbers of the lot reports asked for
  std::unique_ptr<cStation> station;

  // Program 1 of twelve classes from `lowest` grams up, `step` apart.
  void StoreProgram(const std::string& name, int lowest, int step) {
    cProgramStore store(dir.path);
    std::string error;
    ASSERT_TRUE(store.LoadProgramList(error)) << error;
    rcProgramma p;
    p.NomeProgramma = name;
    for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(lowest + step * static_cast<int>(k));
    for (size_t k = 0; k < 12; ++k) {
      p.NomeCal[k] = "C" + std::to_string(k + 1);
      p.Uscita[k * 4] = std::to_string(k + 1);
    }
    store.current = p;
    ASSERT_TRUE(store.WriteProgram(1, error)) << error;
  }
  void Start() {
    ASSERT_TRUE(sim.Start({"--no-pace", "--step-ms", "50", "--link", dir / "centralina"}));
    Options options;
    options.workdir = dir.path;
    options.ini = "pv6.ini";
    options.com[1] = "centralina";
    cStation::RunParts parts;
    parts.modal = &modal;
    parts.picker = [this]() -> TListaProgrammi& { return picker; };
    parts.window.PrintLotReport = [this](const rcBolla&, int number, const std::string&) {
      printed.push_back(number);
    };
    station = std::make_unique<cStation>(options, dialogs, std::move(parts));
    station->Open("pv6", "PV6 Calibratrice", [this](const std::string& text) { dialogs.Error(text); });
    station->Resume([this](const std::string& text) { dialogs.Error(text); });
  }
  std::array<std::string, 12> UnitTotals() {
    std::istringstream in(sim.Control("totals").substr(3));
    std::array<std::string, 12> totals;
    for (auto& t : totals) in >> t;
    return totals;
  }
  long UnitSum() {
    long sum = 0;
    for (const auto& t : UnitTotals()) sum += std::stol(t);
    return sum;
  }
  int Pending() { return station->Engine().Pending(); }
};

// The program download of program 1 as its F frame goes on the line.
std::string WeightsFrame(int lowest, int step) {
  std::string frame = "F01";
  for (int k = 0; k < 13; ++k) frame += ZeroFill(lowest + step * k, 3);
  return frame + "\r";
}

struct TwoStations : ::testing::Test {
  Machine a, b;
  const std::filesystem::path startedIn = std::filesystem::current_path();

  void TearDown() override {
    for (Machine* m : {&a, &b}) {
      if (m->station) m->station->Shutdown();
      m->station.reset();
      m->sim.Stop();
    }
  }
  bool RunUntil(const std::function<bool()>& done, int timeoutMs) { return RunEventsUntil(done, timeoutMs); }
};

}  // namespace

TEST_F(TwoStations, EachGradesAndEndsItsLotIntoItsOwnFolderOverItsOwnLine) {
  a.StoreProgram("MELE", 100, 20);
  b.StoreProgram("PERE", 150, 10);
  a.Start();
  b.Start();
  EXPECT_EQ(a.station->Folder(), a.dir.path);
  EXPECT_EQ(b.station->Folder(), b.dir.path);

  // Both units answer and take their program.
  for (Machine* m : {&a, &b}) {
    ASSERT_TRUE(
        RunUntil([&] { return m->station->State().UnitReady && m->station->State().UnitState >= 1; }, 15000))
        << m->dir.Read("pv6.log");
    m->station->Engine().Post("Programma", [](cEngine& e) { e.LoadProgram(1); });
  }
  for (Machine* m : {&a, &b})
    ASSERT_TRUE(
        RunUntil([&] { return m->station->State().CurrentProgram == 1 && m->Pending() == 0; }, 20000));
  // The lot data typed at each station.
  a.station->Run().Data() = LotData{"A0001", "R11", "ROSSI MARIO", "LOTTO DI A"};
  b.station->Run().Data() = LotData{"B0002", "V22", "VERDI LUCA", "LOTTO DI B"};

  // Each unit grades until its totals grow, then its chain stops.
  for (Machine* m : {&a, &b}) {
    ASSERT_TRUE(RunUntil([&] { return m->UnitSum() > 0; }, 20000));
    EXPECT_EQ(m->sim.Control("rate 0").substr(0, 2), "OK");
  }
  // Totals read at each station are its own unit's.
  std::array<std::array<std::string, 12>, 2> counted;
  for (Machine* m : {&a, &b}) {
    const size_t i = m == &a ? 0 : 1;
    // A cup already on its way may still land: read until two readings agree.
    ASSERT_TRUE(RunUntil(
        [&] {
          const auto first = m->UnitTotals();
          m->station->Commands().Run("Totali1Click");
          if (!RunUntil([&] { return m->Pending() == 0; }, 10000)) return false;
          counted[i] = m->UnitTotals();
          return first == counted[i];
        },
        20000));
    for (size_t k = 0; k < 12; ++k)
      EXPECT_EQ(std::to_string(m->station->State().Totals.classTotals[k]), counted[i][k])
          << i << " class " << k;
  }

  // "&Fine Lavorazione" at each station, through its command table.
  for (Machine* m : {&a, &b}) {
    m->station->Commands().Run("Partita1Click");
    ASSERT_TRUE(RunUntil([&] { return m->Pending() == 0 && !m->printed.empty(); }, 20000))
        << m->dir.Read("pv6.log");
  }

  // Each folder holds one lot, its own: its grower and its unit's totals.
  for (Machine* m : {&a, &b}) {
    const size_t i = m == &a ? 0 : 1;
    SCOPED_TRACE(i == 0 ? "station a" : "station b");
    const std::string record = m->dir.Read("bolle.dat");
    ASSERT_EQ(record.size(), kLotRecordSize);
    EXPECT_EQ(record.substr(23, 6), i == 0 ? "A0001 " : "B0002 ");
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(record.substr(83 + 8 * k, 8), FixRight(counted[i][k], 8)) << k;
    EXPECT_EQ(m->printed, std::vector<int>{1});
    // Its log tells its own start and nothing of the other station's lot.
    const std::string log = m->dir.Read("pv6.log");
    EXPECT_NE(log.find("start PV6"), std::string::npos);
    EXPECT_EQ(log.find(i == 0 ? "B0002" : "A0001"), std::string::npos);
    // Its lot in progress, when one was written, is in its own folder and
    // names no lot of the other.
    if (m->dir.Exists("pv6.tmp")) {
      EXPECT_EQ(m->dir.Read("pv6.tmp").find(i == 0 ? "VERDI" : "ROSSI"), std::string::npos);
    }
    EXPECT_TRUE(m->dialogs.Texts(ScriptedDialogs::Kind::Error).empty()) << m->dialogs.Entries()[0].text;
  }

  // Each link wrote to its own device only: its unit got its own program,
  // never the other station's.
  const std::string toA = a.sim.Received(), toB = b.sim.Received();
  EXPECT_NE(toA.find(WeightsFrame(100, 20)), std::string::npos);
  EXPECT_EQ(toA.find(WeightsFrame(150, 10)), std::string::npos);
  EXPECT_NE(toB.find(WeightsFrame(150, 10)), std::string::npos);
  EXPECT_EQ(toB.find(WeightsFrame(100, 20)), std::string::npos);

  // Neither station moved the process out of the directory it runs in.
  EXPECT_EQ(std::filesystem::current_path(), startedIn);
}
