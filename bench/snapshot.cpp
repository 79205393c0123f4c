// What one read of CIpHelper::Interfaces() costs with the rtnetlink source (and the source's
// two calls alone), against what the kernel makes any reader pay: a bare RTM_GETLINK dump
// (socket, request, every datagram received, messages walked, nothing parsed), and a parse of
// /proc/net/dev. Measured at 4, 100, 1000 and 4000 interfaces (lo and ifb links), each scale in
// a network namespace of its own that the program makes, enters and removes; needs root.
//
// The reads are measured in interleaved rounds, so that a busy machine's noise lands on all of
// them alike: a round times a batch of each read in turn (bare dump, snapshot, query, proc, and
// the reverse order every other round, so that drift within a round evens out), and each
// round's times are divided by the bare dump's of the same round. After the runs it prints per
// scale the median time per read, and the median of the rounds' ratios with their spread.
//
//   bench_snapshot [--rounds=N] [benchmark flags]   N rounds per scale (default 31, at least 3)
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <sched.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/message_box.h"
#include "stats/c_ip_helper.h"
#include "stats/if_table_query_linux.h"

namespace {

constexpr int kScales[] = {4, 100, 1000, 4000};

// A batch lasts about this long: as many reads as the bare dump needs for it (at least one).
constexpr std::chrono::milliseconds kBatch{20};
int g_rounds = 31;

// One namespace per scale, entered by the run of that scale: lo and ifb links.
std::string g_prefix;
std::map<int, int> g_namespace_fds;

struct SilentMessageBox : ombrisk::MessageBox {
  int shown = 0;
  void Show(const std::string&, const std::string&) override { ++shown; }
};

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string NamespaceName(int scale) { return g_prefix + std::to_string(scale); }

// Makes the namespace of one scale: lo up and scale - 1 ifb links, added in one batch.
bool MakeNamespace(int scale) {
  const std::string ns = NamespaceName(scale);
  if (!Shell("ip netns add " + ns)) return false;
  const std::string batch = "/tmp/" + ns + ".batch";
  FILE* f = std::fopen(batch.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "link set lo up\n");
  for (int i = 1; i < scale; ++i) std::fprintf(f, "link add ombrb%d type ifb\n", i);
  std::fclose(f);
  const bool made = Shell("ip -n " + ns + " -batch " + batch);
  std::remove(batch.c_str());
  const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
  if (!made || fd < 0) return false;
  g_namespace_fds[scale] = fd;
  return true;
}

void RemoveNamespaces() {
  for (const auto& [scale, fd] : g_namespace_fds) {
    close(fd);
    Shell("ip netns del " + NamespaceName(scale));
  }
}

// Every run starts by entering the namespace of its scale.
void ScaleSetup(const benchmark::State& state) {
  if (setns(g_namespace_fds.at(static_cast<int>(state.range(0))), CLONE_NEWNET) != 0) {
    std::abort();
  }
}

// The reads measured; each returns how many interfaces it saw, and keeps what it keeps from
// one read to the next (a socket, a reader, a buffer) as the program would.

// The program's snapshot: both table queries, the parse, the records.
class Snapshot {
 public:
  int Read() {
    auto collection = reader_.Interfaces();
    benchmark::DoNotOptimize(collection);
    return collection->Count();
  }

 private:
  ombrisk::IfTableQueryLinux query_;
  SilentMessageBox box_;
  ombrisk::CIpHelper reader_{query_, box_};
};

// The Linux source alone: both calls of one read, the rows laid out, no records.
class TableQuery {
 public:
  int Read() {
    std::uint32_t size = 0;
    query_.GetIfTable(nullptr, &size, false);
    buffer_.resize(size);
    if (query_.GetIfTable(buffer_.data(), &size, false) != 0) return -1;
    int count = 0;
    std::memcpy(&count, buffer_.data(), sizeof count);
    benchmark::DoNotOptimize(buffer_.data());
    return count;
  }

 private:
  ombrisk::IfTableQueryLinux query_;
  std::vector<std::uint8_t> buffer_;
};

// The baseline: a request on one open socket, every datagram of the dump received and its
// messages walked. The socket is opened once, as the program's source keeps its own.
class BareDump {
 public:
  BareDump() : fd_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // Unbound, the socket reads nothing and every read fails its count.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~BareDump() { close(fd_); }
  BareDump(const BareDump&) = delete;
  BareDump& operator=(const BareDump&) = delete;

  int Read() {
    struct {
      nlmsghdr header;
      ifinfomsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifi_family = AF_UNSPEC;
    send(fd_, &request, request.header.nlmsg_len, 0);
    int links = 0;
    bool done = false;
    while (!done) {
      const ssize_t n = recv(fd_, buffer_.data(), buffer_.size(), 0);
      if (n <= 0) return -1;
      int left = static_cast<int>(n);
      for (auto* msg = reinterpret_cast<nlmsghdr*>(buffer_.data()); NLMSG_OK(msg, left);
           msg = NLMSG_NEXT(msg, left)) {
        if (msg->nlmsg_type == NLMSG_DONE || msg->nlmsg_type == NLMSG_ERROR) {
          done = true;
          break;
        }
        if (msg->nlmsg_type == RTM_NEWLINK) ++links;
      }
    }
    benchmark::DoNotOptimize(links);
    return links;
  }

 private:
  int fd_;
  std::vector<char> buffer_ = std::vector<char>(std::size_t{64} * 1024);
};

// /proc/net/dev read whole and parsed: the name and the sixteen counters of every line.
class ProcNetDev {
 public:
  int Read() {
    text_.clear();
    const int fd = open("/proc/thread-self/net/dev", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = 0;
    while ((n = read(fd, chunk_.data(), chunk_.size())) > 0) {
      text_.append(chunk_.data(), static_cast<std::size_t>(n));
    }
    close(fd);
    int links = 0;
    unsigned long long sum = 0;
    std::size_t line = text_.find('\n', text_.find('\n') + 1) + 1;  // two header lines
    while (line < text_.size()) {
      const std::size_t colon = text_.find(':', line);
      const std::size_t end = text_.find('\n', line);
      const char* p = text_.c_str() + colon + 1;
      for (int i = 0; i < 16; ++i) {
        char* next = nullptr;
        sum += std::strtoull(p, &next, 10);
        p = next;
      }
      ++links;
      line = end + 1;
    }
    benchmark::DoNotOptimize(sum);
    return links;
  }

 private:
  std::string text_;
  std::vector<char> chunk_ = std::vector<char>(std::size_t{64} * 1024);
};

// The reads in the order of the even rounds; odd rounds take them in reverse. The bare dump
// and the snapshot stay neighbours either way.
enum Read : std::size_t { kDump, kSnapshot, kQuery, kProc, kReads };
constexpr const char* kReadNames[kReads] = {"dump", "snapshot", "query", "proc"};
constexpr const char* kWrongCount[kReads] = {"dump: wrong link count", "snapshot: wrong row count",
                                             "query: wrong row count", "proc: wrong line count"};

struct Batch {
  double real;  // seconds per read
  double cpu;
};

// Per scale: the reads per batch and every round's batches.
struct Rounds {
  int reads = 0;
  std::vector<std::array<Batch, kReads>> rounds;
};
std::map<int, Rounds> g_results;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// `reads` reads in a row; none where one of them saw the wrong number of interfaces.
bool TimeBatch(const std::function<int()>& read, int reads, int expected, Batch& batch) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = ThreadCpuSeconds();
  for (int i = 0; i < reads; ++i) {
    if (read() != expected) return false;
  }
  const double cpu = ThreadCpuSeconds() - cpu_start;
  const std::chrono::duration<double> real = std::chrono::steady_clock::now() - start;
  batch = {real.count() / reads, cpu / reads};
  return true;
}

// One scale: each iteration of the loop is one round, its manual time the round's length.
void BM_Rounds(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Snapshot snapshot;
  TableQuery query;
  BareDump dump;
  ProcNetDev proc;
  const std::array<std::function<int()>, kReads> reads = {
      [&] { return dump.Read(); }, [&] { return snapshot.Read(); }, [&] { return query.Read(); },
      [&] { return proc.Read(); }};

  // A read of each warms the sockets and buffers; then as many bare dumps as fill one batch
  // set the reads per batch.
  std::array<Batch, kReads> round{};
  for (std::size_t r = 0; r < kReads; ++r) {
    if (!TimeBatch(reads[r], 1, scale, round[r])) {
      state.SkipWithError(kWrongCount[r]);
      return;
    }
  }
  Rounds& result = g_results[scale];
  result.reads = 0;
  result.rounds.clear();
  const auto start = std::chrono::steady_clock::now();
  do {
    reads[kDump]();
    ++result.reads;
  } while (std::chrono::steady_clock::now() - start < kBatch);

  for (auto _ : state) {
    const bool reverse = result.rounds.size() % 2 == 1;
    double length = 0;
    for (std::size_t k = 0; k < kReads; ++k) {
      const std::size_t r = reverse ? kReads - 1 - k : k;
      if (!TimeBatch(reads[r], result.reads, scale, round[r])) {
        state.SkipWithError(kWrongCount[r]);
        g_results.erase(scale);
        return;
      }
      length += round[r].real * result.reads;
    }
    state.SetIterationTime(length);
    result.rounds.push_back(round);
  }
  state.counters["reads"] = result.reads;
}

// The median and the quartiles of some values (interpolated between neighbours).
struct Spread {
  double median;
  double low;   // first quartile
  double high;  // third quartile
  double min;
  double max;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto at = [&values](double q) {
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double part = position - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * part;
  };
  return {at(0.5), at(0.25), at(0.75), values.front(), values.back()};
}

// "1.08-1.34x"
std::string Range(double low, double high) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f-%.2fx", low, high);
  return text;
}

// Per scale and read: the median real time per read, and the median of the rounds' ratios to
// the bare dump of the same round with their interquartile range and their extremes; the same
// median in CPU time.
void PrintRounds() {
  std::printf(
      "\ninterleaved rounds: dump = the bare rtnetlink dump, snapshot = CIpHelper::Interfaces(),\n"
      "query = the source's two calls alone, proc = the /proc/net/dev parse\n");
  std::printf(
      "real time per read (us, median of the rounds); ratio to the bare dump of the same round "
      "(median, interquartile range, min-max; median in CPU time)\n");
  std::printf("%10s %6s %6s %8s %10s %7s %13s %13s %9s\n", "interfaces", "rounds", "reads", "read",
              "time", "ratio", "interquartile", "min-max", "CPU ratio");
  for (const int scale : kScales) {
    const auto found = g_results.find(scale);
    if (found == g_results.end() || found->second.rounds.empty()) continue;
    const Rounds& result = found->second;
    for (std::size_t r = 0; r < kReads; ++r) {
      std::vector<double> times;
      std::vector<double> ratios;
      std::vector<double> cpu_ratios;
      for (const auto& round : result.rounds) {
        times.push_back(round[r].real * 1e6);
        ratios.push_back(round[r].real / round[kDump].real);
        cpu_ratios.push_back(round[r].cpu / round[kDump].cpu);
      }
      const Spread time = SpreadOf(times);
      std::printf("%10d %6zu %6d %8s %10.1f", scale, result.rounds.size(), result.reads,
                  kReadNames[r], time.median);
      if (r != kDump) {
        const Spread ratio = SpreadOf(ratios);
        std::printf(" %6.2fx %13s %13s %8.2fx", ratio.median, Range(ratio.low, ratio.high).c_str(),
                    Range(ratio.min, ratio.max).c_str(), SpreadOf(cpu_ratios).median);
      }
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      g_rounds = std::max(3, std::atoi(argv[i] + 9));
    } else {
      std::fprintf(stderr, "bench_snapshot: unknown argument %s\n", argv[i]);
      return 1;
    }
  }
  if (geteuid() != 0) {
    std::fprintf(stderr, "bench_snapshot: needs root to make a network namespace\n");
    return 1;
  }
  g_prefix = "ombrisk-bench-" + std::to_string(getpid()) + "-";
  std::atexit(RemoveNamespaces);
  for (const int scale : kScales) {
    if (!MakeNamespace(scale)) {
      std::fprintf(stderr, "bench_snapshot: cannot make the namespace of %d links\n", scale);
      return 1;
    }
  }

  for (const int scale : kScales) {
    benchmark::RegisterBenchmark("BM_Rounds", BM_Rounds)
        ->Arg(scale)
        ->Setup(ScaleSetup)
        ->Iterations(g_rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  PrintRounds();
  benchmark::Shutdown();
  return 0;
}
