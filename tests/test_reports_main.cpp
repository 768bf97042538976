// The reports from the whole supervisor against the simulated control
// unit, with --print-to-pdf: the sampling report, the end of a lot with
// its registration number, the reprint of the archived lot and the CSV
// export, each read back from its file.
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <future>
#include <sstream>

#include "MainSimFixture.h"
#include "ReportCommands.h"
#include "WorkAside.h"
#include "pv6mf.h"
#include "pv6slprg.h"

namespace {

std::string PdfText(const std::string& path) {
  std::string out;
  std::FILE* pipe = ::popen(("pdftotext -layout '" + path + "' - 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

// The words of each line, one blank between them.
std::string Words(const std::string& line) {
  std::istringstream in(line);
  std::string word, joined;
  while (in >> word) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!Words(line).empty()) lines.push_back(Words(line));
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct ReportsAgainstSim : MainAgainstSim {
  void StartPrintingTo(const std::string& pdfDir) {
    ASSERT_TRUE(sim.Start({"--no-pace", "--step-ms", "50"}));
    Options options;
    options.ini = dir / "pv6.ini";
    options.workdir = dir.path;
    options.com[1] = sim.PtyPath();
    options.printToPdf = pdfDir;
    main = std::make_unique<TMain>(options, dialogs);
    main->show();
    ASSERT_TRUE(main->StartupDone());
    ASSERT_TRUE(StartupBoxes());
  }
  // The files of a folder whose names start with prefix.
  QStringList Files(const std::string& folder, const QString& prefix) {
    return QDir(QString::fromStdString(dir / folder)).entryList({prefix + "*"}, QDir::Files, QDir::Name);
  }
};

}  // namespace

TEST_F(ReportsAgainstSim, SamplingEndOfLotReprintAndExportGoToThePdfFolder) {
  {
    cProgramStore store(dir.path);
    std::string error;
    ASSERT_TRUE(store.LoadProgramList(error)) << error;
    for (size_t k = 0; k < 13; ++k) store.current.LimiteCal[k] = std::to_string(100 + 20 * k);
    store.current.NomeProgramma = "MELE";
    for (size_t k = 0; k < 12; ++k) store.current.NomeCal[k] = "C" + std::to_string(k + 1);
    ASSERT_TRUE(store.WriteProgram(1, error)) << error;
  }
  std::filesystem::create_directory(dir / "pdf");
  StartPrintingTo(dir / "pdf");
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitReady && main->State().UnitState >= 1; }, 10000));
  main->LoadProgram(1);
  ASSERT_TRUE(RunUntil([&] { return main->State().CurrentProgram == 1; }, 15000));
  ASSERT_TRUE(RunUntil([&] { return main->State().Totals.worked > 0; }, 15000));
  Reply("rate 0");  // the chain stops: the totals stay put
  main->Totali1Click();
  ASSERT_TRUE(Settle());
  main->RunControl()->Data() = LotData{"B0042", "R12", "ROSSI MARIO", "PRIMA RACCOLTA"};

  // Sampling: the totals read now, "---", nothing archived; the status bar
  // shows again what it showed before the report.
  const QString panel2 = main->PanelText(2);
  main->Menu()->Action("Stampa3")->trigger();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(main->PanelText(2), panel2);
  const QStringList sampling = Files("pdf", "campionatura-1-");
  ASSERT_EQ(sampling.size(), 1);
  const auto sampled = Lines(PdfText(dir / ("pdf/" + sampling[0].toStdString())));
  EXPECT_TRUE(Has(sampled, "-> CAMPIONATURA <-"));
  EXPECT_TRUE(Has(sampled, "Registrazione n. : ---"));
  EXPECT_TRUE(Has(sampled, "* DATI di LAVORAZIONE * Bolla Ritiro n. : B0042"));
  EXPECT_TRUE(Has(sampled, "PROGRAMMA N. : 1 - MELE"));
  const std::string worked = Words(main->Frame()->Lavorato->text().toStdString());
  EXPECT_TRUE(Has(sampled, "Lavorato : " + worked + " gr 100,00 %")) << worked;
  EXPECT_EQ(dir.Read("bolle.dat").size(), 0u);

  // End of lot: archived as lot 1, its report carries that number.
  main->Menu()->Action("Partita1")->trigger();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(main->LotReports().size(), 1u);
  const QStringList ended = Files("pdf", "bolla-1-");
  ASSERT_EQ(ended.size(), 1);
  const auto lot = Lines(PdfText(dir / ("pdf/" + ended[0].toStdString())));
  EXPECT_TRUE(Has(lot, "-> LAVORAZIONE <-"));
  EXPECT_TRUE(Has(lot, "Registrazione n. : 1"));
  EXPECT_TRUE(Has(lot, "Descrizione : ROSSI MARIO"));
  long sum = 0;
  for (const auto& t : main->LotReports()[0].lot.TotC) sum += std::stol(t);
  EXPECT_TRUE(Has(lot, "Lavorato : " + std::to_string(sum) + " gr 100,00 %")) << sum;
  // Every report also left its copy in reports/.
  EXPECT_EQ(Files("reports", "").size(), 2);

  // Reprint from "&Bolle": the same lot from the archive, no costs.
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    auto* list = static_cast<TListaProgrammi*>(d);
    EXPECT_EQ(list->Caption(), " Stampa Bolla ");
    list->ListaBoxClick(0);
    return list->result();
  });
  main->Menu()->Action("Stampa5")->trigger();
  EXPECT_EQ(modal.Shown(), 1);
  ASSERT_EQ(Files("pdf", "bolla-1-").size(), 2);

  // The archive exported: one row, the path told.
  main->Menu()->Action("EsportaCSV1")->trigger();
  const QStringList csv = Files("pdf", "bolle-");
  ASSERT_EQ(csv.size(), 1);
  const std::string text = dir.Read("pdf/" + csv[0].toStdString());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  const auto infos = dialogs.Texts(ScriptedDialogs::Kind::Information);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back().rfind("Archivio bolle esportato in ", 0), 0u);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());

  // File work aside: its busy text in the status bar while the window goes
  // on (the work waits for the window's timer to read it), gone after.
  std::promise<QString> windowRan;
  std::future<QString> shown = windowRan.get_future();
  QTimer::singleShot(0, main.get(), [&] { windowRan.set_value(main->BusyText()); });
  workaside::Run(cReportCommands::kExportingBusy, [&] { shown.wait_for(std::chrono::seconds(60)); });
  ASSERT_EQ(shown.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the window was held";
  EXPECT_EQ(shown.get(), QString(cReportCommands::kExportingBusy) + " ...");
  EXPECT_TRUE(main->BusyText().isEmpty());
}

// --print-to-pdf takes a folder, named from where the program was started
// (not from --workdir).
TEST(PrintToPdfOption, TakesAFolderMadeAbsolute) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string folder;  // empty: the option is not given
  };
  const std::string here = std::filesystem::current_path().string();
  const Case cases[] = {
      {{"--print-to-pdf", "/tmp/out"}, true, "/tmp/out"},
      {{"--print-to-pdf=/tmp/out"}, true, "/tmp/out"},
      {{"--print-to-pdf", "pdf", "--workdir", "/tmp"}, true, here + "/pdf"},
      {{"--print-to-pdf"}, false, ""},
      {{"--print-to-pdf="}, false, ""},
      {{}, true, ""},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    EXPECT_EQ(ParseOptions(c.args, options, error), c.ok) << error;
    if (c.ok) EXPECT_EQ(options.printToPdf, c.folder);
    else EXPECT_EQ(error, "--print-to-pdf needs a value");
  }
}

// The data folder is absolute whatever --workdir says; files named on the
// command line (--ini, --com) are read from it when relative, and a COM
// port that --com does not name is on its default device.
TEST(DataFolderOption, AbsoluteAndTheFilesOfTheCommandLineReadFromIt) {
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::vector<std::string> args;
    std::string folder, ini, com1, com2;
  };
  const Case cases[] = {
      {{}, here, "", here + "/centralina", "/dev/ttyS1"},
      {{"--workdir", "/srv/pv6/", "--ini", "conf/pv6.ini", "--com", "1=centralina"}, "/srv/pv6",
       "/srv/pv6/conf/pv6.ini", "/srv/pv6/centralina", "/dev/ttyS1"},
      {{"--workdir", "linea2", "--ini", "/etc/pv6.ini", "--com", "2=/dev/ttyUSB0"}, here + "/linea2", "/etc/pv6.ini",
       "/dev/ttyS0", "/dev/ttyUSB0"},
      {{"--workdir", "a/../b", "--com", "1=../unita"}, here + "/b", "", here + "/unita", "/dev/ttyS1"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(c.args, options, error)) << error;
    if (c.args.empty()) options.com[1] = "centralina";
    const std::string folder = DataFolder(options);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(InDataFolder(folder, options.ini), c.ini);
    EXPECT_EQ(ComDevice(options, folder, 1), c.com1);
    EXPECT_EQ(ComDevice(options, folder, 2), c.com2);
  }
}
