#include "stats/if_table_linux.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include "stats/if_table.h"
#include "text/utf.h"

namespace ombrisk {

namespace {

// The kernel sends dump datagrams of at most 32 KiB; a read of twice that never truncates one
// unless a single message is larger, and then the dump is taken again with a larger read.
constexpr std::size_t kFirstChunk = 64 * 1024;
constexpr std::size_t kLargestChunk = 16 * 1024 * 1024;
// A dump that the kernel keeps interrupting (links coming and going) is retried this often.
constexpr int kAttempts = 5;

// The interface-type codes of the table (IF_TYPE_*).
constexpr std::uint32_t kTypeOther = 1;
constexpr std::uint32_t kTypeEthernet = 6;
constexpr std::uint32_t kTypePpp = 23;
constexpr std::uint32_t kTypeLoopback = 24;
constexpr std::uint32_t kTypeIeee80211 = 71;
constexpr std::uint32_t kTypeTunnel = 131;

// The operational-status codes of the table (MIB_IF_OPER_STATUS_*).
constexpr std::uint32_t kOperNonOperational = 0;
constexpr std::uint32_t kOperDisconnected = 2;
constexpr std::uint32_t kOperConnecting = 3;
constexpr std::uint32_t kOperOperational = 5;

constexpr std::uint32_t kAdminUp = 1;
constexpr std::uint32_t kAdminDown = 2;

std::uint32_t InterfaceType(unsigned short arphrd) {
  switch (arphrd) {
    case ARPHRD_ETHER:
      return kTypeEthernet;
    case ARPHRD_LOOPBACK:
      return kTypeLoopback;
    case ARPHRD_PPP:
      return kTypePpp;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
      return kTypeIeee80211;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
      return kTypeTunnel;
    default:
      return kTypeOther;
  }
}

// Linux states (RFC 2863) onto the table's six codes. Up is operational. Many virtual drivers
// never report a state (unknown): when the link is up and has its lower layer it works, so it
// reads operational too. Dormant waits for an outside event (802.1X, a supplicant): connecting.
// Down or lower-layer-down with the interface enabled is a missing carrier: disconnected. A
// disabled interface, one not present and one in test mode are non-operational. Unreachable
// and connected describe dial-up links and are not used.
std::uint32_t OperationalStatus(std::uint8_t operstate, unsigned flags) {
  const bool enabled = (flags & IFF_UP) != 0;
  switch (operstate) {
    case IF_OPER_UP:
      return kOperOperational;
    case IF_OPER_DORMANT:
      return kOperConnecting;
    case IF_OPER_NOTPRESENT:
    case IF_OPER_TESTING:
      return kOperNonOperational;
    case IF_OPER_UNKNOWN:
      if (enabled && (flags & IFF_LOWER_UP) != 0) return kOperOperational;
      [[fallthrough]];
    default:  // IF_OPER_DOWN, IF_OPER_LOWERLAYERDOWN
      return enabled ? kOperDisconnected : kOperNonOperational;
  }
}

void PutU32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

// The low 32 bits of the kernel's 64-bit counter at `field` of a stats64 payload.
std::uint32_t Low32(const std::uint8_t* stats, std::size_t field) {
  std::uint64_t value;
  std::memcpy(&value, stats + field * sizeof(std::uint64_t), sizeof value);
  return static_cast<std::uint32_t>(value);
}

std::uint32_t Field32(const std::uint8_t* stats, std::size_t field) {
  std::uint32_t value;
  std::memcpy(&value, stats + field * sizeof(std::uint32_t), sizeof value);
  return value;
}

// Both stats structures list the same counters in the same order, 64 or 32 bits wide.
enum StatsField : std::size_t {
  kRxPackets = 0,
  kTxPackets = 1,
  kRxBytes = 2,
  kTxBytes = 3,
  kRxErrors = 4,
  kTxErrors = 5,
  kRxDropped = 6,
  kTxDropped = 7,
  kMulticast = 8,
  kRxNoHandler = 23,
};
constexpr std::size_t kStatsCoreFields = 9;

std::string_view AttrText(const nlattr* attr) {
  const auto* text = static_cast<const char*>(mnl_attr_get_payload(attr));
  return {text, strnlen(text, mnl_attr_get_payload_len(attr))};
}

void PutName(std::uint8_t* row, std::string_view name) {
  std::uint8_t* out = row + if_table::kName;
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    const std::size_t units = std::min(name.size(), if_table::kNameUnits);
    for (std::size_t i = 0; i < units; ++i) out[2 * i] = static_cast<std::uint8_t>(name[i]);
    return;
  }
  const std::u16string wide = Utf8ToUtf16(name);
  const std::size_t units = std::min(wide.size(), if_table::kNameUnits);
  for (std::size_t i = 0; i < units; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(wide[i] & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
  }
}

void PutRow(std::uint8_t* row, const nlmsghdr* nlh) {
  namespace t = if_table;
  std::memset(row, 0, t::kRowSize);
  const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));

  std::string_view name;
  std::string_view alias;
  const std::uint8_t* stats64 = nullptr;
  const std::uint8_t* stats32 = nullptr;
  std::size_t stats_len = 0;
  std::uint8_t operstate = IF_OPER_UNKNOWN;

  const auto* tail = static_cast<const char*>(mnl_nlmsg_get_payload_tail(nlh));
  for (auto* attr = static_cast<const nlattr*>(mnl_nlmsg_get_payload_offset(nlh, sizeof(ifinfomsg)));
       mnl_attr_ok(attr, static_cast<int>(tail - reinterpret_cast<const char*>(attr)));
       attr = mnl_attr_next(attr)) {
    const std::uint16_t length = mnl_attr_get_payload_len(attr);
    switch (mnl_attr_get_type(attr)) {
      case IFLA_IFNAME:
        name = AttrText(attr);
        break;
      case IFLA_IFALIAS:
        alias = AttrText(attr);
        break;
      case IFLA_MTU:
        if (length >= 4) PutU32(row + t::kMtu, mnl_attr_get_u32(attr));
        break;
      case IFLA_TXQLEN:
        if (length >= 4) PutU32(row + t::kOutQLen, mnl_attr_get_u32(attr));
        break;
      case IFLA_OPERSTATE:
        if (length >= 1) operstate = mnl_attr_get_u8(attr);
        break;
      case IFLA_ADDRESS: {
        // At most the field's 8 bytes: longer hardware addresses (InfiniBand) are cut there.
        const std::size_t bytes = std::min<std::size_t>(length, t::kPhysAddrBytes);
        PutU32(row + t::kPhysAddrLen, static_cast<std::uint32_t>(bytes));
        std::memcpy(row + t::kPhysAddr, mnl_attr_get_payload(attr), bytes);
        break;
      }
      case IFLA_STATS64:
        if (length >= kStatsCoreFields * 8) {
          stats64 = static_cast<const std::uint8_t*>(mnl_attr_get_payload(attr));
          stats_len = length;
        }
        break;
      case IFLA_STATS:
        if (length >= kStatsCoreFields * 4) {
          stats32 = static_cast<const std::uint8_t*>(mnl_attr_get_payload(attr));
          if (!stats64) stats_len = length;
        }
        break;
      default:
        break;
    }
  }

  PutU32(row + t::kIndex, static_cast<std::uint32_t>(ifi->ifi_index));
  PutU32(row + t::kType, InterfaceType(ifi->ifi_type));
  // Speed stays 0: the kernel tells it only per interface through ethtool, too dear for a
  // snapshot taken ten times a second, and nothing reads it.
  PutU32(row + t::kAdminStatus, (ifi->ifi_flags & IFF_UP) != 0 ? kAdminUp : kAdminDown);
  PutU32(row + t::kOperStatus, OperationalStatus(operstate, ifi->ifi_flags));

  if (stats64 || stats32) {
    const bool wide = stats64 != nullptr;
    const std::uint8_t* s = wide ? stats64 : stats32;
    const std::size_t width = wide ? 8 : 4;
    auto get = [&](std::size_t field) -> std::uint32_t {
      if ((field + 1) * width > stats_len) return 0;
      return wide ? Low32(s, field) : Field32(s, field);
    };
    const std::uint32_t rx_packets = get(kRxPackets);
    const std::uint32_t multicast = get(kMulticast);
    PutU32(row + t::kInOctets, get(kRxBytes));
    // The kernel counts multicast among the received packets; the table keeps them apart.
    PutU32(row + t::kInUcastPkts, rx_packets >= multicast ? rx_packets - multicast : rx_packets);
    PutU32(row + t::kInNUcastPkts, multicast);
    PutU32(row + t::kInDiscards, get(kRxDropped));
    PutU32(row + t::kInErrors, get(kRxErrors));
    PutU32(row + t::kInUnknownProtos, get(kRxNoHandler));
    PutU32(row + t::kOutOctets, get(kTxBytes));
    // Sent multicast is not counted apart by the kernel: every sent packet reads as unicast.
    PutU32(row + t::kOutUcastPkts, get(kTxPackets));
    PutU32(row + t::kOutDiscards, get(kTxDropped));
    PutU32(row + t::kOutErrors, get(kTxErrors));
  }

  PutName(row, name);
  const std::string_view description = alias.empty() ? name : alias;
  const std::size_t descr_len = std::min(description.size(), t::kDescrBytes);
  PutU32(row + t::kDescrLen, static_cast<std::uint32_t>(descr_len));
  std::memcpy(row + t::kDescr, description.data(), descr_len);
}

struct SocketCloser {
  void operator()(mnl_socket* socket) const { mnl_socket_close(socket); }
};

}  // namespace

std::uint32_t LinuxIfTableQuery::GetIfTable(std::uint8_t* buffer, std::uint32_t* size,
                                            bool /*sort*/) {
  // Rows come in the kernel's order (by index), sorted or not.
  if (size == nullptr) return kErrorInvalidParameter;
  const bool size_query = buffer == nullptr || *size == 0;
  if (size_query || !kept_) {
    switch (Dump()) {
      case DumpOutcome::kNoSocket:
        return if_table::kErrorNotSupported;
      case DumpOutcome::kFailed:
        return kErrorGenFailure;
      case DumpOutcome::kDone:
        break;
    }
  }
  const std::uint64_t needed =
      if_table::kCountSize + static_cast<std::uint64_t>(links_) * if_table::kRowSize;
  if (needed > UINT32_MAX) {
    Forget();
    return kErrorGenFailure;
  }
  if (size_query) {
    kept_ = true;  // for the fill call of this same read, and no longer
    *size = static_cast<std::uint32_t>(needed);
    return if_table::kErrorInsufficientBuffer;
  }
  if (*size < needed) {
    Forget();
    *size = static_cast<std::uint32_t>(needed);
    return if_table::kErrorInsufficientBuffer;
  }
  LayOut(buffer);
  Forget();
  *size = static_cast<std::uint32_t>(needed);
  return if_table::kNoError;
}

std::string LinuxIfTableQuery::DecodeDescription(std::string_view bytes) const {
  return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

void LinuxIfTableQuery::Forget() {
  kept_ = false;
  used_ = 0;
  links_ = 0;
}

void LinuxIfTableQuery::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  const std::size_t grown = std::max(capacity, capacity_ * 2);
  auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
  if (used_ > 0) std::memcpy(bigger.get(), messages_.get(), used_);
  messages_ = std::move(bigger);
  capacity_ = grown;
}

LinuxIfTableQuery::DumpOutcome LinuxIfTableQuery::Dump() {
  std::size_t chunk = kFirstChunk;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool retry_bigger = false;
    bool interrupted = false;
    const DumpOutcome outcome = DumpOnce(chunk, retry_bigger, interrupted);
    if (outcome == DumpOutcome::kNoSocket) return outcome;
    if (outcome == DumpOutcome::kDone && !interrupted) return outcome;
    if (outcome == DumpOutcome::kFailed && !retry_bigger && !interrupted) return outcome;
    // A message larger than the read: take the dump again with a read that holds it.
    if (retry_bigger) {
      if (chunk >= kLargestChunk) break;
      chunk *= 2;
    }
  }
  Forget();
  return DumpOutcome::kFailed;
}

LinuxIfTableQuery::DumpOutcome LinuxIfTableQuery::DumpOnce(std::size_t chunk, bool& retry_bigger,
                                                           bool& interrupted) {
  Forget();
  std::unique_ptr<mnl_socket, SocketCloser> socket(mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC));
  if (!socket) {
    // No netlink here at all is "not supported"; running out of descriptors or memory is a
    // failed query, which the next read retries.
    const int error = errno;
    const bool transient = error == EMFILE || error == ENFILE || error == ENOMEM ||
                           error == ENOBUFS;
    return transient ? DumpOutcome::kFailed : DumpOutcome::kNoSocket;
  }
  if (mnl_socket_bind(socket.get(), 0, MNL_SOCKET_AUTOPID) < 0) return DumpOutcome::kFailed;
  const unsigned portid = mnl_socket_get_portid(socket.get());

  alignas(nlmsghdr) char request[MNL_ALIGN(sizeof(nlmsghdr)) + MNL_ALIGN(sizeof(ifinfomsg))] = {};
  nlmsghdr* nlh = mnl_nlmsg_put_header(request);
  nlh->nlmsg_type = RTM_GETLINK;
  nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  const auto seq = static_cast<std::uint32_t>(time(nullptr)) + ++sequence_;
  nlh->nlmsg_seq = seq;
  auto* ifi = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifinfomsg)));
  ifi->ifi_family = AF_UNSPEC;
  if (mnl_socket_sendto(socket.get(), nlh, nlh->nlmsg_len) < 0) return DumpOutcome::kFailed;

  for (;;) {
    if (used_ + chunk > static_cast<std::size_t>(INT32_MAX)) return DumpOutcome::kFailed;
    Reserve(used_ + chunk);
    std::uint8_t* datagram = messages_.get() + used_;
    const ssize_t received = mnl_socket_recvfrom(socket.get(), datagram, chunk);
    if (received < 0) {
      if (errno == EINTR) continue;
      retry_bigger = errno == ENOSPC;  // the datagram was cut: never use a cut dump
      interrupted = errno == ENOBUFS;  // the kernel dropped part of it
      return DumpOutcome::kFailed;
    }
    int left = static_cast<int>(received);
    bool done = false;
    const auto* msg = reinterpret_cast<const nlmsghdr*>(datagram);
    for (; mnl_nlmsg_ok(msg, left); msg = mnl_nlmsg_next(msg, &left)) {
      if (msg->nlmsg_seq != seq || msg->nlmsg_pid != portid) return DumpOutcome::kFailed;
      if ((msg->nlmsg_flags & NLM_F_DUMP_INTR) != 0) interrupted = true;
      if (msg->nlmsg_type == NLMSG_ERROR) return DumpOutcome::kFailed;
      if (msg->nlmsg_type == NLMSG_DONE) {
        done = true;
        break;
      }
      if (msg->nlmsg_type == RTM_NEWLINK) {
        if (msg->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return DumpOutcome::kFailed;
        ++links_;
      }
    }
    if (!done && left >= static_cast<int>(sizeof(nlmsghdr))) return DumpOutcome::kFailed;
    used_ += MNL_ALIGN(static_cast<std::size_t>(received));
    if (done) return DumpOutcome::kDone;
    if (received == 0) return DumpOutcome::kFailed;  // the socket closed mid-dump
  }
}

void LinuxIfTableQuery::LayOut(std::uint8_t* table) const {
  PutU32(table, links_);
  std::uint8_t* row = table + if_table::kCountSize;
  int left = static_cast<int>(used_);
  const auto* msg = reinterpret_cast<const nlmsghdr*>(messages_.get());
  std::uint32_t written = 0;
  for (; written < links_ && mnl_nlmsg_ok(msg, left); msg = mnl_nlmsg_next(msg, &left)) {
    if (msg->nlmsg_type != RTM_NEWLINK) continue;
    PutRow(row, msg);
    row += if_table::kRowSize;
    ++written;
  }
}

}  // namespace ombrisk
