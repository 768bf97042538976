// The remote server of the whole supervisor, offscreen against the simulated
// control unit, with real TCP clients on a free port: the protocol's
// answers byte for byte, the login of each connection, lines split or
// joined by TCP, refused values that store nothing, the configuration that
// reaches the unit, the tests that hold the line and give it back however
// their connection ends, and the trace lines for the connection that asked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <sys/stat.h>
#include <QTcpServer>
#include <QTcpSocket>

#include "MainSimFixture.h"
#include "RemoteProtocol.h"
#include "RemoteServer.h"
#include "Version.h"

namespace {

const std::string kLoginLine = std::string(remote::kLogin) + "\r\n";

// The lines of a text ended by CR LF (a last piece without it is left out).
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  return lines;
}

bool IsClosing(const std::string& line) {
  return line == "OK" || line == "Unknown command.." || line == "accesso da remoto autorizzato" ||
         line == "accesso da remoto non autorizzato";
}

// A client as the technician's program is: it sends bytes and reads what
// comes, on the window's thread of the test (the server has its own).
class Client {
 public:
  explicit Client(int port) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { got_ += socket_.readAll().toStdString(); });
    socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    connected_ = RunEventsUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; }, 10000);
  }
  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) {
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_.flush();
  }
  // What came up to and with the n-th closing line from now (a reply
  // block, or the answer to a login line); the rest stays for later.
  std::string Reply(int closings = 1, int timeoutMs = 30000) {
    size_t end = std::string::npos;
    RunEventsUntil([&] { return (end = EndOf(closings)) != std::string::npos; }, timeoutMs);
    if (end == std::string::npos) return "(no reply) " + got_;
    std::string out = got_.substr(0, end);
    got_.erase(0, end);
    return out;
  }
  std::string Exchange(const std::string& line) {
    Send(line);
    return Reply();
  }
  bool WaitFor(const std::string& text, int timeoutMs = 20000) {
    return RunEventsUntil([&] { return got_.find(text) != std::string::npos; }, timeoutMs);
  }
  bool WaitClosed(int timeoutMs = 20000) {
    return RunEventsUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
  }
  std::string& Got() { return got_; }
  QTcpSocket& Socket() { return socket_; }

 private:
  size_t EndOf(int closings) const {
    size_t from = 0;
    int seen = 0;
    for (size_t at = got_.find("\r\n"); at != std::string::npos; at = got_.find("\r\n", from)) {
      const std::string line = got_.substr(from, at - from);
      from = at + 2;
      if (IsClosing(line) && ++seen == closings) return from;
    }
    return std::string::npos;
  }
  QTcpSocket socket_;
  std::string got_;
  bool connected_ = false;
};

// The machine of the documented configuration example in the settings:
// tare delay 5, encoder right; the machine file left at its defaults.
const char* kIni = "[custom]\nserver-on=si\n[encoder]\ndelay tara=5\nrotation direction=rigth\n";

struct RemoteAgainstSim : MainAgainstSim {
  int remotePort = 0;

  // The supervisor with its server on a free port, the unit simulated.
  void StartRemote(std::vector<std::string> simArgs = {"--no-pace", "--step-ms", "600000"},
                   const std::string& ini = kIni, const std::function<void()>& beforeMain = {}) {
    dir.Write("pv6.ini", ini);
    ASSERT_TRUE(sim.Start(simArgs));
    if (beforeMain) beforeMain();
    Options options;
    options.ini = dir / "pv6.ini";
    options.workdir = dir.path;
    options.com[1] = sim.PtyPath();
    options.remotePort = remotePort;
    main = std::make_unique<TMain>(options, dialogs);
    main->show();
    ASSERT_TRUE(StartupBoxes());
  }
  bool Listening() {
    return RunUntil([&] { return main->Remote()->Listening(); }, 10000);
  }
  int Port() { return main->Remote()->Port(); }
  std::unique_ptr<Client> LoggedIn() {
    auto c = std::make_unique<Client>(Port());
    EXPECT_TRUE(c->Connected());
    EXPECT_EQ(c->Exchange(kLoginLine), remote::kAuthorised);
    return c;
  }
  bool UnitReady() {
    return RunUntil([&] { return main->State().UnitOn && main->State().UnitReady; }, 15000) && Settle();
  }
  std::vector<std::string> Errors() const { return dialogs.Texts(ScriptedDialogs::Kind::Error); }
  std::string MemoLast() {
    const QStringList lines = main->Memo()->toPlainText().split('\n');
    return lines.isEmpty() ? std::string() : lines.back().toStdString();
  }
};

}  // namespace

TEST_F(RemoteAgainstSim, TheProtocolsEdgeCasesByteForByte) {
  StartRemote();
  ASSERT_TRUE(Listening());
  Client c(Port());
  ASSERT_TRUE(c.Connected());
  EXPECT_EQ(c.Exchange("exit\r\n"), "accesso da remoto non autorizzato\r\n");
  EXPECT_EQ(c.Exchange("\n"), "accesso da remoto non autorizzato\r\n");
  EXPECT_FALSE(main->Memo()->isVisible());
  EXPECT_EQ(c.Exchange(kLoginLine), "accesso da remoto autorizzato\r\n");
  EXPECT_TRUE(RunUntil([&] { return main->Memo()->isVisible(); }, 5000));
  EXPECT_EQ(MemoLast(), "Login from Remote");

  const std::string example =
      "4"
      "15"
      "  5"
      "100"
      " 0"
      "1"
      "2"
      "1"
      "0"
      "10"
      "20202020"
      "60606060" +
      Repeat(" 2", 16) + "1";
  struct Case {
    std::string sent, reply;
  };
  const Case cases[] = {
      {"exit \r\n", "Unknown command..\r\n"},
      {"req_cfg x\r\n", "Unknown command..\r\n"},
      {"\n", "Unknown command..\r\n"},
      {"status\n", "Unknown command..\r\n"},
      {"stop\r\n", "STOP TEST CELLE\r\nOK\r\n"},
      {"req_cfg\r\n", "REQ CFG\r\nCFG=" + example + "\r\nOK\r\n"},
      {"set_kappa 2=950\r\n", "SET KAPPA\r\nOK\r\n"},
      {"set_kappa 3=  12\r\n", "SET KAPPA\r\nOK\r\n"},
      {"set_kappa 7=1234\r\n", "SET KAPPA\r\nOK\r\n"},
      {"set_kappa 2=-50\r\n", "Unknown command..\r\n"},
      {"set_kappa 2\r\n", "Unknown command..\r\n"},
      {"req_kappa\r\n", "REQ KAPPA\r\n1000  950   12 1000 \r\nOK\r\n"},
      {"test_osc \r\n", "Unknown command..\r\n"},
      {"print ciao a tutti\r\n", "OK\r\n"},
      {"rundir\r\n", QCoreApplication::applicationFilePath().toStdString() + "\r\nOK\r\n"},
  };
  for (const Case& k : cases) EXPECT_EQ(c.Exchange(k.sent), k.reply) << k.sent;
  EXPECT_EQ(MemoLast(), "ciao a tutti");
  // The factors were saved; the digit 7 stored nothing.
  cConfiguration saved(dir / "pv6.ini", dir / "q52.cfg");
  saved.LoadConfiguration();
  EXPECT_EQ(saved.machine.Kappa, (std::array<int, 4>{1000, 950, 12, 1000}));

  // "status" and what follows it: the status bar's panels as they are.
  const std::string status = c.Exchange("status...\r\n");
  EXPECT_EQ(status, "program/" + main->PanelText(0).toStdString() + "\r\nSpeed/" +
                        main->PanelText(1).toStdString() + "\r\nStato/" + main->PanelText(3).toStdString() +
                        "\r\nOK\r\n");
  ASSERT_TRUE(UnitReady());
  EXPECT_EQ(c.Exchange("release\r\n"), main->windowTitle().toStdString() + "\r\nSW:" + PV6_FILE_VERSION +
                                           "\r\nFW:" + main->State().BoardName + "\r\nOK\r\n");
  EXPECT_NE(main->State().BoardName, "-----");

  EXPECT_EQ(c.Exchange("exit\r\n"), "OK\r\n");
  EXPECT_EQ(c.Exchange("status\r\n"), "accesso da remoto non autorizzato\r\n");
  EXPECT_TRUE(RunUntil([&] { return !main->Memo()->isVisible(); }, 5000));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RemoteAgainstSim, LoginIsPerConnection) {
  StartRemote();
  ASSERT_TRUE(Listening());
  auto first = LoggedIn();
  Client second(Port());
  ASSERT_TRUE(second.Connected());
  const std::string config = dir.Read("q52.cfg");
  // The second client never logged in: it may do nothing, and the first
  // stays logged in.
  EXPECT_EQ(second.Exchange("reset\r\n"), remote::kRefused);
  EXPECT_EQ(second.Exchange("set_kappa 1=0500\r\n"), remote::kRefused);
  EXPECT_EQ(second.Exchange("set_cfg=415  5100 01210102020202060606060 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\r\n"),
            remote::kRefused);
  EXPECT_EQ(first->Exchange("req_kappa\r\n"), "REQ KAPPA\r\n1000 1000 1000 1000 \r\nOK\r\n");
  EXPECT_EQ(dir.Read("q52.cfg"), config);
  EXPECT_EQ(LogCount("Reset centralina da remoto"), 0);
  // A third connection does not end the first one's login either.
  Client third(Port());
  ASSERT_TRUE(third.Connected());
  EXPECT_EQ(first->Exchange("stop\r\n"), "STOP TEST CELLE\r\nOK\r\n");
}

TEST_F(RemoteAgainstSim, LinesAreBufferedAcrossReceivesAndAllHandledInOrder) {
  StartRemote();
  ASSERT_TRUE(Listening());
  auto c = LoggedIn();
  // "print reset" split after "print ": one line, a print; nothing reset.
  c->Send("print ");
  ASSERT_TRUE(c->Socket().waitForBytesWritten(5000) || c->Socket().bytesToWrite() == 0);
  auto other = LoggedIn();  // a round trip of the server meanwhile
  c->Send("reset\r\n");
  EXPECT_EQ(c->Reply(), "OK\r\n");
  EXPECT_EQ(MemoLast(), "reset");
  EXPECT_EQ(LogCount("Reset centralina da remoto"), 0);
  // Two lines in one receive: both answered, in order.
  c->Send("req_kappa\r\nstop\r\n");
  EXPECT_EQ(c->Reply(2), "REQ KAPPA\r\n1000 1000 1000 1000 \r\nOK\r\nSTOP TEST CELLE\r\nOK\r\n");
  // A flood of lines in one send: every one answered, Memo1 keeps its last
  // lines only.
  std::string flood;
  const int n = 2000;
  for (int i = 1; i <= n; ++i) flood += "print riga " + std::to_string(i) + "\r\n";
  c->Send(flood);
  const std::string replies = c->Reply(n, 60000);
  EXPECT_EQ(replies, Repeat("OK\r\n", n));
  EXPECT_EQ(MemoLast(), "riga " + std::to_string(n));
  EXPECT_LE(main->Memo()->document()->blockCount(), 200);
}

TEST_F(RemoteAgainstSim, TheSixthWrongLoginClosesTheConnection) {
  StartRemote();
  ASSERT_TRUE(Listening());
  Client c(Port());
  ASSERT_TRUE(c.Connected());
  for (int i = 1; i <= remote::kWrongLogins; ++i) {
    EXPECT_EQ(c.Exchange("HX9 Geaikk yqbkgn b8.4\r\n"), remote::kRefused) << i;
    EXPECT_EQ(c.Socket().state(), QAbstractSocket::ConnectedState) << i;
  }
  c.Send("admin\r\n");
  EXPECT_EQ(c.Reply(), remote::kRefused);
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_EQ(LogCount("Login remoto non autorizzato (127.0.0.1:"), remote::kWrongLogins + 1);
  // Another connection is served as before.
  auto again = LoggedIn();
  EXPECT_EQ(again->Exchange("stop\r\n"), "STOP TEST CELLE\r\nOK\r\n");
}

TEST_F(RemoteAgainstSim, BadInputClosesOrIsRefusedAndNothingIsStored) {
  StartRemote();
  ASSERT_TRUE(Listening());
  auto c = LoggedIn();
  ASSERT_EQ(c->Exchange("set_kappa 1=1000\r\n"), "SET KAPPA\r\nOK\r\n");  // both files there
  const std::string ini = dir.Read("pv6.ini"), cfg = dir.Read("q52.cfg");
  const std::string good = "set_cfg=415  5100 01210102020202060606060" + Repeat(" 2", 16);
  ASSERT_EQ(good.size(), 73u);
  auto with = [&good](size_t pos, const std::string& text) {
    std::string l = good;
    l.replace(pos - 1, text.size(), text);
    return l;
  };
  const std::string refused[] = {
      good.substr(0, 60), good + "1", with(10, "AB"),     with(9, "5"),   with(12, "999"),    with(21, "7"),
      with(42, "-1"),     "set_cfg=", "set_kappa 3=abcd", "set_kappa 3=", "set_kappa 1=-001",
  };
  for (const std::string& line : refused) EXPECT_EQ(c->Exchange(line + "\r\n"), remote::kUnknown) << line;
  EXPECT_EQ(dir.Read("pv6.ini"), ini);
  EXPECT_EQ(dir.Read("q52.cfg"), cfg);
  EXPECT_EQ(c->Exchange("req_kappa\r\n"), "REQ KAPPA\r\n1000 1000 1000 1000 \r\nOK\r\n");
  // Binary bytes and telnet negotiation: answered as lines, nothing more.
  EXPECT_EQ(c->Exchange(std::string("\xff\xfb\x18\xff\xfd\x01\x01\x02\x80\x99\r\n", 12)), remote::kUnknown);
  EXPECT_EQ(c->Exchange(std::string("\xff\xfd\x03stop\r\n")), "STOP TEST CELLE\r\nOK\r\n");
  // A line without end: the connection is closed once it passes 4 KB.
  Client endless(Port());
  ASSERT_TRUE(endless.Connected());
  endless.Send(std::string(64 * 1024, 'x'));
  EXPECT_TRUE(endless.WaitClosed());
  EXPECT_EQ(c->Exchange("stop\r\n"), "STOP TEST CELLE\r\nOK\r\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RemoteAgainstSim, SetCfgStoresAndTheUnitGetsItThenTheReset) {
  StartRemote();
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  auto c = LoggedIn();
  sim.Clear();
  // 3 lines, 12 exits, delay 7, 50 cups, phase 3, encoder left, variable
  // magnets in three steps, COM1, opening 11, windows 21..24 to 61..64,
  // distances 3.
  const std::string line = std::string("set_cfg=") +
                           "3"
                           "12"
                           "  7"
                           " 50"
                           " 3"
                           "0"
                           "3"
                           "1"
                           "0"
                           "11"
                           "21222324"
                           "61626364" +
                           Repeat(" 3", 16);
  ASSERT_EQ(line.size(), 73u);
  EXPECT_EQ(c->Exchange(line + "\r\n"), "SET_CFG\r\nOK\r\n");
  cConfiguration saved(dir / "pv6.ini", dir / "q52.cfg");
  saved.LoadConfiguration();
  EXPECT_EQ(saved.machine.NumLinee, 3);
  EXPECT_EQ(saved.machine.NumUscite, 12);
  EXPECT_EQ(saved.settings.DelayTara, 7);
  EXPECT_EQ(saved.machine.NumTazze, 50);
  EXPECT_EQ(saved.machine.FaseZero, 3);
  EXPECT_EQ(saved.settings.RotationDirection, 0);
  EXPECT_EQ(saved.machine.TipoAttivMagn, 1);
  EXPECT_EQ(saved.settings.TreStep, 1);
  EXPECT_EQ(saved.machine.Apertura, 11);
  EXPECT_EQ(saved.machine.Ini, (std::array<int, 4>{21, 22, 23, 24}));
  EXPECT_EQ(saved.machine.Fin, (std::array<int, 4>{61, 62, 63, 64}));
  EXPECT_EQ(saved.machine.Dist[0], 3);
  EXPECT_EQ(saved.machine.Dist[16], 2);  // exits 17 to 30 untouched
  // The unit gets the new configuration and then the reset.
  const std::string configure = "C" + saved.StringaConfig + "\r";
  ASSERT_TRUE(RunUntil(
      [&] { return sim.Received().find("Z\r", sim.Received().find(configure)) != std::string::npos; }, 20000))
      << sim.Received();
  EXPECT_LT(sim.Received().find(configure), sim.Received().find("Z\r"));
  EXPECT_EQ(LogCount("Configurazione da remoto (127.0.0.1:"), 1);
  // Who changed what: the remote peer and each field old -> new.
  const std::string log = dir.Read("pv6.log");
  EXPECT_NE(log.find("| Installazione (remoto 127.0.0.1:"), std::string::npos) << log;
  for (const char* field : {"Linee 4 -> 3", "Uscite 15 -> 12", "Ritardo tara 5 -> 7", "Fase zero 0 -> 3",
                            "Inizio L1 20 -> 21", "Distanza U1 2 -> 3", "Tre passi 0 -> 1"})
    EXPECT_NE(log.find(field), std::string::npos) << field;
  EXPECT_EQ(log.find("Distanza U17"), std::string::npos) << "exits 17 to 30 did not change";
  EXPECT_EQ(c->Exchange("req_cfg\r\n").substr(0, 20), "REQ CFG\r\nCFG=312  7 ");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RemoteAgainstSim, ResetIsLoggedWithThePeerAndTheUnitIsResetByTheCycle) {
  StartRemote();
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  auto c = LoggedIn();
  sim.Clear();
  EXPECT_EQ(c->Exchange("reset\r\n"), "RESET OK\r\nOK\r\n");
  EXPECT_EQ(MemoLast(), "Riavvio Centralina.. attendere");
  EXPECT_EQ(LogCount("Reset centralina da remoto (127.0.0.1:"), 1);
  EXPECT_TRUE(RunUntil([&] { return sim.Received().find("Z\r") != std::string::npos; }, 20000))
      << sim.Received();
}

TEST_F(RemoteAgainstSim, TareUpdateSendsTheStoredFactors) {
  StartRemote();
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  auto c = LoggedIn();
  ASSERT_EQ(c->Exchange("set_kappa 2=1234\r\n"), "SET KAPPA\r\nOK\r\n");
  ASSERT_TRUE(Settle());
  sim.Clear();
  // Below board type 3 the whole configuration goes again, factors in it.
  ASSERT_LT(main->State().BoardType, 3);
  EXPECT_EQ(c->Exchange("req_taraupdate\r\n"), "RELOAD TARA OK\r\nOK\r\n");
  EXPECT_EQ(MemoLast(), "aggiornamento KAPPA... attendere");
  cConfiguration saved(dir / "pv6.ini", dir / "q52.cfg");
  saved.LoadConfiguration();
  ASSERT_NE(saved.StringaConfig.find("1000123410001000"), std::string::npos);
  EXPECT_TRUE(RunUntil(
      [&] { return sim.Received().find("C" + saved.StringaConfig + "\r") != std::string::npos; }, 20000))
      << sim.Received();
  EXPECT_EQ(sim.Received().find("Z\r"), std::string::npos);
}

TEST_F(RemoteAgainstSim, TareUpdateOnABoardOfType3SendsTheCalibration) {
  // ">1" answered "12": a board of type 3.
  StartRemote({"--no-pace", "--step-ms", "600000"}, kIni, [&] { Reply("board 12"); });
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitReady && main->State().BoardType == 3; }, 15000));
  ASSERT_TRUE(Settle());
  auto c = LoggedIn();
  ASSERT_EQ(c->Exchange("set_kappa 4=0987\r\n"), "SET KAPPA\r\nOK\r\n");
  sim.Clear();
  EXPECT_EQ(c->Exchange("req_taraupdate\r\n"), "RELOAD TARA OK\r\nOK\r\n");
  EXPECT_TRUE(
      RunUntil([&] { return sim.Received().find("(1000100010000987\r") != std::string::npos; }, 20000))
      << sim.Received();
}

TEST_F(RemoteAgainstSim, CellTestWithTheUnitOffAnswersTheStaleFields) {
  StartRemote();
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return !main->State().UnitOn; }, 20000));
  auto c = LoggedIn();
  // "status" follows the status bar: the unit is off there too.
  ASSERT_TRUE(RunUntil([&] { return main->PanelText(3).toStdString() == cMainPresenter::kUnitOff; }, 10000));
  const std::string status = c->Exchange("status\r\n");
  EXPECT_NE(status.find("\r\nStato/0 - Centralina off\r\nOK\r\n"), std::string::npos) << status;
  EXPECT_NE(status.find("\r\nSpeed/--,- tz/s\r\n"), std::string::npos) << status;
  EXPECT_EQ(c->Exchange("test_celle\r\n"), "TEST CELLE\r\nCentralina non collegata\r\nOK\r\n");
  EXPECT_EQ(c->Exchange("\r\n"), "0000 0000 0000 0000 \r\nOK\r\n");
  EXPECT_EQ(c->Exchange("test_tara\r\n"), "TARA CELLE\r\nCentralina non collegata\r\nOK\r\n");
  EXPECT_EQ(c->Exchange("table_tara\r\n"), "TABELLA TARA\r\nCentralina non collegata\r\nOK\r\n");
  EXPECT_EQ(c->Exchange("test_netto\r\n"), "TEST NETTO\r\nCentralina non collegata\r\nOK\r\n");
  EXPECT_EQ(c->Exchange("test_osc 1300\r\n"), "TEST OSC\r\nCentralina non collegata\r\nOK\r\n");
  EXPECT_EQ(c->Exchange("stop\r\n"), "STOP TEST CELLE\r\nOK\r\n");
  EXPECT_EQ(c->Exchange("\r\n"), remote::kUnknown);
  EXPECT_FALSE(main->State().Line.Lease().has_value());
}

TEST_F(RemoteAgainstSim, CellTestHoldsTheLineUntilStopAndReadsTheCells) {
  StartRemote();
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  Reply("cells 5 -7 1234 0");
  auto c = LoggedIn();
  EXPECT_EQ(c->Exchange("test_celle\r\n"), "TEST CELLE\r\nOK\r\n");
  EXPECT_TRUE(RunUntil([&] { return main->State().Line.Lease() == ServiceKind::Cells; }, 10000));
  std::string fields;
  EXPECT_TRUE(
      RunUntil([&] { return (fields = c->Exchange("\r\n")) == "005 -007 1234 000 \r\nOK\r\n"; }, 20000))
      << fields;
  // While the remote test holds the line, a service window is refused it.
  QObject window;
  std::optional<bool> taken;
  main->Engine().TakeLine(ServiceKind::Cells, &window, {}, [&](bool t) { taken = t; });
  ASSERT_TRUE(RunUntil([&] { return taken.has_value(); }, 10000));
  EXPECT_FALSE(*taken);
  EXPECT_EQ(c->Exchange("stop\r\n"), "STOP TEST CELLE\r\nOK\r\n");
  EXPECT_TRUE(RunUntil([&] { return !main->State().Line.Lease().has_value(); }, 10000));
  EXPECT_TRUE(RunUntil([&] { return main->State().Line.Polls(); }, 10000));
}

TEST_F(RemoteAgainstSim, ARemoteTestIsRefusedWhileAServiceWindowHoldsTheLine) {
  StartRemote();
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  QObject window;
  std::optional<bool> taken;
  main->Engine().TakeLine(ServiceKind::Cells, &window, {}, [&](bool t) { taken = t; });
  ASSERT_TRUE(RunUntil([&] { return taken.has_value(); }, 10000));
  ASSERT_TRUE(*taken);
  auto c = LoggedIn();
  const std::string busy = remote::kLineBusy;
  EXPECT_EQ(c->Exchange("test_celle\r\n"), "TEST CELLE\r\n" + busy + "OK\r\n");
  EXPECT_EQ(c->Exchange("test_netto\r\n"), "TEST NETTO\r\n" + busy + "OK\r\n");
  EXPECT_EQ(c->Exchange("test_osc 1300\r\n"), "TEST OSC\r\n" + busy + "OK\r\n");
  EXPECT_EQ(c->Exchange("test_tara\r\n"), "TARA CELLE\r\n" + busy + "OK\r\n");
  EXPECT_EQ(c->Exchange("table_tara\r\n"), "TABELLA TARA\r\n" + busy + "OK\r\n");
  // The refused test left nothing running: the empty line is no command.
  EXPECT_EQ(c->Exchange("\r\n"), remote::kUnknown);
  // The window's reading is its own all along.
  EXPECT_TRUE(main->Engine().HoldsLine(&window));
  EXPECT_EQ(main->State().Line.Lease(), ServiceKind::Cells);
}

TEST_F(RemoteAgainstSim, StoredWeightTestEndsWhenItsConnectionVanishes) {
  StartRemote({"--no-pace", "--step-ms", "600000", "--stream-ms", "50"});
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  auto c = LoggedIn();
  EXPECT_EQ(c->Exchange("test_netto\r\n"), "TEST NETTO\r\nL1 L2 L3 L4\r\nOK\r\n");
  EXPECT_TRUE(RunUntil([&] { return main->State().Line.Stream() == StreamKind::StoredWeights; }, 10000));
  std::string nets;
  EXPECT_TRUE(
      RunUntil([&] { return (nets = c->Exchange("\r\n")) != "0000 0000 0000 0000 \r\nOK\r\n"; }, 20000));
  EXPECT_EQ(LinesOf(nets).size(), 2u) << nets;
  sim.Clear();
  // The client vanishes in the middle of the test: the stream is stopped
  // (the escape goes to the unit) and the line goes back to polling.
  c->Socket().abort();
  c.reset();
  EXPECT_TRUE(RunUntil([&] { return !main->State().Line.Lease() && !main->State().Line.Stream(); }, 10000));
  EXPECT_NE(sim.Received().find('\x1b'), std::string::npos);
  EXPECT_TRUE(RunUntil([&] { return main->State().Line.Polls() && main->State().UnitOn; }, 10000));
  // An orderly close ends a test as well.
  auto d = LoggedIn();
  EXPECT_EQ(d->Exchange("test_celle\r\n"), "TEST CELLE\r\nOK\r\n");
  EXPECT_TRUE(RunUntil([&] { return main->State().Line.Lease().has_value(); }, 10000));
  d->Socket().disconnectFromHost();
  EXPECT_TRUE(RunUntil([&] { return !main->State().Line.Lease().has_value(); }, 10000));
}

TEST_F(RemoteAgainstSim, TraceLinesGoToTheConnectionThatStartedTheTrace) {
  StartRemote({"--no-pace", "--step-ms", "600000", "--stream-ms", "100"});
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  auto watcher = LoggedIn();  // the first connection: it asked for nothing
  auto tracer = LoggedIn();
  sim.Clear();
  // A trigger without a line 1-4 and a threshold never reaches the unit.
  for (const char* bad : {"test_osc 5300\r\n", "test_osc 13\r\n", "test_osc 1300x\r\n"})
    EXPECT_EQ(tracer->Exchange(bad), remote::kUnknown) << bad;
  EXPECT_EQ(tracer->Exchange("stop\r\n"), "STOP TEST CELLE\r\nOK\r\n");
  EXPECT_TRUE(Settle());
  EXPECT_EQ(sim.Received().find('O'), std::string::npos) << sim.Received();
  EXPECT_FALSE(main->State().Line.Lease().has_value());
  EXPECT_EQ(tracer->Exchange("test_osc 1300\r\n"), "TEST OSC\r\nOK\r\n");
  EXPECT_NE(sim.Received().find("O1300\r"), std::string::npos) << sim.Received();
  ASSERT_TRUE(tracer->WaitFor("ON2 "));
  // Replies in the middle of the trace come whole, between trace lines.
  for (int i = 0; i < 5; ++i) {
    tracer->Send("req_kappa\r\n");
    ASSERT_TRUE(tracer->WaitFor("REQ KAPPA\r\n1000 1000 1000 1000 \r\nOK\r\n"));
    tracer->Got().erase(tracer->Got().find("REQ KAPPA\r\n"), 36);
  }
  EXPECT_EQ(watcher->Exchange("stop\r\n"), "STOP TEST CELLE\r\nOK\r\n");
  EXPECT_EQ(watcher->Got().find("ON1"), std::string::npos);
  tracer->Send("stop\r\n");
  ASSERT_TRUE(tracer->WaitFor("STOP TEST CELLE\r\nOK\r\n"));
  const std::string all = tracer->Got();
  const std::string beforeStop = all.substr(0, all.find("STOP TEST CELLE"));
  // Every line before the stop's reply is a whole trace line: "ON1 " and
  // 50 samples, then "ON2 " and 50 more, and nothing else.
  const auto lines = LinesOf(beforeStop);
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 4), i % 2 == 0 ? "ON1 " : "ON2 ") << i;
    EXPECT_EQ(lines[i].size(), 4u + 50u * 5u) << i;
  }
  EXPECT_TRUE(RunUntil([&] { return !main->State().Line.Lease() && !main->State().Line.Stream(); }, 10000));
  EXPECT_TRUE(RunUntil([&] { return MemoLast() == "stop oscilloscopio remoto.."; }, 10000));
}

TEST_F(RemoteAgainstSim, TareTableAnswersEveryCupAndAFailedOneGivesTheLineBack) {
  StartRemote();
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(UnitReady());
  auto c = LoggedIn();
  // Five cups: the request says so and the reply has five rows.
  ASSERT_EQ(c->Exchange("set_cfg=415  5  5 01210102020202060606060" + Repeat(" 2", 16) + "\r\n"),
            "SET_CFG\r\nOK\r\n");
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn && !main->State().InitBoard; }, 20000));
  ASSERT_TRUE(Settle());
  const auto rows = LinesOf(c->Exchange("table_tara\r\n"));
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], "TABELLA TARA");
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(rows[static_cast<size_t>(n)].substr(0, 4), "T00" + std::to_string(n));
    EXPECT_EQ(rows[static_cast<size_t>(n)].size(), 20u);
  }
  EXPECT_EQ(rows[6], "OK");
  // The unit falls silent in the middle: no rows, and the polling goes on.
  Reply("silent on");
  Client other(Port());
  ASSERT_TRUE(other.Connected());
  c->Send("table_tara\r\n");
  // While the engine waits on the unit another client is answered.
  EXPECT_EQ(other.Exchange(kLoginLine), remote::kAuthorised);
  EXPECT_EQ(other.Exchange("stop\r\n"), "STOP TEST CELLE\r\nOK\r\n");
  EXPECT_EQ(c->Reply(), "TABELLA TARA\r\nOK\r\n");
  EXPECT_TRUE(
      RunUntil([&] { return !main->State().Line.OperatorBusy() && main->State().Line.Polls(); }, 10000));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RemoteAgainstSim, ReloadSendsTheProgramInWorkAgain) {
  {
    cProgramStore store(dir.path);
    std::string error;
    ASSERT_TRUE(store.LoadProgramList(error)) << error;
    rcProgramma p;
    p.NomeProgramma = "MELE";
    for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(100 + 20 * k);
    for (size_t k = 0; k < 12; ++k) p.Uscita[k * 4] = std::to_string(k + 1);
    store.current = p;
    ASSERT_TRUE(store.WriteProgram(1, error)) << error;
  }
  StartRemote({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(Listening());
  ASSERT_TRUE(WorkProgram(1));
  auto c = LoggedIn();
  sim.Clear();
  EXPECT_EQ(c->Exchange("reload\r\n"), "RELOAD OK\r\nOK\r\n");
  EXPECT_EQ(MemoLast(), "Ricarico programma lavorazione... attendere");
  EXPECT_TRUE(RunUntil([&] { return sim.Received().find("H12") != std::string::npos; }, 20000))
      << sim.Received();
  EXPECT_TRUE(RunUntil([&] { return main->State().CurrentProgram == 1 && !main->State().Line.Downloading(); },
                       20000));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RemoteAgainstSim, APortInUseIsToldOnceAndTheSupervisorGoesOn) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  remotePort = taken.serverPort();
  StartRemote();
  ASSERT_TRUE(RunUntil([&] { return !Errors().empty(); }, 10000));
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Server remoto non avviato: porta " + std::to_string(remotePort)),
            std::string::npos)
      << Errors()[0];
  EXPECT_FALSE(main->Remote()->Listening());
  EXPECT_TRUE(UnitReady());
  EXPECT_EQ(LogCount("Server remoto non avviato"), 1);
}

TEST_F(RemoteAgainstSim, ServerOffByDefault) {
  StartRemote({"--no-pace", "--step-ms", "600000"}, "[custom]\n");
  ASSERT_TRUE(UnitReady());
  EXPECT_FALSE(main->Remote()->Listening());
}

// A factor the configuration file does not take is no factor: the reply
// says it was not stored and the factors stay as the file has them (before,
// "SET KAPPA" came back and the engine worked with a factor that the next
// start would lose).
TEST_F(RemoteAgainstSim, AFactorThatCannotBeStoredIsSaidAndNotUsed) {
  StartRemote();
  ASSERT_TRUE(Listening());
  auto c = LoggedIn();
  ASSERT_EQ(c->Exchange("set_kappa 1=1000\r\n"), "SET KAPPA\r\nOK\r\n");
  // A folder where the file must go: the write fails.
  std::error_code ec;
  std::filesystem::remove(dir / "q52.cfg", ec);
  ASSERT_EQ(::mkdir((dir / "q52.cfg").c_str(), 0755), 0);
  EXPECT_EQ(c->Exchange("set_kappa 2=0950\r\n"), "Configurazione non salvata\r\nOK\r\n");
  EXPECT_EQ(c->Exchange("req_kappa\r\n"), "REQ KAPPA\r\n1000 1000 1000 1000 \r\nOK\r\n");
  EXPECT_EQ(main->Station().Config().machine.Kappa[1], 1000);
  EXPECT_EQ(LogCount("set_kappa da 127.0.0.1:"), 1);
  EXPECT_EQ(dir.Read("pv6.log").find("Kappa L2"), std::string::npos) << "nothing changed";
  EXPECT_TRUE(Errors().empty());
}
