#include "RemoteServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>

#include "HandOver.h"
#include "Latin1.h"
#include "RemoteDesk.h"
#include "RemoteProtocol.h"

namespace {

// What a connection reads from its socket at a time, and what Qt keeps
// for it beyond that: a client that sends faster than its lines are
// answered is held back by TCP, not by the supervisor's memory.
constexpr qint64 kReadChunk = 4096;
constexpr qint64 kSocketBuffer = 64 * 1024;
// Replies not yet taken by a client that does not read: no more of its
// lines are handled, and no trace line is queued for it, beyond this.
constexpr qint64 kMaxOutput = 1024 * 1024;
// A connection being closed gets this long to take its last line.
constexpr int kCloseGraceMs = 5000;

// The client's address and port as the log names it: an IPv4 client of
// the dual-stack listener without its IPv6 dress.
std::string Peer(const QTcpSocket* socket) {
  QHostAddress address = socket->peerAddress();
  bool v4 = false;
  const quint32 ipv4 = address.toIPv4Address(&v4);
  if (v4) address = QHostAddress(ipv4);
  return address.toString().toStdString() + ":" + std::to_string(socket->peerPort());
}

}  // namespace

// The listener's half, on the server's own thread.
class cRemoteListener : public QObject {
 public:
  cRemoteListener(cRemoteServer& server, cEventLog& log) : server_(server), log_(log) {}
  ~cRemoteListener() override {
    for (auto& [id, c] : connections_) delete c.socket;
  }

  void Listen(int port) {
    Close();
    tcp_ = new QTcpServer(this);
    tcp_->setListenBacklogSize(cRemoteServer::kMaxConnections);
    tcp_->setMaxPendingConnections(cRemoteServer::kMaxConnections);
    connect(tcp_, &QTcpServer::newConnection, this, [this] { Accept(); });
    connect(tcp_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
      ToDesk([e = static_cast<int>(error)](cRemoteDesk& d) { d.SocketError("Login", e); });
    });
    QString error;
    int bound = 0;
    if (tcp_->listen(QHostAddress::Any, static_cast<quint16>(port))) {
      bound = tcp_->serverPort();
    } else {
      error = tcp_->errorString();
      delete tcp_;
      tcp_ = nullptr;
    }
    cRemoteServer* server = &server_;
    handover::Post(
        server, [server, bound, error] { server->Bound(bound, error); }, Qt::QueuedConnection);
  }

  void Close() {
    if (tcp_) {
      tcp_->close();
      delete tcp_;
      tcp_ = nullptr;
    }
    while (!connections_.empty()) Drop(connections_.begin()->first);
  }

  // A reply block, or unsolicited lines, for connection id.
  void Deliver(std::uint64_t id, const std::string& text, bool reply) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    if (!reply && c.socket->bytesToWrite() > kMaxOutput) {
      ++c.dropped;  // a client that does not read loses trace lines, not the supervisor's memory
      return;
    }
    c.socket->write(text.data(), static_cast<qint64>(text.size()));
    if (!reply) return;
    c.pending = false;
    if (c.exitPending) c.loggedIn = false;
    c.exitPending = false;
    Pump(id);
  }

 private:
  struct Connection {
    QTcpSocket* socket = nullptr;
    std::string peer;
    remote::cLineSplitter lines;
    bool loggedIn = false;
    int wrongLogins = 0;
    bool pending = false;      // a line is with the desk: the next waits for its reply
    bool exitPending = false;  // that line was "exit"
    bool closing = false;
    std::uint64_t dropped = 0;
  };

  template <typename F>
  void ToDesk(F&& f) {
    cRemoteDesk* desk = server_.desk_.get();
    handover::Post(
        desk, [desk, f = std::forward<F>(f)]() mutable { f(*desk); }, Qt::QueuedConnection);
  }

  void Log(const std::string& line) { log_.Write(line + "\r\n"); }

  void Accept() {
    while (tcp_ && tcp_->hasPendingConnections()) {
      QTcpSocket* socket = tcp_->nextPendingConnection();
      if (!socket) break;
      if (static_cast<int>(connections_.size()) >= cRemoteServer::kMaxConnections) {
        Log("Connessione remota rifiutata (" + Peer(socket) + "): troppe connessioni");
        socket->abort();
        delete socket;
        continue;
      }
      socket->setParent(nullptr);  // owned here; deleted on this thread
      const std::uint64_t id = ++lastId_;
      Connection& c = connections_[id];
      c.socket = socket;
      c.peer = Peer(socket);
      socket->setReadBufferSize(kSocketBuffer);
      connect(socket, &QTcpSocket::readyRead, this, [this, id] { Pump(id); });
      connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { Pump(id); });
      connect(socket, &QTcpSocket::disconnected, this, [this, id] { Drop(id); });
      connect(socket, &QTcpSocket::errorOccurred, this,
              [this, id](QAbstractSocket::SocketError e) { Error(id, e); });
      server_.connections_.fetch_add(1);
    }
  }

  // Handles the connection's complete lines, one at a time: a line goes to
  // the desk only once the reply of the one before has been written.
  void Pump(std::uint64_t id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    while (!c.pending && !c.closing) {
      if (c.socket->bytesToWrite() > kMaxOutput) return;  // bytesWritten comes back here
      std::string line;
      const auto result = c.lines.Next(line);
      if (result == remote::cLineSplitter::Result::NeedMore) {
        if (c.socket->bytesAvailable() <= 0) return;
        char buffer[kReadChunk];
        const qint64 n = c.socket->read(buffer, kReadChunk);
        if (n <= 0) return;
        c.lines.Feed(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (result == remote::cLineSplitter::Result::TooLong) {
        Log("Riga remota oltre " + std::to_string(remote::kMaxLine) + " caratteri (" + c.peer +
            "): connessione chiusa");
        CloseConnection(c);
        return;
      }
      Line(id, c, line);
    }
  }

  void Line(std::uint64_t id, Connection& c, const std::string& line) {
    if (!c.loggedIn) {
      if (line == remote::kLogin) {
        c.loggedIn = true;
        c.wrongLogins = 0;
        c.socket->write(remote::kAuthorised);
        ToDesk([id, peer = c.peer](cRemoteDesk& d) { d.LoggedIn(id, peer); });
        return;
      }
      ++c.wrongLogins;
      Log("Login remoto non autorizzato (" + c.peer + "), tentativo " + std::to_string(c.wrongLogins));
      c.socket->write(remote::kRefused);
      if (c.wrongLogins > remote::kWrongLogins) {
        Log("Connessione remota chiusa dopo " + std::to_string(c.wrongLogins) + " login errati (" + c.peer +
            ")");
        CloseConnection(c);
      }
      return;
    }
    // "status" alone is answered here from the window's copy of its panels;
    // every other line goes to the desk.
    if (remote::Match(line, false) == std::vector<remote::Command>{remote::Command::Status}) {
      const std::string reply = server_.StatusLines() + remote::kOk;
      c.socket->write(reply.data(), static_cast<qint64>(reply.size()));
      return;
    }
    c.pending = true;
    c.exitPending = line == "exit";
    ToDesk([id, line](cRemoteDesk& d) { d.Handle(id, line); });
  }

  // What was written still goes; a client that does not take it is cut.
  // The close comes from the event loop, never from inside the handling of
  // the connection's lines.
  void CloseConnection(Connection& c) {
    c.closing = true;
    QTcpSocket* socket = c.socket;
    QTimer::singleShot(kCloseGraceMs, socket, [socket] { socket->abort(); });
    QMetaObject::invokeMethod(
        socket, [socket] { socket->disconnectFromHost(); }, Qt::QueuedConnection);
  }

  void Error(std::uint64_t id, QAbstractSocket::SocketError error) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    // A client that closes is no error.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    const bool sending = it->second.socket->bytesToWrite() > 0;
    std::string kind = "General";
    if (error == QAbstractSocket::NetworkError || error == QAbstractSocket::SocketTimeoutError)
      kind = sending ? "tx" : "rx";
    ToDesk([kind, e = static_cast<int>(error)](cRemoteDesk& d) { d.SocketError(kind, e); });
  }

  void Drop(std::uint64_t id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    QTcpSocket* socket = it->second.socket;
    connections_.erase(it);
    server_.connections_.fetch_sub(1);
    socket->disconnect(this);
    if (socket->state() != QAbstractSocket::UnconnectedState) socket->abort();
    socket->deleteLater();
    // However the connection went, its test ends.
    ToDesk([id](cRemoteDesk& d) { d.Closed(id); });
  }

  cRemoteServer& server_;
  cEventLog& log_;
  QTcpServer* tcp_ = nullptr;
  std::map<std::uint64_t, Connection> connections_;
  std::uint64_t lastId_ = 0;
};

cRemoteServer::cRemoteServer(cRemoteParts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {
  desk_ = std::make_unique<cRemoteDesk>(*this, parts_);
  thread_.setObjectName("remote");
  listener_ = new cRemoteListener(*this, *parts_.log);
  listener_->moveToThread(&thread_);
  thread_.start();
}

cRemoteServer::~cRemoteServer() {
  // The listener goes on its own thread, with its sockets; then the desk
  // ends every session (the leases go back).
  cRemoteListener* listener = listener_;
  listener_ = nullptr;
  // Deleted by the thread as it finishes, on that thread.
  handover::Post(
      listener,
      [listener] {
        listener->Close();
        listener->deleteLater();
        QThread::currentThread()->quit();
      },
      Qt::QueuedConnection);
  thread_.wait();
  handover::Acquire();
  desk_->CloseAll();
  desk_.reset();
}

int cRemoteServer::Connections() const {
  return connections_.load();
}

void cRemoteServer::Switch(bool on, int port) {
  if (on == on_ && (!on || port == wantedPort_)) return;
  on_ = on;
  wantedPort_ = port;
  cRemoteListener* listener = listener_;
  if (!listener) return;
  if (on) {
    handover::Post(
        listener, [listener, port] { listener->Listen(port); }, Qt::QueuedConnection);
    return;
  }
  port_ = 0;
  handover::Post(
      listener, [listener] { listener->Close(); }, Qt::QueuedConnection);
  desk_->CloseAll();
  emit ListeningChanged(false);
}

void cRemoteServer::Bound(int port, const QString& error) {
  if (!on_) return;  // switched off meanwhile
  port_ = port;
  if (port == 0) {
    const std::string text = "Server remoto non avviato: porta " + std::to_string(wantedPort_) +
                             " non disponibile (" + error.toStdString() + ")";
    parts_.log->Write(text + "\r\n");
    if (!failureTold_ && parts_.dialogs) parts_.dialogs->Error(text);
    failureTold_ = true;
  }
  emit ListeningChanged(port != 0);
}

void cRemoteServer::SetStatus(int panel, const std::string& text) {
  const int k = panel == 0 ? 0 : panel == 1 ? 1 : panel == 3 ? 2 : -1;
  if (k < 0) return;
  const std::lock_guard<std::mutex> lock(statusMutex_);
  status_[static_cast<std::size_t>(k)] = Utf8ToLatin1(text);
}

std::string cRemoteServer::StatusLines() const {
  const std::lock_guard<std::mutex> lock(statusMutex_);
  return "program/" + status_[0] + remote::kEol + "Speed/" + status_[1] + remote::kEol + "Stato/" +
         status_[2] + remote::kEol;
}

void cRemoteServer::Send(std::uint64_t id, std::string text, bool reply) {
  cRemoteListener* listener = listener_;
  if (!listener) return;
  handover::Post(
      listener, [listener, id, text = std::move(text), reply] { listener->Deliver(id, text, reply); },
      Qt::QueuedConnection);
}
