#include "ui/qt/single_instance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "persist/xdg_linux.h"

namespace ombrisk {
namespace {

constexpr std::string_view kShow = "show\n";
constexpr std::string_view kShown = "shown\n";
// A request is one short line; a connection that sends more is no later start of ours.
constexpr std::size_t kLongestRequest = 64;
// How long a second start waits for the first copy: to connect, and for its answer.
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
// Two starts at the same moment (the logon start and a click) settle who listens one at a time.
constexpr int kSettleMs = 5000;
// The first copy holds this many connections at most while their requests come. A later start
// sends its line as soon as it is connected, so it is read when it is taken; a connection that
// sends nothing gives way to newer ones, and goes after a while without a whole line anyway.
constexpr std::size_t kMostPending = 8;
constexpr std::chrono::milliseconds kLineTime(2000);
constexpr std::chrono::milliseconds kSweepStep(250);
// Connections taken (or found gone) at one call, so that a flood of them cannot hold the event
// loop (the tick, the ledger's save) for longer than a few of them take.
constexpr int kMostAcceptedAtOnce = 16;
// When no connection can be taken (out of descriptors or memory) the listener, whose notifier
// would wake the loop again at once while any waits, is left alone for this long.
constexpr int kBackOffMs = 500;

// A folder is trusted when it is a real folder (no link), the user's own, and nobody else may
// write into it: another user could otherwise put a socket of their own in its place.
bool PrivateFolder(const QByteArray& path) {
  return FolderDistrust(path.toStdString(), /*follow_link=*/false).empty();
}

QString SessionFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && PrivateFolder(runtime)) return QString::fromLocal8Bit(runtime);
  // No runtime folder: one of the user's own in the temporary folder.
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
  // Only letters, digits and "_.-" go into the socket's name; anything else becomes "_".
  QString name = QString::fromLocal8Bit(display);
  for (QChar& c : name) {
    const char16_t unit = c.unicode();
    const bool plain = (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
                       (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'.' ||
                       unit == u'-';
    if (!plain) c = u'_';
  }
  return name.isEmpty() ? QStringLiteral("none") : name;
}

// The socket's address, false when the path does not fit in one.
bool AddressOf(const QString& path, sockaddr_un& address) {
  const QByteArray encoded = QFile::encodeName(path);
  address = {};
  address.sun_family = AF_UNIX;
  if (encoded.isEmpty() || static_cast<std::size_t>(encoded.size()) >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
  return true;
}

// Waits up to `ms` for `events` on `fd`; false on a timeout or an error.
bool WaitFor(int fd, short events, int ms) {
  pollfd entry{fd, events, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, ms);
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (entry.revents & events) != 0;
}

// Sends all of `bytes` within `ms`, never raising SIGPIPE.
bool SendAll(int fd, std::string_view bytes, int ms) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, ms)) {
      continue;
    }
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

struct SingleInstance::Connection {
  Descriptor fd;
  Notifier notifier;
  std::string received;
  std::chrono::steady_clock::time_point deadline;
  Connection(int descriptor, std::chrono::steady_clock::time_point until)
      : fd(descriptor), deadline(until) {}
};

void SingleInstance::NotifierDeleter::operator()(QSocketNotifier* notifier) const {
  notifier->setEnabled(false);
  notifier->deleteLater();
}

QString SingleInstance::SocketPath() {
  const QString folder = SessionFolder();
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/ombrisk-") + DisplayName() + QStringLiteral(".socket");
}

SingleInstance::SingleInstance(QString socket_path) : socket_path_(std::move(socket_path)) {}

SingleInstance::~SingleInstance() {
  sweep_.reset();
  connections_.clear();
  if (listener_.Get() < 0) return;
  listening_.reset();
  ::unlink(QFile::encodeName(socket_path_).constData());
}

bool SingleInstance::HandOver() {
  if (socket_path_.isEmpty()) return false;
  // Held while deciding; a lock left by a killed copy is taken over.
  QLockFile settling(socket_path_ + QStringLiteral(".lock"));
  settling.tryLock(kSettleMs);
  if (AskToShow()) return true;
  // Nobody answered: this copy runs, as the first one when it can listen, else on its own.
  Listen();
  return false;
}

bool SingleInstance::AskToShow() const {
  sockaddr_un address{};
  if (!AddressOf(socket_path_, address)) return false;
  const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0) return false;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
  const auto* generic = reinterpret_cast<const sockaddr*>(&address);
  if (::connect(fd.Get(), generic, sizeof address) != 0) {
    // A full backlog: the first copy is there, but busy.
    if (errno != EAGAIN && errno != EINPROGRESS) return false;
    if (!WaitFor(fd.Get(), POLLOUT, kConnectMs)) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      return false;
    }
  }
  // The first copy is there: whether it answers in time or not, a second copy would only race
  // it for the settings.
  if (SendAll(fd.Get(), kShow, kAnswerMs)) WaitFor(fd.Get(), POLLIN, kAnswerMs);
  return true;
}

bool SingleInstance::Listen() {
  sockaddr_un address{};
  if (!AddressOf(socket_path_, address)) return false;
  // What is there is a killed copy's socket, or nothing; anything else is left alone, and then
  // the bind below fails.
  struct stat facts {};
  if (::lstat(address.sun_path, &facts) == 0 && S_ISSOCK(facts.st_mode)) {
    ::unlink(address.sun_path);
  }
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0) return false;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
  const auto* generic = reinterpret_cast<const sockaddr*>(&address);
  // Only the user may connect; the folder is the user's alone as well.
  if (::bind(fd.Get(), generic, sizeof address) != 0 ||
      ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd.Get(), SOMAXCONN) != 0) {
    return false;
  }
  listener_ = std::move(fd);
  listening_ = Notifier(new QSocketNotifier(listener_.Get(), QSocketNotifier::Read));
  QObject::connect(listening_.get(), &QSocketNotifier::activated, listening_.get(),
                   [this] { Answer(); });
  sweep_ = std::make_unique<QTimer>();
  sweep_->setInterval(kSweepStep);
  QObject::connect(sweep_.get(), &QTimer::timeout, sweep_.get(), [this] { Sweep(); });
  return true;
}

void SingleInstance::Answer() {
  for (int taken = 0; taken < kMostAcceptedAtOnce; ++taken) {
    const int fd = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;  // the next one may be there
      if (errno != EAGAIN && errno != EWOULDBLOCK) BackOff();
      return;  // none waiting any more, or none can be taken now
    }
    if (connections_.size() >= kMostPending) connections_.erase(connections_.begin());
    auto connection =
        std::make_unique<Connection>(fd, std::chrono::steady_clock::now() + kLineTime);
    Connection& added = *connection;
    added.notifier = Notifier(new QSocketNotifier(fd, QSocketNotifier::Read));
    QObject::connect(added.notifier.get(), &QSocketNotifier::activated, added.notifier.get(),
                     [this, &added] { Read(added); });
    connections_.push_back(std::move(connection));
    if (!sweep_->isActive()) sweep_->start();
    // The request may have come with the connection.
    Read(added);
  }
}

void SingleInstance::BackOff() {
  listening_->setEnabled(false);
  QTimer::singleShot(kBackOffMs, listening_.get(), [this] { listening_->setEnabled(true); });
}

void SingleInstance::Sweep() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(connections_, [now](const auto& held) { return held->deadline <= now; });
  if (connections_.empty()) sweep_->stop();
}

void SingleInstance::Read(Connection& connection) {
  char buffer[kLongestRequest];
  for (;;) {
    const ssize_t got = ::recv(connection.fd.Get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
    if (got <= 0) {  // gone before its request was whole
      Drop(connection);
      return;
    }
    connection.received.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = connection.received.find('\n');
    if (end == std::string::npos) {
      if (connection.received.size() <= kLongestRequest) continue;
      Drop(connection);
      return;
    }
    const bool show = connection.received.substr(0, end + 1) == kShow;
    SendAll(connection.fd.Get(), kShown, 0);
    Drop(connection);  // `connection` is gone from here on
    if (show && on_another_start_) on_another_start_();
    return;
  }
}

void SingleInstance::Drop(const Connection& connection) {
  const auto found =
      std::find_if(connections_.begin(), connections_.end(),
                   [&connection](const auto& held) { return held.get() == &connection; });
  if (found != connections_.end()) connections_.erase(found);
}

}  // namespace ombrisk
