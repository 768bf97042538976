/*
 * Runs the lines of each remote connection against the station: Handle turns a line into its list
 * of commands, and Run executes them one at a time. Each RunOne ends by calling its continuation,
 * so the ones that wait on the engine (tests, one-off queries) resume the chain only when their
 * answer arrives. Finish then sends the whole reply with OK or the unknown-command text. Sessions
 * live in sessions_ by connection id, made on first sight and deleted later on Closed, which also
 * ends their test and returns the line. Engine readings fill the fields an empty line reports, or
 * go straight out as trace lines.
 */
#include "RemoteDesk.h"

#include "ChangeLog.h"
#include "Engine.h"
#include "FixedWidth.h"
#include "Latin1.h"

using remote::Command;

namespace {

// Upper bound on the cups a tare table asks for, whatever the configuration counts.
constexpr std::size_t kTareCups = rcTestTaraTazza::kCups;

}  // namespace

// The commands of one line and the reply gathered so far.
struct cRemoteDesk::Job {
  // Connection the reply goes to, and the key used to find its session again before every command.
  std::uint64_t id = 0;
  std::string line;
  std::vector<Command> commands;
  // Index of the next command to run; Run advances it before running, so a continuation always
  // picks the following one.
  std::size_t next = 0;
  // Decides the closing text: OK when any command of the line took it, the unknown-command text
  // otherwise.
  bool recognised = false;
  std::string reply;
};

// Readings are routed to Reading from here on; the destructor hands back an empty function first,
// so the callback holding this desk is dropped before the sessions close.
cRemoteDesk::cRemoteDesk(cRemoteServer& server, cRemoteParts& parts) : server_(server), parts_(parts) {
  if (parts_.readings) parts_.readings([this](const ServiceRecordFacts& f) { Reading(f); });
}

cRemoteDesk::~cRemoteDesk() {
  if (parts_.readings) parts_.readings({});
  CloseAll();
}

// Returns the known session or makes one; peer is used only on creation, so a session first seen
// through Handle keeps an empty peer.
cRemoteSession* cRemoteDesk::Session(std::uint64_t id, const std::string& peer) {
  const auto it = sessions_.find(id);
  if (it != sessions_.end()) return it->second;
  auto* s = new cRemoteSession(id, peer);
  // Parented to the desk; removal from the map and deletion happen only in Closed.
  s->setParent(this);
  sessions_[id] = s;
  return s;
}

bool cRemoteDesk::UnitOn() const {
  return parts_.engine->State().UnitOn;
}

// A download or a running stream always blocks; otherwise the line is free when nobody leases it
// or this session is the leaseholder.
bool cRemoteDesk::LineFreeFor(cRemoteSession* s) const {
  const cLineWork& line = parts_.engine->State().Line;
  if (line.Downloading() || line.Stream()) return false;
  return !line.Lease() || parts_.engine->HoldsLine(s);
}

void cRemoteDesk::LoggedIn(std::uint64_t id, const std::string& peer) {
  cRemoteSession* s = Session(id, peer);
  s->loggedIn = true;
  Log("Login remoto da " + peer);
  // The memo is cleared before the login line is added, so it starts over at each login.
  if (parts_.memoClear) parts_.memoClear();
  if (parts_.memoAdd) parts_.memoAdd("Login from Remote");
  UpdateMemo();
}

// Shows the memo while at least one session is still logged in; Exit and Closed both call this
// after changing that.
void cRemoteDesk::UpdateMemo() {
  bool any = false;
  for (const auto& [id, s] : sessions_) any = any || s->loggedIn;
  if (parts_.memoShow) parts_.memoShow(any);
}

void cRemoteDesk::Closed(std::uint64_t id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  cRemoteSession* s = it->second;
  // Erased before anything else: RunOne and Reading then no longer find the session, and
  // CloseAll's loop always shrinks.
  sessions_.erase(it);
  // However the connection went, its test ends and the line goes back.
  EndTest(s);
  // Deleted later rather than now, so the QPointer checks in pending engine callbacks see it gone
  // once Qt deletes it.
  s->deleteLater();
  UpdateMemo();
}

void cRemoteDesk::CloseAll() {
  while (!sessions_.empty()) Closed(sessions_.begin()->first);
}

void cRemoteDesk::SocketError(const std::string& kind, int code) {
  static const std::map<std::string, std::string> kMemo = {
      {"tx", "Socket error trasmissione"},
      {"rx", "Socket error ricezione"},
      {"Login", "Socket error Login"},
      {"General", "Socket error generale"},
  };
  // A kind outside the table still reaches the log, just not the memo.
  const auto memo = kMemo.find(kind);
  if (memo != kMemo.end() && parts_.memoAdd) parts_.memoAdd(memo->second);
  parts_.log->Write("socket error " + kind + " : " + std::to_string(code) + "\r\n");
}

// ------------------------------------------------------------ a line

void cRemoteDesk::Handle(std::uint64_t id, const std::string& line) {
  // A line from a connection not yet seen makes a session with an empty peer.
  cRemoteSession* s = Session(id);
  auto job = std::make_shared<Job>();
  job->id = id;
  job->line = line;
  // The empty line counts as a command only while this session runs a test; with no test it
  // matches nothing, and Run finishes at once with the unknown-command text.
  job->commands = remote::Match(line, s->test != cRemoteSession::Test::None);
  Run(job);
}

void cRemoteDesk::Run(const std::shared_ptr<Job>& job) {
  // All commands done: this is reached both directly and from the continuation of the last
  // asynchronous one.
  if (job->next >= job->commands.size()) {
    Finish(job);
    return;
  }
  const Command command = job->commands[job->next++];
  // The continuation captures the shared job, which keeps the reply alive across engine round
  // trips.
  RunOne(job, command, [this, job] { Run(job); });
}

void cRemoteDesk::Finish(const std::shared_ptr<Job>& job) {
  job->reply += job->recognised ? remote::kOk : remote::kUnknown;
  server_.Send(job->id, std::move(job->reply), true);
}

void cRemoteDesk::RunOne(const std::shared_ptr<Job>& job, Command command, Next next) {
  using namespace remote;
  const auto found = sessions_.find(job->id);
  // Returning without calling next stops the chain, so Finish never runs and nothing is sent for
  // this line.
  if (found == sessions_.end()) return;  // the connection went meanwhile: nobody to answer
  cRemoteSession* s = found->second;
  QPointer<cRemoteSession> alive(s);
  const std::string& line = job->line;
  std::string& reply = job->reply;
  cConfiguration& config = *parts_.config;
  cEngineHost& engine = *parts_.engine;
  auto memo = [this](const std::string& text) {
    if (parts_.memoAdd) parts_.memoAdd(text);
  };
  // Most commands are recognised whatever happens after; a value that does
  // not parse leaves the mark alone.
  auto recognised = [&job] { job->recognised = true; };

  switch (command) {
    case Command::Exit:
      recognised();
      s->loggedIn = false;
      UpdateMemo();
      break;

    case Command::Print:
      recognised();
      // Drops the six characters of "print " and converts the rest from Latin-1 before it reaches
      // the memo.
      memo(Latin1ToUtf8(line.substr(6)));
      break;

    case Command::Reset:
      recognised();
      reply += "RESET OK\r\n";
      memo("Riavvio Centralina.. attendere");
      Log("Reset centralina da remoto (" + s->peer + ")");
      // The unit is met again from the start: identified, configured and
      // reset by the polling cycle at its next answer.
      engine.Post(QString(), [](cEngine& e) {
        RunState& run = e.State();
        run.InitBoard = true;
        run.ResetPending = true;
        run.UnitOn = false;
        run.VersionKnown = false;
        run.CurrentProgram = kProgramUnknown;
      });
      break;

    case Command::RunDir:
      recognised();
      reply += parts_.executable + kEol;
      break;

    case Command::TareUpdate: {
      recognised();
      reply += "RELOAD TARA OK\r\n";
      memo("aggiornamento KAPPA... attendere");
      Log("Fattori KAPPA alla centralina da remoto (" + s->peer + ")");
      // What the line calibration's save does with the stored factors: a
      // board below type 3 takes them with the whole configuration, a
      // type 3 board with the calibration command, retried at every tick
      // until the unit takes it.
      const std::string text = CalibrationText(config.machine.Kappa);
      // The configuration is copied into the lambda, so the engine works on this snapshot whatever
      // the desk changes later.
      engine.Post(QString(), [copy = config, text](cEngine& e) {
        e.SetConfiguration(copy);
        if (e.State().BoardType < 3)
          e.State().InitBoard = true;
        else if (e.Cycle())
          e.Cycle()->SetPendingCalibration(text);
      });
      break;
    }

    case Command::Reload:
      recognised();
      reply += "RELOAD OK\r\n";
      memo("Ricarico programma lavorazione... attendere");
      engine.Post("Programma", [](cEngine& e) {
        const RunState& run = e.State();
        // A reload is ignored unless the program is known and the unit is in a positive state and
        // ready.
        if (run.ProgramKnown() && run.UnitState > 0 && run.UnitReady) e.ProgramEdited();
      });
      break;

    case Command::SetKappa: {
      const auto change = ParseSetKappa(line);
      // A malformed value leaves recognised unset: with no other command on the line, the reply
      // ends with the unknown-command text.
      if (!change) {
        Log("set_kappa rifiutato da " + s->peer + ": '" + line.substr(0, 40) + "'");
        break;
      }
      recognised();
      // Kept both to restore the factors if the write fails and to tell the change messages what
      // was there before.
      const rcConfigMacchina machineWas = config.machine;
      // Example: "set_kappa 2 0150" stores 150 in Kappa[1]; a line digit outside 1..4 gives 0
      // here, so nothing changes, yet the file is rewritten and SET KAPPA is still replied.
      if (change->line >= 1) config.machine.Kappa[static_cast<std::size_t>(change->line - 1)] = change->value;
      std::string error;
      if (!config.WriteMachineConfiguration(error)) {
        // Not stored: the factors stay as the file has them.
        config.machine = machineWas;
        Log("set_kappa da " + s->peer + " non salvato: " + error);
        reply += "Configurazione non salvata\r\n";
        break;
      }
      // Settings are passed as both old and new, so only the machine differences produce messages.
      for (const std::string& message : ConfigurationChangeMessages(config.settings, machineWas, config.settings,
                                                                     config.machine, changesource::Remote(s->peer)))
        parts_.log->Write(message);
      engine.Post(QString(), [copy = config](cEngine& e) { e.SetConfiguration(copy); });
      reply += "SET KAPPA\r\n";
      break;
    }

    case Command::Release:
      recognised();
      // The title goes out in Latin-1, empty when the title function is missing.
      reply += Utf8ToLatin1(parts_.title ? parts_.title() : std::string()) + kEol;
      reply += "SW:" + parts_.version + kEol;
      reply += "FW:" + engine.State().BoardName + kEol;
      break;

    case Command::TestCells:
      recognised();
      reply += "TEST CELLE\r\n";
      if (!UnitOn()) {
        // The stale fields are what the empty line reads.
        EndTest(s);
        // The test is set without a lease, so Reading, which needs the line held, never updates
        // these fields.
        s->test = cRemoteSession::Test::Cells;
        reply += kNotConnected;
        break;
      }
      // Returning skips the trailing next(): the chain resumes only from the callback, once the
      // test has started or been refused.
      StartTest(s, cRemoteSession::Test::Cells, {}, [job, next](const std::string& lines) {
        job->reply += lines;
        next();
      });
      return;

    case Command::ReqKappa:
      recognised();
      reply += "REQ KAPPA\r\n" + KappaLine(config.machine.Kappa);
      break;

    case Command::ReqCfg:
      recognised();
      // The configuration text is 66 characters while every value fits its width.
      reply += "REQ CFG\r\nCFG=" + ConfigText(config) + kEol;
      break;

    case Command::SetCfg: {
      const auto values = ParseSetConfig(line);
      if (!values) {
        Log("set_cfg rifiutato da " + s->peer + ": '" + line.substr(0, 80) + "'");
        break;
      }
      recognised();
      // Written whole from a copy: the station's configuration changes only
      // once both files took it.
      cConfiguration copy = config;
      Apply(*values, copy);
      std::string error;
      if (!copy.WriteSettings(error) || !copy.WriteMachineConfiguration(error)) {
        Log("set_cfg da " + s->peer + " non salvato: " + error);
        reply += "Configurazione non salvata\r\n";
        break;
      }
      for (const std::string& message : ConfigurationChangeMessages(config.settings, config.machine, copy.settings,
                                                                     copy.machine, changesource::Remote(s->peer)))
        parts_.log->Write(message);
      // Only after both files took it does the live configuration change, and the engine gets the
      // same copy.
      config = copy;
      reply += "SET_CFG\r\n";
      Log("Configurazione da remoto (" + s->peer + "): reset centralina");
      engine.Post(QString(), [copy](cEngine& e) {
        e.Reconfigure(copy, true);
        e.State().CurrentProgram = kProgramUnknown;
      });
      break;
    }

    case Command::TestTare: {
      recognised();
      reply += "TARA CELLE\r\n";
      if (!UnitOn()) {
        reply += kNotConnected;
        break;
      }
      if (!LineFreeFor(s)) {
        reply += kLineBusy;
        break;
      }
      // Shared between the engine-side work and the completion; it stays empty whenever the query
      // cannot run or fails, so the completion only logs.
      auto answer = std::make_shared<std::optional<std::array<std::string, 4>>>();
      // Whether this session is the leaseholder is read at post time; the engine re-checks the
      // line itself, since it may change before the work runs.
      const bool holds = engine.HoldsLine(s);
      // Copied so the completion can still log after the session is gone.
      std::string peer = s->peer;
      engine.Post(
          QString(),
          [answer, holds](cEngine& e) {
            if (!e.Link() || (e.State().Line.Lease() && !holds) || e.State().Line.Stream()) return;
            // Held for the scope of the query, so the line is released however the query ends.
            const cOperatorHold hold(e.State().Line);
            const auto r = e.Link()->QueryCells('R', 1500);
            if (!r.Done() || r.problem != AnswerProblem::None) return;
            std::array<std::string, 4> cells;
            for (std::size_t k = 0; k < 4; ++k) cells[k] = r.value.cells[k];
            *answer = cells;
          },
          [this, job, next, answer, peer] {
            if (*answer)
              job->reply += FieldsLine(**answer);
            else
              Log("test_tara da " + peer + ": la centralina non ha risposto");
            next();
          });
      return;
    }

    case Command::TareTable: {
      recognised();
      reply += "TABELLA TARA\r\n";
      if (!UnitOn()) {
        reply += kNotConnected;
        break;
      }
      // Example: a configuration with no cups gives 0 here, and the line is then logged and
      // answered with only the header and OK.
      const int cups = std::min<int>(config.machine.NumTazze, static_cast<int>(kTareCups));
      if (cups < 1) {
        // Nothing to ask: the line was never taken.
        Log("table_tara da " + s->peer + ": nessuna tazza nella configurazione");
        break;
      }
      if (!LineFreeFor(s)) {
        reply += kLineBusy;
        break;
      }
      auto table = std::make_shared<rcTestTaraTazza>();
      auto read = std::make_shared<bool>(false);
      const bool holds = engine.HoldsLine(s);
      // The cup count is zero-filled to three digits after "001".
      const std::string argument = "001" + ZeroFill(cups, 3);
      std::string peer = s->peer;
      // The unit takes up to 13 s for 100 cups: the engine waits, nobody
      // else does; the line is the engine's again when the wait ends,
      // however it ended.
      engine.Post(
          QString(),
          [table, read, holds, argument, cups](cEngine& e) {
            if (!e.Link() || (e.State().Line.Lease() && !holds) || e.State().Line.Stream()) return;
            const cOperatorHold hold(e.State().Line);
            // The wait grows with the cups, 150 per cup: 100 cups give 15000, which is longer than
            // the 13 s noted above.
            const auto r = e.Link()->ReadCupTares(argument, cups * 150, *table);
            *read = r.Done();
          },
          [this, job, next, table, read, cups, peer] {
            if (*read) {
              // One row per cup: "T", the cup number in three digits, then each line's tare for
              // that cup.
              for (int n = 1; n <= cups; ++n) {
                std::string row = "T" + ZeroFill(n, 3);
                for (int k = 1; k <= rcTestTaraTazza::kLines; ++k)
                  row += table->tare[static_cast<std::size_t>(rcTestTaraTazza::Index(k, n))];
                job->reply += row + kEol;
              }
            } else {
              Log("table_tara da " + peer + ": tabella non letta");
            }
            next();
          });
      return;
    }

    case Command::TestNet:
      recognised();
      reply += "TEST NETTO\r\n";
      if (!UnitOn()) {
        reply += kNotConnected;
        break;
      }
      StartTest(s, cRemoteSession::Test::StoredWeights, {}, [job, next](const std::string& lines) {
        job->reply += lines;
        next();
      });
      return;

    case Command::TestTrace: {
      const auto trigger = TraceTrigger(line);
      // A malformed trigger leaves the line unrecognised and runs no trace.
      if (!trigger) {
        Log("test_osc rifiutato da " + s->peer + ": '" + line.substr(0, 40) + "'");
        break;
      }
      recognised();
      memo("oscilloscopio remoto avviato.. attendere");
      // The first four characters are the line digit and the start of the threshold.
      memo("valore trigger=" + trigger->substr(0, 4));
      reply += "TEST OSC\r\n";
      if (!UnitOn()) {
        reply += kNotConnected;
        break;
      }
      StartTest(s, cRemoteSession::Test::Trace, *trigger, [job, next](const std::string& lines) {
        job->reply += lines;
        next();
      });
      return;
    }

    case Command::EmptyLine:
      recognised();
      // A trace test adds nothing here; its lines reach the client through Reading instead.
      if (s->test == cRemoteSession::Test::Cells)
        reply += FieldsLine(s->cells);
      else if (s->test == cRemoteSession::Test::StoredWeights)
        reply += FieldsLine(s->nets);
      break;

    case Command::Status:
      recognised();
      reply += server_.StatusLines();
      break;

    case Command::Stop:
      recognised();
      reply += "STOP TEST CELLE\r\n";
      EndTest(s);
      break;
  }
  // Reached only by commands that finish at once; the asynchronous ones returned above.
  next();
}

// ------------------------------------------------------------ tests

void cRemoteDesk::StartTest(cRemoteSession* s, cRemoteSession::Test test, const std::string& trigger,
                            std::function<void(const std::string&)> done) {
  // Any earlier test ends first, so its stream stops and its lease is given back before a new
  // lease is asked for.
  EndTest(s);
  cEngineHost& engine = *parts_.engine;
  QPointer<cRemoteSession> alive(s);
  const ServiceKind kind = test == cRemoteSession::Test::Cells           ? ServiceKind::Cells
                           : test == cRemoteSession::Test::StoredWeights ? ServiceKind::StoredWeights
                                                                         : ServiceKind::Trace;
  engine.TakeLine(kind, s, {}, [this, alive, test, trigger, done, &engine](bool taken) {
    // If the session was deleted meanwhile, done still runs with no lines, so the job's chain
    // moves on.
    if (!alive) return done({});
    if (!taken) {
      Log("Test remoto rifiutato (" + alive->peer + "): la centralina è impegnata da un altro test");
      return done(remote::kLineBusy);
    }
    if (test == cRemoteSession::Test::Cells) {
      // A cell test has no stream: its fields restart at "0000" and Reading fills them as cell
      // records arrive.
      alive->cells.fill("0000");
      alive->test = test;
      return done({});
    }
    const StreamKind stream =
        test == cRemoteSession::Test::StoredWeights ? StreamKind::StoredWeights : StreamKind::Trace;
    engine.StartStream(alive, stream, trigger,
                       [this, alive, test, done, &engine](const cEngine::StreamStartOutcome& o) {
                         if (!alive) return done({});
                         // The test stays None on failure, as EndTest left it, so empty lines
                         // report nothing.
                         if (!o.Started()) {
                           Log("Test remoto (" + alive->peer + "): avvio non riuscito");
                           // The escape all the same, in case the unit took the start late.
                           engine.StopStream(alive);
                           engine.GiveBackLine(alive);
                           return done({});
                         }
                         alive->test = test;
                         if (test == cRemoteSession::Test::StoredWeights) {
                           alive->nets.fill("0000");
                           // Only the stored-weight test answers its start with a header line.
                           return done("L1 L2 L3 L4\r\n");
                         }
                         done({});
                       });
  });
}

void cRemoteDesk::EndTest(cRemoteSession* s) {
  const cRemoteSession::Test test = s->test;
  // Cleared before the lease check, so a test set without a lease (cells with the unit off) ends
  // here with nothing else to undo.
  s->test = cRemoteSession::Test::None;
  cEngineHost& engine = *parts_.engine;
  if (!engine.HoldsLine(s)) return;
  // A cell test has no stream, so it only gives the line back.
  if (test == cRemoteSession::Test::StoredWeights) {
    engine.StopStream(s);
  } else if (test == cRemoteSession::Test::Trace) {
    engine.StopStream(s, [this](bool stopped) {
      if (stopped && parts_.memoAdd) parts_.memoAdd("stop oscilloscopio remoto..");
    });
  }
  engine.GiveBackLine(s);
}

void cRemoteDesk::Reading(const ServiceRecordFacts& f) {
  for (const auto& [id, s] : sessions_) {
    // Only sessions running a test and holding the line take readings, and only readings of the
    // kind their test asked for.
    if (s->test == cRemoteSession::Test::None || !parts_.engine->HoldsLine(s)) continue;
    if (f.kind == ServiceKind::Cells && s->test == cRemoteSession::Test::Cells) {
      for (std::size_t k = 0; k < 4; ++k) s->cells[k] = remote::CellField(f.cells[k], f.scaled);
    } else if (f.kind == ServiceKind::StoredWeights && s->test == cRemoteSession::Test::StoredWeights) {
      for (std::size_t k = 0; k < 4; ++k) s->nets[k] = remote::NetField(f.stored[k].Netto, f.scaled);
    } else if (f.kind == ServiceKind::Trace && s->test == cRemoteSession::Test::Trace) {
      // To the connection that started the trace, between its replies.
      server_.Send(s->id, remote::TraceLines(f.trace), false);
    }
  }
}
