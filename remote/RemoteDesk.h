// The window's half of the remote server: one session per connection that
// logged in, the commands of a line run in their order with the station's
// configuration and the engine's host, and the reply block handed back to
// the listener whole. Window's thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "RemoteProtocol.h"
#include "RemoteServer.h"

// A connection as the desk knows it; the holder of the line's lease while
// one of its tests runs (the lease goes back by itself when it is deleted).
class cRemoteSession : public QObject {
 public:
  enum class Test { None, Cells, StoredWeights, Trace };
  cRemoteSession(std::uint64_t id, std::string peer) : id(id), peer(std::move(peer)) {}
  const std::uint64_t id;
  const std::string peer;
  bool loggedIn = false;
  Test test = Test::None;
  // The fields of the cell test and the net weights of the stored-weight
  // test, as their windows show them.
  std::array<std::string, 4> cells{"0000", "0000", "0000", "0000"};
  std::array<std::string, 4> nets{"0000", "0000", "0000", "0000"};
};

class cRemoteDesk : public QObject {
 public:
  cRemoteDesk(cRemoteServer& server, cRemoteParts& parts);
  ~cRemoteDesk() override;

  // From the listener, in the order it saw them.
  void LoggedIn(std::uint64_t id, const std::string& peer);
  void Handle(std::uint64_t id, const std::string& line);
  void Closed(std::uint64_t id);
  // A socket error of a connection, its kind as the log names it ("tx",
  // "rx", "Login", "General") and the platform's code.
  void SocketError(const std::string& kind, int code);
  // Every session ends (the server switched off).
  void CloseAll();

 private:
  struct Job;
  using Next = std::function<void()>;
  cRemoteSession* Session(std::uint64_t id, const std::string& peer = {});
  void Run(const std::shared_ptr<Job>& job);
  void RunOne(const std::shared_ptr<Job>& job, remote::Command command, Next next);
  void Finish(const std::shared_ptr<Job>& job);

  // A test for the session: the one it ran ended first, then the lease
  // taken (and the stream started when kind has one); done with the lines
  // of the reply.
  void StartTest(cRemoteSession* s, cRemoteSession::Test test, const std::string& trigger,
                 std::function<void(const std::string& lines)> done);
  // The session's test ends: its stream stopped and the lease given back.
  void EndTest(cRemoteSession* s);
  void Reading(const ServiceRecordFacts& facts);
  void UpdateMemo();
  bool UnitOn() const;
  // A one-off query of the unit for a session, never in the middle of
  // another holder's test or a stream.
  bool LineFreeFor(cRemoteSession* s) const;
  void Log(const std::string& line) { parts_.log->Write(line + "\r\n"); }

  cRemoteServer& server_;
  cRemoteParts& parts_;
  std::map<std::uint64_t, cRemoteSession*> sessions_;
};
