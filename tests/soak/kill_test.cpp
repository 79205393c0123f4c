// Kills the settings store in the middle of its writes, 200 times. The driver writes the known
// sequence of kill_sequence.h into a real settings file and acknowledges each write once
// WriteSetting has returned; the test kills it with SIGKILL at a random moment, then reads the
// file in a fresh process. The file must hold exactly the writes up to the last acknowledged
// one, or up to the one in flight: every key its latest value of that prefix, never garbage,
// never an older value, never a lost key.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/soak/kill_sequence.h"

extern char** environ;

namespace ombrisk::testing::kill {
namespace {

constexpr int kKills = 200;
// Generous for a loaded machine, far below the half minute a lock left by a dead writer costs.
constexpr int kFirstWriteWithinMs = 10000;

struct Child {
  pid_t pid = -1;
  int out = -1;  // the read end of its standard output
};

Child Spawn(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (error != 0) {
    ::close(pipe_fds[0]);
    return {};
  }
  return {pid, pipe_fds[0]};
}

// Reads what is there within `timeout_ms` (or up to end of file when -1 and the writer is gone).
std::string ReadSome(int fd, int timeout_ms) {
  std::string text;
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, timeout_ms) > 0) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (timeout_ms >= 0 && text.find('\n') != std::string::npos) break;
  }
  return text;
}

std::optional<std::int64_t> LastAcknowledged(const std::string& output) {
  std::optional<std::int64_t> last;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    last = std::stoll(output.substr(start, end - start));
  }
  return last;
}

std::string FromHex(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return text;
}

// The keys as stored: nothing for a missing key.
std::vector<std::optional<std::string>> Dump(const std::string& home) {
  const Child child = Spawn({KILL_DRIVER_PATH, "dump", home});
  EXPECT_GT(child.pid, 0);
  const std::string output = ReadSome(child.out, -1);
  ::close(child.out);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the dump failed: " << output;
  std::vector<std::optional<std::string>> values;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = output.substr(start, end - start);
    const std::string value = line.substr(line.find('\t') + 1);
    values.push_back(value == "-" ? std::nullopt : std::optional<std::string>(FromHex(value)));
  }
  return values;
}

// Where a process stands: its name, state and what it waits in.
std::string DescribeProcess(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream stat(proc + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return "process " + std::to_string(pid) + " gone";
  std::ifstream wchan(proc + "/wchan");
  std::string waits;
  std::getline(wchan, waits);
  return "process " + line.substr(0, 60) + " waiting in " + waits;
}

// The lock file as the next writer finds it: whom it names, and whether that one lives.
std::string DescribeLock(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no lock file";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string described = "the lock file holds \"";
  for (char c : text) described += c == '\n' ? std::string("\\n") : std::string(1, c);
  described += "\"";
  const long pid = std::strtol(text.c_str(), nullptr, 10);
  if (pid > 0) described += ", its writer " + DescribeProcess(static_cast<pid_t>(pid));
  return described;
}

// The other files in the settings file's folder, each with its size.
std::string Beside(const std::string& home) {
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(home + "/Vellicor")) {
    if (entry.path().filename() == "Vellicor.conf") continue;
    names += " " + entry.path().filename().string() + " (" + std::to_string(entry.file_size()) +
             " bytes)";
  }
  return names;
}

// What the file holds after the writes 0..last: each key's latest write, if any.
std::vector<std::optional<std::string>> AfterWrites(std::int64_t last) {
  std::vector<std::optional<std::string>> values(kKeys.size());
  for (std::int64_t w = std::max<std::int64_t>(0, last - 2); w <= last; ++w) {
    values[static_cast<std::size_t>(w % 3)] = ValueFor(w);
  }
  return values;
}

TEST(KillDuringWrites, TheFileHoldsEveryAcknowledgedWriteAndNothingElse) {
  // A kill does not lose the page cache, so a memory file system tells as much as a disk here,
  // and it does not make every write wait for one.
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  std::string home_template = (base / "ombrisk-kill-XXXXXX").string();
  ASSERT_NE(::mkdtemp(home_template.data()), nullptr);
  const std::string home = home_template;

  std::mt19937 random(4242);
  std::int64_t next = 0;  // the first write of the next run
  int runs_with_writes = 0;
  std::int64_t acknowledged_total = 0;
  int in_flight_landed = 0;

  for (int run = 0; run < kKills; ++run) {
    const Child child = Spawn({KILL_DRIVER_PATH, "write", home, std::to_string(next)});
    ASSERT_GT(child.pid, 0) << "cannot start " << KILL_DRIVER_PATH;
    std::string output;
    if (random() % 5 != 0) {
      // Mostly: once it is writing, at a random moment of the next 15 ms. What an earlier kill
      // left behind must not hold up its first write (a lock file of a dead writer, say).
      output = ReadSome(child.out, kFirstWriteWithinMs);
      if (output.empty()) {
        const std::string lock = DescribeLock(home + "/Vellicor/Vellicor.conf.lock");
        const std::string driver = DescribeProcess(child.pid);
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
        FAIL() << "run " << run << ": no write within " << kFirstWriteWithinMs
               << " ms of the start after an earlier kill; " << lock << "; the driver: " << driver
               << "; beside the settings file:" << Beside(home);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
    } else {
      // Sometimes: while it starts, or in its first write.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    }
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    output += ReadSome(child.out, -1);
    ::close(child.out);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "run " << run << ": the driver stopped by itself (status " << status << ")";

    const std::optional<std::int64_t> acked = LastAcknowledged(output);
    const std::int64_t done = acked ? *acked : next - 1;
    if (acked) {
      ++runs_with_writes;
      acknowledged_total += *acked - next + 1;
    }

    const auto stored = Dump(home);
    ASSERT_EQ(stored.size(), kKeys.size()) << "run " << run;
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      if (stored[k]) {
        ASSERT_TRUE(WriteOf(k, *stored[k]).has_value())
            << "run " << run << ": " << kKeys[k] << " holds garbage: \"" << *stored[k] << "\"";
      }
    }
    if (stored == AfterWrites(done)) {
      next = done + 1;
    } else if (stored == AfterWrites(done + 1)) {
      next = done + 2;  // the write in flight reached the disk before its acknowledgement
      ++in_flight_landed;
    } else {
      std::string held;
      for (std::size_t k = 0; k < kKeys.size(); ++k) {
        held += std::string(kKeys[k]) + "=" + (stored[k] ? *stored[k] : "<missing>") + "; ";
      }
      FAIL() << "run " << run << ": after write " << done << " was acknowledged the file holds "
             << held;
    }
  }

  const std::string leftovers = Beside(home);
  std::printf(
      "kill: %d kills, %d while writing, %lld writes acknowledged, %d in-flight writes "
      "landed; left beside the settings file:%s\n",
      kKills, runs_with_writes, static_cast<long long>(acknowledged_total), in_flight_landed,
      leftovers.empty() ? " nothing" : leftovers.c_str());
  EXPECT_GE(runs_with_writes, kKills / 2) << "too few kills hit the driver while it was writing";
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace ombrisk::testing::kill
