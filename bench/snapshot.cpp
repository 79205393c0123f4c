// What one read of CIpHelper::Interfaces() costs with the rtnetlink source (and the source's
// two calls alone), against what the kernel makes any reader pay: a bare RTM_GETLINK dump
// (socket, request, every datagram received, messages walked, nothing parsed), and a parse of
// /proc/net/dev. Measured at 4, 100, 1000 and 4000 interfaces (lo and ifb links), each scale in
// a network namespace of its own that the program makes, enters and removes; needs root. After
// the runs it prints each one's ratio to the bare dump. Run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true on a busy machine: the medians are compared.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "bench/ratio_reporter.h"
#include "stats/c_ip_helper.h"
#include "stats/if_table_query_linux.h"

namespace {

constexpr int kScales[] = {4, 100, 1000, 4000};

// One namespace per scale, so runs of different scales can interleave: lo and ifb links.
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

void BM_Snapshot(benchmark::State& state) {
  ombrisk::IfTableQueryLinux query;
  SilentMessageBox box;
  ombrisk::CIpHelper reader(query, box);
  for (auto _ : state) {
    auto collection = reader.Interfaces();
    if (collection->Count() != state.range(0)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(collection);
  }
}

// The Linux source alone: both calls of one read, the rows laid out, no records.
void BM_TableQuery(benchmark::State& state) {
  ombrisk::IfTableQueryLinux query;
  std::vector<std::uint8_t> buffer;
  for (auto _ : state) {
    std::uint32_t size = 0;
    query.GetIfTable(nullptr, &size, false);
    buffer.resize(size);
    if (query.GetIfTable(buffer.data(), &size, false) != 0) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(buffer.data());
  }
}

// The baseline: a request on one open socket, every datagram of the dump received and its
// messages walked. The socket is opened once, as the program's source keeps its own.
void BM_BareDump(benchmark::State& state) {
  std::vector<char> buffer(64 * 1024);
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  for (auto _ : state) {
    struct {
      nlmsghdr header;
      ifinfomsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifi_family = AF_UNSPEC;
    send(fd, &request, request.header.nlmsg_len, 0);
    int links = 0;
    bool done = false;
    while (!done) {
      const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      int left = static_cast<int>(n);
      for (auto* msg = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(msg, left);
           msg = NLMSG_NEXT(msg, left)) {
        if (msg->nlmsg_type == NLMSG_DONE || msg->nlmsg_type == NLMSG_ERROR) {
          done = true;
          break;
        }
        if (msg->nlmsg_type == RTM_NEWLINK) ++links;
      }
    }
    if (links != state.range(0)) state.SkipWithError("wrong link count");
    benchmark::DoNotOptimize(links);
  }
  close(fd);
}

// /proc/net/dev read whole and parsed: the name and the sixteen counters of every line.
void BM_ProcNetDev(benchmark::State& state) {
  std::string text;
  for (auto _ : state) {
    text.clear();
    const int fd = open("/proc/thread-self/net/dev", O_RDONLY | O_CLOEXEC);
    char chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    close(fd);
    int links = 0;
    unsigned long long sum = 0;
    std::size_t line = text.find('\n', text.find('\n') + 1) + 1;  // two header lines
    while (line < text.size()) {
      const std::size_t colon = text.find(':', line);
      const std::size_t end = text.find('\n', line);
      const char* p = text.c_str() + colon + 1;
      for (int i = 0; i < 16; ++i) {
        char* next;
        sum += std::strtoull(p, &next, 10);
        p = next;
      }
      ++links;
      line = end + 1;
    }
    if (links != state.range(0)) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(sum);
  }
}

// Each scale's times and their ratios to the bare dump, after the console report.
void PrintRatios(const ombrisk::bench::RatioReporter& reporter) {
  std::printf("\nreal time per read (us), and the ratio to the bare dump (real time; CPU time)\n");
  std::printf("%10s %10s %10s %10s %10s %16s %16s %16s\n", "interfaces", "snapshot", "query",
              "bare dump", "proc", "snapshot/dump", "query/dump", "proc/dump");
  for (const int scale : kScales) {
    // Built in steps: GCC 12 warns falsely (-Wrestrict) on "/" + std::to_string(...).
    std::string suffix = "/";
    suffix += std::to_string(scale);
    suffix += "/real_time";
    const auto s = reporter.Find("BM_Snapshot" + suffix);
    const auto q = reporter.Find("BM_TableQuery" + suffix);
    const auto d = reporter.Find("BM_BareDump" + suffix);
    const auto p = reporter.Find("BM_ProcNetDev" + suffix);
    if (!s || !q || !d || !p) continue;
    // Times are in the runs' unit, microseconds.
    std::printf("%10d %10.1f %10.1f %10.1f %10.1f %7.2fx; %5.2fx %7.2fx; %5.2fx %7.2fx; %5.2fx\n",
                scale, s->real, q->real, d->real, p->real, s->real / d->real, s->cpu / d->cpu,
                q->real / d->real, q->cpu / d->cpu, p->real / d->real, p->cpu / d->cpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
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
    for (auto* bench : {benchmark::RegisterBenchmark("BM_BareDump", BM_BareDump),
                        benchmark::RegisterBenchmark("BM_Snapshot", BM_Snapshot),
                        benchmark::RegisterBenchmark("BM_TableQuery", BM_TableQuery),
                        benchmark::RegisterBenchmark("BM_ProcNetDev", BM_ProcNetDev)}) {
      bench->Arg(scale)->Setup(ScaleSetup)->UseRealTime()->Unit(benchmark::kMicrosecond);
    }
  }
  ombrisk::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
