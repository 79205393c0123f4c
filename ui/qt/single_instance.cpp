#include "ui/qt/single_instance.h"

#include <cerrno>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrisk {
namespace {

const QByteArray kShow = "show\n";
const QByteArray kShown = "shown\n";
// How long a second start waits for the first copy: to connect, and for its answer.
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
// Two starts at the same moment (the logon start and a click) settle who listens one at a time.
constexpr int kSettleMs = 5000;

// A folder is trusted when it is a real folder (no link), the user's own, and nobody else may
// write into it: another user could otherwise put a socket of their own in its place.
bool PrivateFolder(const QByteArray& path) {
  struct stat facts {};
  if (lstat(path.constData(), &facts) != 0) return false;
  return S_ISDIR(facts.st_mode) && facts.st_uid == getuid() &&
         (facts.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString SessionFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && PrivateFolder(runtime)) return QString::fromLocal8Bit(runtime);
  // No runtime folder: one of the user's own beside QLocalServer's default place.
  const QString fallback =
      QDir::tempPath() + QStringLiteral("/ombrisk-%1").arg(static_cast<qulonglong>(getuid()));
  const QByteArray encoded = QFile::encodeName(fallback);
  if (mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST) return {};
  return PrivateFolder(encoded) ? fallback : QString();
}

// The display the copy shows its window on: two sessions of one user keep a copy each.
QString DisplayName() {
  QByteArray display = qgetenv("WAYLAND_DISPLAY");
  if (display.isEmpty()) display = qgetenv("DISPLAY");
  QString name = QString::fromLocal8Bit(display);
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
  return name.isEmpty() ? QStringLiteral("none") : name;
}

}  // namespace

QString SingleInstance::SocketPath() {
  const QString folder = SessionFolder();
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/ombrisk-") + DisplayName() + QStringLiteral(".socket");
}

SingleInstance::SingleInstance(QString socket_path) : socket_path_(std::move(socket_path)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::HandOver() {
  if (socket_path_.isEmpty()) return false;
  // Held while deciding; a lock left by a killed copy is taken over.
  QLockFile settling(socket_path_ + QStringLiteral(".lock"));
  settling.tryLock(kSettleMs);
  if (AskToShow()) return true;

  // Nobody answered: what is there is a killed copy's socket, or nothing.
  QLocalServer::removeServer(socket_path_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socket_path_)) {
    server_.reset();  // this copy runs on its own
    return false;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                   [this] { Answer(); });
  return false;
}

bool SingleInstance::AskToShow() const {
  QLocalSocket socket;
  socket.connectToServer(socket_path_);
  if (!socket.waitForConnected(kConnectMs)) return false;
  socket.write(kShow);
  socket.waitForBytesWritten(kAnswerMs);
  // The first copy is there: whether it answers in time or not, a second copy would only race
  // it for the settings.
  if (!socket.canReadLine()) socket.waitForReadyRead(kAnswerMs);
  return true;
}

void SingleInstance::Answer() {
  while (QLocalSocket* connection = server_->nextPendingConnection()) {
    QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    QObject::connect(connection, &QLocalSocket::readyRead, connection,
                     [this, connection] { Read(*connection); });
    // The request may have come with the connection.
    Read(*connection);
  }
}

void SingleInstance::Read(QLocalSocket& connection) {
  if (!connection.canReadLine()) return;
  const bool show = connection.readLine() == kShow;
  connection.write(kShown);
  connection.disconnectFromServer();
  if (show && on_another_start_) on_another_start_();
}

}  // namespace ombrisk
