// The remote-control server: a TCP line protocol through which a service
// technician's program logs in, reads the machine's state and configuration,
// changes the weighing configuration, reloads the program and runs the cell,
// stored-weight and trace tests over the connection.
//
// Two halves on two threads:
// - the listener (a thread of its own) accepts connections, cuts their
//   lines, checks the login of each connection and writes the replies; it
//   answers while the engine waits on the unit and while the window is busy;
// - the desk (the window's thread, where the station's configuration, the
//   engine's host and the line's lease live) runs each command and hands
//   the reply block back whole.
// A connection sends its next line to the desk only once the reply of the
// one before has been written, so its replies stay in order, and the
// unsolicited trace lines are written between reply blocks, never inside
// one. A remote test holds the line's lease like a service window; it ends
// with "stop", with a new test on the same connection, or when its
// connection goes, however it goes.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "EngineEvents.h"
#include "EngineHost.h"
#include "EventLog.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"

class cRemoteDesk;
class cRemoteListener;

// What the remote commands need of the station and of the window that
// shows it; everything is used on the window's thread.
struct cRemoteParts {
  cEngineHost* engine = nullptr;
  // The station's configuration: read and changed by the commands, written
  // to its files before the engine gets a copy.
  cConfiguration* config = nullptr;
  cEventLog* log = nullptr;
  // Where a port that cannot be bound is told, once.
  OperatorDialogs* dialogs = nullptr;
  // The main window's title.
  std::function<std::string()> title;
  // The main window's box of remote lines: cleared, shown or hidden, and
  // one line added.
  std::function<void()> memoClear;
  std::function<void(bool shown)> memoShow;
  std::function<void(const std::string& line)> memoAdd;
  // Where the engine's service readings go to the remote client from now
  // on (an empty function: nowhere).
  std::function<void(std::function<void(const ServiceRecordFacts&)>)> readings;
  // The program's executable, absolute, and the version compiled into it.
  std::string executable;
  std::string version;
};

class cRemoteServer : public QObject {
  Q_OBJECT
 public:
  // The telnet port, the server's port unless the command line says another.
  static constexpr int kDefaultPort = 23;
  // Connections served at once; one more is closed at once and logged.
  static constexpr int kMaxConnections = 256;

  explicit cRemoteServer(cRemoteParts parts, QObject* parent = nullptr);
  ~cRemoteServer() override;

  // On: listening on port (0: a free port the system picks); off: every
  // connection closed and its test ended. A port that cannot be bound is
  // logged and told once; the supervisor goes on without the server.
  // Called again with the same state, nothing changes.
  void Switch(bool on, int port);
  // The port listened on, once the listener has it; 0 while off.
  int Port() const { return port_.load(); }
  bool Listening() const { return port_.load() > 0; }
  // Connections open now (any thread).
  int Connections() const;

  // Desk to listener: text for connection id; a reply ends the command in
  // progress on that connection. Window's thread.
  void Send(std::uint64_t id, std::string text, bool reply);

  // A panel of the status bar as the window shows it now (0 program, 1
  // rate, 3 machine state; the others are not the server's): the window
  // hands over a copy whenever one changes, so that "status" is answered on
  // the server's thread without a trip to the window. Window's thread.
  void SetStatus(int panel, const std::string& text);
  // The reply lines of "status" from the copy. Any thread.
  std::string StatusLines() const;

 signals:
  // The listener's state changed (bound, failed, closed).
  void ListeningChanged(bool listening);

 private:
  friend class cRemoteListener;
  friend class cRemoteDesk;
  void Bound(int port, const QString& error);

  cRemoteParts parts_;
  std::unique_ptr<cRemoteDesk> desk_;
  QThread thread_;
  cRemoteListener* listener_ = nullptr;  // lives on thread_
  std::atomic<int> port_{0};
  std::atomic<int> connections_{0};
  mutable std::mutex statusMutex_;
  std::array<std::string, 3> status_;  // panels 0, 1 and 3, Latin-1
  bool on_ = false;
  int wantedPort_ = -1;
  bool failureTold_ = false;
};
