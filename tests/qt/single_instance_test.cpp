// The hand-over as the program runs it, in processes of its own (tests/qt/hand_over_peer.cpp):
// a first copy that listens, later starts that hand over to it, and what else may reach its
// socket: connections that send nothing or never end their line, a flood of them beyond the
// copy's descriptors, and a copy that has no descriptor left. None of it may spin the copy's
// event loop or keep a real later start from being answered.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A peer process and the pipe its lines come through.
class Peer {
 public:
  // Starts the peer on `socket`; `descriptors` > 0 limits its open files as RLIMIT_NOFILE does.
  Peer(const std::string& socket, std::vector<std::string> options = {}, rlim_t descriptors = 0) {
    int out[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> words = {HAND_OVER_PEER, socket};
    words.insert(words.end(), options.begin(), options.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      if (descriptors > 0) {
        const rlimit limit{descriptors, descriptors};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Peer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // The next line it prints within `ms`, without its line end; nothing on a timeout or its end.
  std::optional<std::string> Line(int ms = 15000) {
    for (;;) {
      const std::size_t end = buffered_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      pollfd entry{out_, POLLIN, 0};
      if (::poll(&entry, 1, ms) != 1) return std::nullopt;
      char chunk[256];
      const ssize_t got = ::read(out_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  // Its exit status, waiting up to `ms`; nothing while it runs.
  std::optional<int> Status(int ms = 15000) {
    for (int waited = 0; waited <= ms; waited += 50) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(50 * 1000);
    }
    return std::nullopt;
  }
  // Processor time it has used so far, in seconds (user and system).
  double CpuSeconds() const {
    FILE* stat = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
    if (stat == nullptr) return -1;
    char text[1024] = {};
    const std::size_t size = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    // Fields 14 and 15, counted after the command's closing parenthesis (field 2).
    const char* field = std::strrchr(text, ')');
    if (field == nullptr || size == 0) return -1;
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (std::sscanf(field + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                    &system) != 2) {
      return -1;
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffered_;
};

// A connection to the socket (blocking), or -1.
int Connect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the other end closes `fd` within `ms` (any bytes it sends first are read past).
bool ClosedWithin(int fd, int ms) {
  for (;;) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, ms) != 1) return false;
    char chunk[64];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return true;
  }
}

class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ombrisk-hand-over-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    socket_ = folder_ + "/ombrisk-test.socket";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A later start: it hands over, ends with status 0, and the first copy was asked to show.
  void ExpectALaterStartIsShown(Peer& first) const {
    Peer later(socket_);
    EXPECT_EQ(later.Line(), "handed over");
    EXPECT_EQ(later.Status(), 0);
    EXPECT_EQ(first.Line(), "another start") << "the first copy was not asked to show";
  }

  std::string folder_;
  std::string socket_;
};

TEST_F(HandOverTest, ALaterStartHandsOverAndTheFirstShows) {
  Peer first(socket_);
  ASSERT_EQ(first.Line(), "listening");
  ExpectALaterStartIsShown(first);
  ExpectALaterStartIsShown(first);
}

// A connection that never ends its line is closed after a short while, whatever it sent: nothing,
// a request cut short, as many bytes as a request may have.
TEST_F(HandOverTest, AConnectionWithoutAWholeLineIsClosedAfterAWhile) {
  Peer first(socket_);
  ASSERT_EQ(first.Line(), "listening");
  const std::vector<std::string> sent = {"", "sho", std::string(64, 'x')};
  std::vector<int> connections;
  for (const std::string& bytes : sent) {
    const int fd = Connect(socket_);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    connections.push_back(fd);
  }
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_TRUE(ClosedWithin(connections[i], 10000)) << "held after " << sent[i].size() << " bytes";
    ::close(connections[i]);
  }
  ExpectALaterStartIsShown(first);
}

// An ordinary user's 1,024 open files and 1,300 connections that send nothing: the first copy
// neither spins (level-triggered, a listener it cannot take a connection from wakes its loop
// at once) nor misses the real later start that comes meanwhile.
TEST_F(HandOverTest, AFloodOfIdleConnectionsNeitherSpinsTheCopyNorHoldsUpALaterStart) {
  constexpr int kFlood = 1300;
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  if (own.rlim_max < kFlood + 200) GTEST_SKIP() << "this process may open too few files";
  const rlimit raised{own.rlim_max, own.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);

  Peer first(socket_, {}, 1024);
  ASSERT_EQ(first.Line(), "listening");
  std::vector<int> flood;
  for (int i = 0; i < kFlood; ++i) {
    const int fd = Connect(socket_);
    if (fd >= 0) flood.push_back(fd);
  }
  EXPECT_EQ(flood.size(), static_cast<std::size_t>(kFlood));
  ::usleep(300 * 1000);
  const double before = first.CpuSeconds();
  ::usleep(1000 * 1000);
  const double used = first.CpuSeconds() - before;
  ASSERT_GE(before, 0);
  EXPECT_LT(used, 0.25) << "the first copy used " << used << " s of a second's processor time";
  ExpectALaterStartIsShown(first);
  for (const int fd : flood) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &own);
}

// A copy with no descriptor left cannot take a connection: it leaves the socket alone for a
// while rather than spin on it, and answers the start that waited once it has descriptors again.
TEST_F(HandOverTest, ACopyOutOfDescriptorsBacksOffAndAnswersLater) {
  Peer first(socket_, {"--exhaust"});
  ASSERT_EQ(first.Line(), "listening");
  ASSERT_EQ(first.Line(), "exhausted");
  const int waiting = Connect(socket_);
  ASSERT_GE(waiting, 0);
  ASSERT_EQ(::send(waiting, "show\n", 5, MSG_NOSIGNAL), 5);
  const double before = first.CpuSeconds();
  ::usleep(1000 * 1000);
  const double used = first.CpuSeconds() - before;
  ASSERT_GE(before, 0);
  EXPECT_LT(used, 0.25) << "the first copy used " << used << " s of a second's processor time";
  EXPECT_EQ(first.Line(), "released");
  EXPECT_EQ(first.Line(), "another start");
  char answer[16] = {};
  pollfd entry{waiting, POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 10000), 1);
  EXPECT_EQ(std::string_view(answer, static_cast<std::size_t>(std::max<ssize_t>(
                                         0, ::recv(waiting, answer, sizeof answer, 0)))),
            "shown\n");
  ::close(waiting);
}

// Only the line "show" asks the first copy to show. Other lines are answered and closed like
// it, but nothing shows: once each connection is closed (the copy asks to show right after it
// closes one) the copy stays quiet, and a real later start is still shown.
TEST_F(HandOverTest, OnlyTheShowLineAsksTheFirstCopyToShow) {
  Peer first(socket_);
  ASSERT_EQ(first.Line(), "listening");
  for (const std::string line :
       {"hide\n", "shown\n", "show \n", "show\r\n", "showx\n", "\n", "SHOW\n"}) {
    const int fd = Connect(socket_);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(line.size()));
    EXPECT_TRUE(ClosedWithin(fd, 10000)) << "not answered: " << line;
    ::close(fd);
    EXPECT_EQ(first.Line(1000), std::nullopt) << "shown for the line " << line;
  }
  ExpectALaterStartIsShown(first);
}

// The copy listens in the session's runtime folder only while nobody else may write in it;
// with a runtime folder open to all (another user could put a socket of theirs in its place)
// it listens in a folder of its own under the temporary folder instead.
TEST_F(HandOverTest, TheSocketGoesToTheRuntimeFolderOnlyWhenItIsPrivate) {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  const std::string runtime = folder_ + "/runtime";
  const std::string temporary = folder_ + "/tmp";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
  const auto sockets_in = [](const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
      if (entry.is_socket()) found.push_back(entry.path().string());
    }
    return found;
  };
  struct Case {
    mode_t mode;
    bool in_runtime;
  };
  for (const Case c : {Case{0700, true}, Case{0777, false}, Case{0703, false}, Case{0701, true}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(runtime.c_str(), c.mode), 0);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    ::setenv("DISPLAY", ":7", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    {
      Peer first("--session");
      ASSERT_EQ(first.Line(), "listening");
      EXPECT_EQ(sockets_in(runtime).size(), c.in_runtime ? 1U : 0U);
      EXPECT_EQ(sockets_in(temporary).size(), c.in_runtime ? 0U : 1U);
    }
    for (const std::string& socket : sockets_in(folder_)) std::filesystem::remove(socket);
  }
  for (const auto& [name, value] : saved) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

}  // namespace
