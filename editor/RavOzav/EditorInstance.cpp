/*
 * Gives the first running editor a named lock and a local socket, and lets a later start pass it
 * one line of text. Start takes the lock before it touches the socket file, then gathers each
 * connection's bytes until the peer disconnects and gives the text to OnHandOver. HandOver is the
 * other end: it connects, writes the argument with a newline and disconnects, which is what
 * completes the message. The receiving side works through Qt signals, so it needs a running event
 * loop.
 */
#include "editor/RavOzav/EditorInstance.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
// A path is short; anything longer is not a hand-over.
constexpr qint64 MaxHandOverBytes = 64 * 1024;
}  // namespace

TEditorInstance::TEditorInstance(std::string name) : name_(std::move(name)) {}

TEditorInstance::~TEditorInstance() {
  if (server_) server_->close();
}

std::string TEditorInstance::SocketPath() const { return NamedLock_FilePath(name_) + ".socket"; }

bool TEditorInstance::Start() {
  if (!lock_.TryAcquire(name_)) return false;
  // Holding the lock, a socket file left by a crashed editor is ours to replace.
  const QString path = QString::fromStdString(SocketPath());
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->listen(path);
  QObject::connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      auto* buffer = new QByteArray();
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
        buffer->append(socket->readAll());
        // abort() can run the disconnected handler at once, and that handler deletes the buffer,
        // so nothing here may use it after this call.
        if (buffer->size() > MaxHandOverBytes) socket->abort();
      });
      QObject::connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // An oversized message becomes empty text, but OnHandOver is still called with it.
        QByteArray text = buffer->size() > MaxHandOverBytes ? QByteArray() : *buffer;
        delete buffer;
        socket->deleteLater();
        if (text.endsWith('\n')) text.chop(1);
        if (OnHandOver) OnHandOver(QString::fromUtf8(text));
      });
    }
  });
  return true;
}

bool TEditorInstance::HandOver(const std::string& argument, int timeoutMs) const {
  const QString path = QString::fromStdString(SocketPath());
  QElapsedTimer timer;
  timer.start();
  // The running editor may still be starting: it listens right after taking the lock.
  while (timer.elapsed() < timeoutMs) {
    // Each try uses a fresh socket. The time is checked only between tries, so the last one can
    // run past timeoutMs.
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(500)) {
      socket.write(QByteArray::fromStdString(argument) + '\n');
      socket.waitForBytesWritten(2000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(2000);
      return true;
    }
    QThread::msleep(50);
  }
  return false;
}
