// The least a refresh like the program's can cost: wake five times a second and take the
// interface table from the kernel once, as each refresh does, and nothing else (no parsing, no
// window, no records). bench/idle.sh runs it beside the program as a floor:
//
//   bench_idle_floor plain   a loop that sleeps to the next 200 ms and takes the dump
//   bench_idle_floor tray    the same dump from a Qt timer in a program with a tray icon
//
// Both read with one socket and reads of 64 KiB, as the program does.
#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <time.h>

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr long kIntervalNs = 200'000'000;
constexpr long kSecondNs = 1'000'000'000;

class LinkDump {
 public:
  LinkDump() : fd_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
  ~LinkDump() {
    if (fd_ >= 0) close(fd_);
  }
  LinkDump(const LinkDump&) = delete;
  LinkDump& operator=(const LinkDump&) = delete;

  bool Open() const { return fd_ >= 0; }

  // One whole dump of the links, read to its end.
  void Take() {
    struct {
      nlmsghdr header;
      ifinfomsg link;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++sequence_;
    if (send(fd_, &request, sizeof request, 0) < 0) return;
    for (;;) {
      ssize_t left = recv(fd_, buffer_.data(), buffer_.size(), 0);
      if (left <= 0) return;
      for (auto* msg = reinterpret_cast<nlmsghdr*>(buffer_.data()); NLMSG_OK(msg, left);
           msg = NLMSG_NEXT(msg, left)) {
        if (msg->nlmsg_type == NLMSG_DONE || msg->nlmsg_type == NLMSG_ERROR) return;
      }
    }
  }

 private:
  int fd_;
  unsigned sequence_ = 0;
  alignas(nlmsghdr) std::array<char, std::size_t{64} * 1024> buffer_{};
};

int Plain(LinkDump& dump) {
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    next.tv_nsec += kIntervalNs;
    if (next.tv_nsec >= kSecondNs) {
      next.tv_nsec -= kSecondNs;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    dump.Take();
  }
}

int Tray(int argc, char** argv, LinkDump& dump) {
  QApplication app(argc, argv);
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::darkGreen);
  QSystemTrayIcon icon{QIcon(pixmap)};
  icon.show();
  QTimer timer;
  timer.setInterval(static_cast<int>(kIntervalNs / 1'000'000));
  timer.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&dump] { dump.Take(); });
  timer.start();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "plain" && mode != "tray") {
    std::fprintf(stderr, "usage: bench_idle_floor plain|tray\n");
    return 2;
  }
  LinkDump dump;
  if (!dump.Open()) {
    std::perror("bench_idle_floor: netlink socket");
    return 1;
  }
  return mode == "plain" ? Plain(dump) : Tray(argc, argv, dump);
}
