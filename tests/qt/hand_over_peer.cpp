// The program's hand-over on its own, for the hand-over's tests: started with a socket's path
// (or --session: the session's own, found as the program finds it), it hands over to a copy
// listening there and prints "handed over", or listens there itself,
// prints "listening" and then "another start" for each later start that asked to be shown.
// With --exhaust it then takes every free descriptor, prints "exhausted", and lets them go
// after three seconds ("released"), as a copy out of descriptors would be for a while.
#include <cstdio>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include "ui/qt/single_instance.h"

namespace {

void Say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QCoreApplication app(argc, argv);
  // "--session" listens where the program does: the session's own socket path.
  ombrisk::SingleInstance single_instance(std::strcmp(argv[1], "--session") == 0
                                              ? ombrisk::SingleInstance::SocketPath()
                                              : QString::fromLocal8Bit(argv[1]));
  if (single_instance.HandOver()) {
    Say("handed over");
    return 0;
  }
  single_instance.OnAnotherStart([] { Say("another start"); });
  Say("listening");
  std::vector<int> taken;
  if (argc > 2 && std::strcmp(argv[2], "--exhaust") == 0) {
    for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0;
         fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
      taken.push_back(fd);
    }
    Say("exhausted");
    QTimer::singleShot(3000, &app, [&taken] {
      for (const int fd : taken) ::close(fd);
      taken.clear();
      Say("released");
    });
  }
  return QCoreApplication::exec();
}
