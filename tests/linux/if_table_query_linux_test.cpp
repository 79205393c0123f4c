// The rtnetlink table source against `ip -s -j link show`, inside network namespaces the test
// makes and removes: veth pairs and ifb links (this kernel has no dummy driver), one alias, and
// UDP traffic between two namespaces so the octet counters move, and more than 4 GiB through a
// veth pair so the 32-bit counters wrap while the full ones go on. Needs root (CI runs as root);
// elsewhere it skips and says why.
#include "stats/if_table_query_linux.h"

#include <array>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "stats/c_ip_helper.h"
#include "stats/if_table.h"
#include "tests/support/fake_message_box.h"
#include "tests/support/namespaces.h"

namespace ombrisk {
namespace {

struct CommandResult {
  int status = -1;
  std::string output;
};

CommandResult Shell(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> chunk{};
  std::size_t n;
  while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    result.output.append(chunk.data(), n);
  result.status = pclose(pipe);
  return result;
}

// Runs `body` on a thread that has entered the namespace: sockets it opens live there.
void InNamespace(const std::string& ns, const std::function<void()>& body) {
  std::string error;
  std::thread worker([&] {
    const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
      error = "cannot enter namespace " + ns;
      if (fd >= 0) close(fd);
      return;
    }
    close(fd);
    body();
  });
  worker.join();
  ASSERT_EQ(error, "");
}

// One link as `ip -s -j link show` reports it.
struct IpLink {
  std::uint32_t index = 0;
  std::string name;
  std::string link_type;
  std::uint32_t mtu = 0;
  std::string address;
  std::string operstate;
  std::string flags;  // ",UP,LOWER_UP," and so on, with commas around each
  std::uint64_t rx_bytes = 0;
  std::uint64_t tx_bytes = 0;
  std::string alias;
};

// python3 reduces the JSON to one tab-separated line per link.
std::map<std::uint32_t, IpLink> IpLinks(const std::string& ns) {
  const std::string reduce =
      "import json,sys\n"
      "for l in json.load(sys.stdin):\n"
      "  s=l['stats64']\n"
      "  print('\\t'.join(str(x) for x in [l['ifindex'], l['ifname'], l['link_type'], l['mtu'],"
      " l.get('address',''), l['operstate'], ','+','.join(l['flags'])+',', s['rx']['bytes'],"
      " s['tx']['bytes'], l.get('ifalias','-')]))\n";
  const CommandResult r =
      Shell("ip netns exec " + ns + " ip -s -j link show | python3 -c \"" + reduce + "\"");
  std::map<std::uint32_t, IpLink> links;
  EXPECT_EQ(r.status, 0) << r.output;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    IpLink l;
    std::string index, mtu, rx, tx;
    std::getline(fields, index, '\t');
    std::getline(fields, l.name, '\t');
    std::getline(fields, l.link_type, '\t');
    std::getline(fields, mtu, '\t');
    std::getline(fields, l.address, '\t');
    std::getline(fields, l.operstate, '\t');
    std::getline(fields, l.flags, '\t');
    std::getline(fields, rx, '\t');
    std::getline(fields, tx, '\t');
    std::getline(fields, l.alias, '\t');
    l.index = static_cast<std::uint32_t>(std::stoul(index));
    l.mtu = static_cast<std::uint32_t>(std::stoul(mtu));
    l.rx_bytes = std::stoull(rx);
    l.tx_bytes = std::stoull(tx);
    links[l.index] = l;
  }
  return links;
}

// "0a:00:27:00:00:ff" in the table's address form: "A-00-27-00-00-FF".
std::string AddressText(const std::string& colon_hex) {
  std::string text;
  std::istringstream bytes(colon_hex);
  std::string byte;
  while (std::getline(bytes, byte, ':')) {
    const auto value = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
    char digits[4];
    std::snprintf(digits, sizeof digits, value == 0 ? "00" : "%X", value);
    text += digits;
    text += '-';
  }
  if (!text.empty()) text.pop_back();
  return text;
}

// ip's names of the ARPHRD types; a kernel with tunnel modules loaded gives every new
// namespace fallback devices of its own (sit0, tunl0, gre0, ip6tnl0...).
std::uint32_t ExpectedType(const std::string& link_type) {
  if (link_type == "ether") return 6;
  if (link_type == "loopback") return 24;
  if (link_type == "ppp") return 23;
  if (link_type == "ieee802.11") return 71;
  if (link_type == "ipip" || link_type == "tunnel6" || link_type == "sit" || link_type == "gre" ||
      link_type == "gre6") {
    return 131;
  }
  return 1;
}

// ip writes colon-separated hex only for these; tunnels show IP addresses in their own forms.
bool HasColonHexAddress(const std::string& link_type) {
  return link_type == "ether" || link_type == "loopback";
}

std::uint32_t ExpectedOperStatus(const IpLink& l) {
  const bool up = l.flags.find(",UP,") != std::string::npos;
  const bool lower_up = l.flags.find(",LOWER_UP,") != std::string::npos;
  if (l.operstate == "UP") return 5;       // operational
  if (l.operstate == "DORMANT") return 3;  // connecting
  if (l.operstate == "UNKNOWN" && up && lower_up) return 5;
  if (l.operstate == "NOTPRESENT" || l.operstate == "TESTING") return 0;
  return up ? 2 : 0;  // no carrier: disconnected; disabled: non-operational
}

// One whole read (the size query, then the fill) holds a row for every link ip reports, in
// index order, each with its index and name.
void ExpectEveryLinkRead(IfTableQueryLinux& query, const std::map<std::uint32_t, IpLink>& links) {
  std::uint32_t size = 0;
  ASSERT_EQ(query.GetIfTable(nullptr, &size, false), 122u);
  ASSERT_EQ(size, 4 + links.size() * if_table::kRowSize);
  std::vector<std::uint8_t> table(size);
  ASSERT_EQ(query.GetIfTable(table.data(), &size, false), 0u);
  std::size_t row = 0;
  for (const auto& [index, link] : links) {
    const std::uint8_t* at = table.data() + 4 + row * if_table::kRowSize;
    EXPECT_EQ(at[if_table::kIndex] | at[if_table::kIndex + 1] << 8, static_cast<int>(index));
    std::string name;
    for (std::size_t k = 0; at[if_table::kName + 2 * k] != 0; ++k) {
      name += static_cast<char>(at[if_table::kName + 2 * k]);
    }
    EXPECT_EQ(name, link.name) << "row " << row;
    ++row;
  }
}

class IfTableQueryLinuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = testing::WhyNoNamespaces(); !why.empty()) GTEST_SKIP() << why;
    ns_ = "ombrisk-test-" + std::to_string(getpid());
    peer_ = ns_ + "-peer";
    const CommandResult add = Shell("ip netns add " + ns_);
    ASSERT_EQ(add.status, 0) << "cannot create a network namespace: " << add.output;
    made_ns_ = true;
    ASSERT_EQ(Shell("ip netns add " + peer_).status, 0);
    made_peer_ = true;
    // No IPv6: its unsolicited packets would move the counters between two readings.
    DisableIpv6(ns_);
    DisableIpv6(peer_);
    const std::vector<std::string> setup = {
        "ip -n " + ns_ + " link set lo up",
        "ip -n " + ns_ + " link add ombr0 type veth peer name ombr1 netns " + peer_,
        "ip -n " + ns_ +
            " link set ombr0 address 02:00:0a:00:00:ff mtu 1400 alias "
            "'Ombrisk test uplink'",
        "ip -n " + ns_ + " addr add 10.211.0.1/24 dev ombr0",
        "ip -n " + ns_ + " link set ombr0 up",
        "ip -n " + peer_ + " addr add 10.211.0.2/24 dev ombr1",
        "ip -n " + peer_ + " link set ombr1 up",
        "ip -n " + ns_ + " link add ombrA type veth peer name ombrB",
        "ip -n " + ns_ + " link set ombrA up",  // its peer stays down
        "ip -n " + ns_ + " link add ombrifb0 type ifb",
        "ip -n " + ns_ + " link add ombrifb1 type ifb",
        "ip -n " + ns_ + " link set ombrifb0 up",
    };
    for (const auto& command : setup) {
      const CommandResult r = Shell(command);
      ASSERT_EQ(r.status, 0) << command << ": " << r.output;
    }
  }

  void TearDown() override {
    if (made_peer_) Shell("ip netns del " + peer_);
    if (made_ns_) Shell("ip netns del " + ns_);
  }

  // /proc/sys/net answers for the namespace of the thread that opens it. A kernel without IPv6
  // has nothing to disable.
  static void DisableIpv6(const std::string& ns) {
    InNamespace(ns, [] {
      for (const char* path : {"/proc/sys/net/ipv6/conf/all/disable_ipv6",
                               "/proc/sys/net/ipv6/conf/default/disable_ipv6"}) {
        const int fd = open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0) continue;
        EXPECT_EQ(write(fd, "1", 1), 1) << path;
        close(fd);
      }
    });
  }

  // UDP from the namespace to its peer: ARP both ways, the datagrams out, ICMP errors back.
  void SendTraffic() {
    InNamespace(ns_, [] {
      const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      ASSERT_GE(s, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(9);
      inet_pton(AF_INET, "10.211.0.2", &to.sin_addr);
      const std::string payload(1000, 'o');
      for (int i = 0; i < 50; ++i) {
        sendto(s, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        usleep(2000);
      }
      close(s);
    });
  }

  CInterfacesPtr Snapshot() {
    CInterfacesPtr collection;
    InNamespace(ns_, [&] {
      IfTableQueryLinux query;
      testing::FakeMessageBox box;
      CIpHelper reader(query, box);
      collection = reader.Interfaces();
      EXPECT_TRUE(box.shown.empty());
    });
    return collection;
  }

  std::string ns_;
  std::string peer_;
  bool made_ns_ = false;
  bool made_peer_ = false;
};

TEST_F(IfTableQueryLinuxTest, EveryRowMatchesWhatIpReports) {
  SendTraffic();
  // Counters may still move right after the traffic: compare once two snapshots around the
  // `ip` reading agree.
  CInterfacesPtr snapshot;
  std::map<std::uint32_t, IpLink> links;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const auto before = Snapshot();
    links = IpLinks(ns_);
    snapshot = Snapshot();
    bool stable = before->Count() == snapshot->Count();
    for (std::int64_t k = 1; stable && k <= snapshot->Count(); ++k) {
      stable = before->Item(k)->OctetsReceived() == snapshot->Item(k)->OctetsReceived() &&
               before->Item(k)->OctetsSent() == snapshot->Item(k)->OctetsSent();
    }
    if (stable) break;
    usleep(100000);
  }
  // lo, ombr0, ombrA, ombrB, ombrifb0, ombrifb1, and any fallback tunnels of the kernel.
  ASSERT_GE(links.size(), 6u);
  ASSERT_EQ(snapshot->Count(), static_cast<std::int32_t>(links.size()));

  bool saw_alias = false;
  bool saw_traffic = false;
  for (const auto& record : *snapshot) {
    const auto found = links.find(record->InterfaceIndex());
    ASSERT_NE(found, links.end()) << record->InterfaceIndex();
    const IpLink& l = found->second;
    SCOPED_TRACE(l.name);
    EXPECT_EQ(record->InterfaceName(), l.name);
    EXPECT_EQ(record->InterfaceDescription(), l.alias == "-" ? l.name : l.alias);
    EXPECT_EQ(record->InterfaceType(), ExpectedType(l.link_type));
    EXPECT_EQ(record->MaximumTransmissionUnit(), l.mtu);
    if (HasColonHexAddress(l.link_type)) {
      EXPECT_EQ(record->AdapterAddress(), AddressText(l.address));
    }
    EXPECT_EQ(record->AdminStatus(), l.flags.find(",UP,") != std::string::npos ? 1u : 2u);
    EXPECT_EQ(record->OperationalStatus(), ExpectedOperStatus(l));
    EXPECT_EQ(record->OctetsReceived(), static_cast<std::uint32_t>(l.rx_bytes % 4294967296u));
    EXPECT_EQ(record->OctetsSent(), static_cast<std::uint32_t>(l.tx_bytes % 4294967296u));
    EXPECT_EQ(record->LastChange(), 0.0);
    if (l.name == "ombr0") {
      saw_alias = true;
      EXPECT_EQ(record->InterfaceDescription(), "Ombrisk test uplink");
      EXPECT_EQ(record->AdapterAddress(), "2-00-A-00-00-FF");
      EXPECT_EQ(record->MaximumTransmissionUnit(), 1400u);
      EXPECT_EQ(record->AdminStatus(), 1u);
      EXPECT_EQ(record->OperationalStatus(), 5u);
      saw_traffic = record->OctetsSent() >= 50u * 1000u;
    }
    if (l.name == "ombrifb1") {
      EXPECT_EQ(record->AdminStatus(), 2u);
      EXPECT_EQ(record->OperationalStatus(), 0u);
    }
    if (l.name == "ombrA") {
      EXPECT_EQ(record->OperationalStatus(), 2u);  // its peer is down: no carrier
    }
  }
  EXPECT_TRUE(saw_alias);
  EXPECT_TRUE(saw_traffic) << "the UDP traffic did not show on ombr0";
}

// 2^32 octets: where the table's counters start again from 0.
constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;

// Full-size frames from a raw packet socket on `device` (inside the namespace of the calling
// thread) to `to`: `frames` frames of 65535 bytes, an experimental EtherType the peer drops.
// Returns the number sent.
int SendFrames(const char* device, const std::array<std::uint8_t, 6>& to, int frames) {
  const int s = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  sockaddr_ll where{};
  where.sll_family = AF_PACKET;
  where.sll_ifindex = static_cast<int>(if_nametoindex(device));
  where.sll_halen = 6;
  std::copy(to.begin(), to.end(), where.sll_addr);
  std::vector<std::uint8_t> frame(65535, 0x6F);
  std::copy(to.begin(), to.end(), frame.begin());
  const std::array<std::uint8_t, 8> from_and_type = {0x02, 0x00, 0x0A, 0x00,
                                                     0x01, 0x01, 0x88, 0xB5};
  std::copy(from_and_type.begin(), from_and_type.end(), frame.begin() + 6);
  int sent = 0;
  for (int i = 0; i < frames; ++i) {
    if (sendto(s, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&where),
               sizeof where) == static_cast<ssize_t>(frame.size())) {
      ++sent;
    }
  }
  close(s);
  return sent;
}

TEST_F(IfTableQueryLinuxTest, FullCountersGoOnWhereTheTableWraps) {
  const std::array<std::uint8_t, 6> peer = {0x02, 0x00, 0x0A, 0x00, 0x01, 0x02};
  for (const std::string& command : {
           "ip -n " + ns_ + " link add ombrW0 mtu 65535 type veth peer name ombrW1 mtu 65535",
           "ip -n " + ns_ + " link set ombrW0 address 02:00:0a:00:01:01 up",
           "ip -n " + ns_ + " link set ombrW1 address 02:00:0a:00:01:02 up",
       }) {
    const CommandResult r = Shell(command);
    ASSERT_EQ(r.status, 0) << command << ": " << r.output;
  }
  // 66,000 frames of 65,535 bytes are 4,325,310,000 octets, 30,342,704 past 2^32; a frame the
  // peer's queue drops is not counted, so more follow until ip shows the wrap.
  std::uint32_t index = 0;
  std::map<std::uint32_t, IpLink> links;
  int frames = 66000;
  for (int round = 0; round < 10; ++round) {
    int sent = 0;
    InNamespace(ns_, [&] { sent = SendFrames("ombrW0", peer, frames); });
    ASSERT_GT(sent, 0) << "no frame went out on ombrW0";
    links = IpLinks(ns_);
    for (const auto& [i, l] : links) {
      if (l.name == "ombrW0") index = i;
    }
    ASSERT_NE(index, 0u);
    if (links[index].tx_bytes > kWrap + 65535) break;
    frames = 2000;
  }
  ASSERT_GT(links[index].tx_bytes, kWrap + 65535) << "the traffic did not pass 4 GiB";

  // Compare once two snapshots around the `ip` reading agree.
  CInterfacesPtr snapshot;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const auto before = Snapshot();
    links = IpLinks(ns_);
    snapshot = Snapshot();
    bool stable = before->Count() == snapshot->Count();
    for (std::int64_t k = 1; stable && k <= snapshot->Count(); ++k) {
      stable = before->Item(k)->OctetsReceived64() == snapshot->Item(k)->OctetsReceived64() &&
               before->Item(k)->OctetsSent64() == snapshot->Item(k)->OctetsSent64();
    }
    if (stable) break;
    usleep(100000);
  }
  ASSERT_EQ(snapshot->Count(), static_cast<std::int32_t>(links.size()));
  bool saw_sender = false;
  bool saw_receiver = false;
  for (const auto& record : *snapshot) {
    const auto found = links.find(record->InterfaceIndex());
    ASSERT_NE(found, links.end()) << record->InterfaceIndex();
    const IpLink& l = found->second;
    SCOPED_TRACE(l.name);
    // The kernel gives every link its 64-bit statistics.
    EXPECT_TRUE(record->HasOctets64());
    EXPECT_EQ(record->OctetsReceived64(), l.rx_bytes);
    EXPECT_EQ(record->OctetsSent64(), l.tx_bytes);
    EXPECT_EQ(record->OctetsReceived(), static_cast<std::uint32_t>(l.rx_bytes % kWrap));
    EXPECT_EQ(record->OctetsSent(), static_cast<std::uint32_t>(l.tx_bytes % kWrap));
    if (l.name == "ombrW0") {
      saw_sender = true;
      EXPECT_GT(record->OctetsSent64(), kWrap);
      // Between 2^32 and 2^33 octets: the table's counter has wrapped exactly once.
      EXPECT_LT(record->OctetsSent64(), 2 * kWrap);
      EXPECT_EQ(record->OctetsSent(), record->OctetsSent64() - kWrap);
    }
    if (l.name == "ombrW1") {
      // What one end of the pair sends, the other receives.
      saw_receiver = true;
      EXPECT_EQ(record->OctetsReceived64(), links[index].tx_bytes);
    }
  }
  EXPECT_TRUE(saw_sender);
  EXPECT_TRUE(saw_receiver);
}

TEST_F(IfTableQueryLinuxTest, TwoCallContract) {
  InNamespace(ns_, [&] {
    IfTableQueryLinux query;
    const auto rows = static_cast<std::uint32_t>(IpLinks(ns_).size());
    ASSERT_GE(rows, 6u);
    const std::uint32_t table_size = 4 + rows * 860;

    std::uint32_t size = 0;
    EXPECT_EQ(query.GetIfTable(nullptr, &size, false), 122u);
    EXPECT_EQ(size, table_size);

    // One byte short of the table: 122 and the needed size again.
    std::vector<std::uint8_t> small(table_size - 1);
    size = static_cast<std::uint32_t>(small.size());
    EXPECT_EQ(query.GetIfTable(small.data(), &size, false), 122u);
    EXPECT_EQ(size, table_size);

    std::vector<std::uint8_t> table(table_size);
    size = table_size;
    ASSERT_EQ(query.GetIfTable(table.data(), &size, false), 0u);
    EXPECT_EQ(size, table_size);
    EXPECT_EQ(
        static_cast<std::uint32_t>(table[0] | table[1] << 8 | table[2] << 16 | table[3] << 24),
        rows);
    // The name of row 1 is lo in UTF-16LE.
    EXPECT_EQ(table[4 + if_table::kName], 'l');
    EXPECT_EQ(table[4 + if_table::kName + 1], 0);
    EXPECT_EQ(table[4 + if_table::kName + 2], 'o');
    EXPECT_EQ(table[4 + if_table::kName + 4], 0);

    // The table grows after a size query: the buffer of the old size gets 122 and the new size.
    size = 0;
    EXPECT_EQ(query.GetIfTable(nullptr, &size, false), 122u);
    EXPECT_EQ(size, table_size);
    IfTableQueryLinux fresh;
    ASSERT_EQ(Shell("ip -n " + ns_ + " link add ombrifb2 type ifb").status, 0);
    size = table_size;
    EXPECT_EQ(fresh.GetIfTable(table.data(), &size, false), 122u);
    EXPECT_EQ(size, table_size + 860);
    // The size call and the fill of one read share the dump taken by the size call.
    size = table_size;
    EXPECT_EQ(query.GetIfTable(table.data(), &size, false), 0u);
    EXPECT_EQ(table[0], rows);
    // Nothing is kept past that fill: the next fill dumps afresh and sees the new row.
    table.assign(table_size + 860, 0);
    size = table_size + 860;
    EXPECT_EQ(query.GetIfTable(table.data(), &size, false), 0u);
    EXPECT_EQ(table[0], rows + 1);
  });
}

// Within a refresh every read is answered from its first dump: a link added in between is not
// seen until the refresh has ended, and then the next read dumps afresh.
TEST_F(IfTableQueryLinuxTest, ARefreshReadsTheTableOnce) {
  InNamespace(ns_, [&] {
    IfTableQueryLinux query;
    testing::FakeMessageBox box;
    CIpHelper reader(query, box);
    const auto rows = static_cast<std::int64_t>(IpLinks(ns_).size());
    {
      const TableRefresh refresh(query);
      ASSERT_EQ(reader.Interfaces()->Count(), rows);
      ASSERT_EQ(Shell("ip -n " + ns_ + " link add ombrifb2 type ifb").status, 0);
      // The second read of the refresh: the same table, with its full counters beside it.
      const CInterfacesPtr again = reader.Interfaces();
      EXPECT_EQ(again->Count(), rows);
      EXPECT_FALSE(query.Octets64().empty());
      const CInterfacePtr lo = again->Item(std::int64_t{1});
      ASSERT_NE(lo, nullptr);
      EXPECT_EQ(lo->InterfaceName(), "lo");
    }
    // Nothing of that dump is used after the refresh.
    EXPECT_EQ(reader.Interfaces()->Count(), rows + 1);
    {
      const TableRefresh refresh(query);
      EXPECT_EQ(reader.Interfaces()->Count(), rows + 1);
    }
    EXPECT_TRUE(box.shown.empty());
  });
}

// A table of a few hundred links comes in many datagrams, taken two at a time: every link once,
// in the kernel's order, however the datagrams and the dump's end fall.
TEST_F(IfTableQueryLinuxTest, ALargeTableComesWholeFromManyDatagrams) {
  constexpr int kExtra = 300;
  const CommandResult added =
      Shell("for k in $(seq " + std::to_string(kExtra) + "); do echo link add ombrM$k type ifb; " +
            "done | ip -n " + ns_ + " -batch -");
  ASSERT_EQ(added.status, 0) << added.output;

  const std::map<std::uint32_t, IpLink> links = IpLinks(ns_);
  ASSERT_GE(links.size(), static_cast<std::size_t>(kExtra + 6));
  InNamespace(ns_, [&] {
    IfTableQueryLinux query;
    for (int read = 0; read < 3; ++read) {  // the socket and the buffer serve every read
      SCOPED_TRACE("read " + std::to_string(read));
      ExpectEveryLinkRead(query, links);
    }
  });
}

// The kernel ends a dump, as if it were whole, at a link whose message does not fit in one of
// its datagrams, and sizes them by the reads it has seen: a link whose message alone is over a
// page (here forty alternative names of 100 characters, about 5 KiB) must come whole, in the
// first read and later, and so must the link after it (ombrifb1).
TEST_F(IfTableQueryLinuxTest, ALinkLongerThanAPageComesWhole) {
  std::string names;
  for (int k = 0; k < 40; ++k) {
    names += "link property add dev ombrifb0 altname ombr" + std::to_string(k) +
             std::string(96 - std::to_string(k).size(), 'x') + "\n";
  }
  const CommandResult added = Shell("printf '%s' '" + names + "' | ip -n " + ns_ + " -batch -");
  if (added.status != 0) GTEST_SKIP() << "no alternative names here: " << added.output;
  const std::map<std::uint32_t, IpLink> links = IpLinks(ns_);

  InNamespace(ns_, [&] {
    IfTableQueryLinux query;
    for (int read = 0; read < 2; ++read) {
      SCOPED_TRACE("read " + std::to_string(read));
      ExpectEveryLinkRead(query, links);
    }
  });
}

// One query serves every read, and a link may take the place another held in the last dump: a
// tun link (no hardware address) where an ifb link (six bytes) stood must not keep its bytes.
TEST_F(IfTableQueryLinuxTest, AnAddressShorterThanTheLastOneLeavesNoBytesBehind) {
  InNamespace(ns_, [&] {
    IfTableQueryLinux query;
    auto read_table = [&query] {
      std::uint32_t size = 0;
      EXPECT_EQ(query.GetIfTable(nullptr, &size, false), 122u);
      std::vector<std::uint8_t> table(size);
      EXPECT_EQ(query.GetIfTable(table.data(), &size, false), 0u);
      return table;
    };
    auto u32 = [](const std::uint8_t* p) {
      return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
    };
    const std::vector<std::uint8_t> before = read_table();
    ASSERT_GE(before.size(), 4u + 6u * 860u);
    // lo, ombr0, ombrA, ombrB, ombrifb0, ombrifb1: every one with a six-byte address.
    for (std::size_t k = 0; k < u32(before.data()); ++k) {
      EXPECT_EQ(u32(before.data() + 4 + k * 860 + if_table::kPhysAddrLen), 6u) << "row " << k + 1;
    }

    // Two rows fewer, then one without an address: it lands where ombrifb0 was.
    ASSERT_EQ(Shell("ip -n " + ns_ + " link del ombrA").status, 0);
    const CommandResult tun = Shell("ip -n " + ns_ + " tuntap add ombrt0 mode tun");
    if (tun.status != 0) GTEST_SKIP() << "no tun links here: " << tun.output;
    const std::vector<std::uint8_t> after = read_table();
    const std::uint32_t rows = u32(after.data());
    ASSERT_EQ(rows, 5u);
    bool saw_no_address = false;
    for (std::size_t k = 0; k < rows; ++k) {
      const std::uint8_t* row = after.data() + 4 + k * 860;
      const std::uint32_t length = u32(row + if_table::kPhysAddrLen);
      ASSERT_LE(length, 8u) << "row " << k + 1;
      saw_no_address = saw_no_address || length == 0;
      for (std::size_t i = length; i < 8; ++i) {
        EXPECT_EQ(row[if_table::kPhysAddr + i], 0) << "row " << k + 1 << ", address byte " << i;
      }
    }
    EXPECT_TRUE(saw_no_address) << "the tun link has no address";
    EXPECT_EQ(u32(after.data() + 4 + 4 * 860 + if_table::kPhysAddrLen), 0u);
  });
}

TEST(IfTableQueryLinuxDecodeTest, DescriptionsAreUtf8) {
  using namespace std::string_literals;
  const IfTableQueryLinux query;
  EXPECT_EQ(query.DecodeDescription("eth0 uplink"), "eth0 uplink");
  EXPECT_EQ(query.DecodeDescription("\xD0\xA1\xD0\xB5\xD1\x82\xD1\x8C\0"s),
            "\xD0\xA1\xD0\xB5\xD1\x82\xD1\x8C\0"s);
  EXPECT_EQ(query.DecodeDescription("a\xFF"
                                    "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(query.DecodeDescription(""), "");
}

}  // namespace
}  // namespace ombrisk
