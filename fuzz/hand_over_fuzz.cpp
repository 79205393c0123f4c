// Fuzzes the hand-over's request as the running copy reads it. The request reader is no
// function of its own: it is the listening side of SingleInstance, reached here as a later
// start reaches it, over the socket. One copy listens for the whole run in a folder of the run's
// own; each input is sent whole by a client that then ends its side, and the copy's event loop
// runs until the copy has closed the connection.
//
// Only a connection whose first line is "show" brings the window up, exactly once; it is
// answered "shown". Nothing else shows it, a connection that sent no line end is answered
// nothing, and every connection is closed by the copy once its client has ended, whatever it
// sent: a held one would pile up descriptors until no start could be answered.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <string_view>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "fuzz/fuzz_check.h"
#include "ui/qt/single_instance.h"

namespace {

// How long the copy may take to close a connection whose client has ended: far more than it
// needs, so that only a connection it holds reaches it.
constexpr auto kClosedWithin = std::chrono::seconds(10);

const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string name = (base / "ombrisk-hand-over-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(name.data()) != nullptr, "cannot make %s", name.c_str());
    std::atexit([] { std::filesystem::remove_all(Scratch()); });
    return std::filesystem::path(name);
  }();
  return folder;
}

struct Listening {
  int shown = 0;  // how often the copy was asked to show its window
  std::string path = (Scratch() / "ombrisk.socket").string();
  ombrisk::SingleInstance copy{QString::fromStdString(path)};
};

Listening& Copy() {
  static int argc = 1;
  static char name[] = "fuzz_hand_over";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  static Listening listening;
  static const bool started = [] {
    FUZZ_CHECK(!listening.copy.HandOver(), "a copy answered in a folder of the run's own");
    listening.copy.OnAnotherStart([] { ++listening.shown; });
    return true;
  }();
  (void)started;
  return listening;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Listening& listening = Copy();
  const std::string_view request(reinterpret_cast<const char*>(data), size);

  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  FUZZ_CHECK(client >= 0, "no socket: %s", std::strerror(errno));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, listening.path.c_str(), listening.path.size());
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
  const auto* generic = reinterpret_cast<const sockaddr*>(&address);
  FUZZ_CHECK(::connect(client, generic, sizeof address) == 0, "the copy takes no connection: %s",
             std::strerror(errno));
  // Sent whole before the copy reads any of it: a request is short, the socket's buffer large.
  std::string_view unsent = request;
  while (!unsent.empty()) {
    const ssize_t sent = ::send(client, unsent.data(), unsent.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EPIPE) break;  // the copy closed it already
    FUZZ_CHECK(sent > 0, "cannot send: %s", std::strerror(errno));
    unsent.remove_prefix(static_cast<std::size_t>(sent));
  }
  ::shutdown(client, SHUT_WR);

  const int shown_before = listening.shown;
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + kClosedWithin;
  for (;;) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pollfd entry{client, POLLIN, 0};
    if (::poll(&entry, 1, 1) == 1) {
      char buffer[256];
      const ssize_t got = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno == ECONNRESET)) break;
      if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
    }
    FUZZ_CHECK(std::chrono::steady_clock::now() < deadline,
               "the copy holds a connection its client ended, after \"%s\"",
               Printable(request).c_str());
  }
  ::close(client);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  const bool show = request.starts_with("show\n");
  FUZZ_CHECK(listening.shown - shown_before == (show ? 1 : 0), "shown %d times for \"%s\"",
             listening.shown - shown_before, Printable(request).c_str());
  if (show) {
    FUZZ_CHECK(answer == "shown\n", "a request to show answered \"%s\"", Printable(answer).c_str());
  } else if (request.find('\n') == std::string_view::npos) {
    FUZZ_CHECK(answer.empty(), "no line answered \"%s\"", Printable(answer).c_str());
  } else {
    FUZZ_CHECK(answer.empty() || answer == "shown\n", "a line answered \"%s\"",
               Printable(answer).c_str());
  }
  return 0;
}
