#include "stats/if_table_query_linux.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include "stats/if_table.h"
#include "text/utf.h"

namespace ombrisk {

namespace {

// The kernel makes each datagram of a dump as large as the largest read the socket has seen, up
// to 32 KiB, and ends the dump, as if it were whole, at a link whose message does not fit in
// one: a smaller read (a page, say) would lose a link with many alternative names, and every
// link after it, without a word. A read of 64 KiB keeps the kernel at its largest; a datagram
// cut all the same is taken again with a larger read.
constexpr std::size_t kFirstChunk = std::size_t{64} * 1024;
constexpr std::size_t kLargestChunk = std::size_t{16} * 1024 * 1024;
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
    case ARPHRD_IP6GRE:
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

// The kernel's 64-bit counter at `field` of a stats64 payload.
std::uint64_t Field64(const std::uint8_t* stats, std::size_t field) {
  std::uint64_t value = 0;
  std::memcpy(&value, stats + field * sizeof(std::uint64_t), sizeof value);
  return value;
}

// Its low 32 bits, as the table holds them.
std::uint32_t Low32(const std::uint8_t* stats, std::size_t field) {
  return static_cast<std::uint32_t>(Field64(stats, field));
}

std::uint32_t Field32(const std::uint8_t* stats, std::size_t field) {
  std::uint32_t value = 0;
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

const std::uint8_t* Payload(const nlattr* attr) {
  return reinterpret_cast<const std::uint8_t*>(attr) + NLA_HDRLEN;
}

std::uint32_t AttrU32(const nlattr* attr) {
  std::uint32_t value = 0;
  std::memcpy(&value, Payload(attr), sizeof value);
  return value;
}

// A string attribute up to its NUL, never past its payload.
std::string_view AttrText(const nlattr* attr, std::size_t length) {
  const auto* text = reinterpret_cast<const char*>(Payload(attr));
  return {text, strnlen(text, length)};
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

}  // namespace

void IfTableQueryLinux::SocketCloser::operator()(mnl_socket* socket) const {
  mnl_socket_close(socket);
}

void IfTableQueryLinux::ParseLink(const void* message, Link& link) {
  const auto* nlh = static_cast<const nlmsghdr*>(message);
  const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));

  const std::uint8_t* stats64 = nullptr;
  const std::uint8_t* stats32 = nullptr;
  std::size_t stats_len = 0;
  std::uint8_t operstate = IF_OPER_UNKNOWN;
  link.name.clear();
  link.alias.clear();
  link.mtu = 0;
  link.out_qlen = 0;
  // The storage is reused from link to link: an address shorter than the last (or none) must
  // leave zeros after it, not the last one's bytes.
  link.phys_addr_len = 0;
  std::memset(link.phys_addr, 0, sizeof link.phys_addr);

  // The attributes are walked in place rather than through libmnl's per-attribute calls: the
  // walk runs for every attribute of every link on every snapshot.
  const auto* at = reinterpret_cast<const std::uint8_t*>(nlh) + NLMSG_SPACE(sizeof(ifinfomsg));
  const auto* end = reinterpret_cast<const std::uint8_t*>(nlh) + nlh->nlmsg_len;
  while (end - at >= static_cast<std::ptrdiff_t>(sizeof(nlattr))) {
    const auto* attr = reinterpret_cast<const nlattr*>(at);
    if (attr->nla_len < sizeof(nlattr) || attr->nla_len > end - at) break;
    at += NLA_ALIGN(attr->nla_len);
    const auto length = static_cast<std::uint16_t>(attr->nla_len - NLA_HDRLEN);
    switch (attr->nla_type & NLA_TYPE_MASK) {
      case IFLA_IFNAME:
        link.name = AttrText(attr, length);
        break;
      case IFLA_IFALIAS:
        link.alias = AttrText(attr, length);
        break;
      case IFLA_MTU:
        if (length >= 4) link.mtu = AttrU32(attr);
        break;
      case IFLA_TXQLEN:
        if (length >= 4) link.out_qlen = AttrU32(attr);
        break;
      case IFLA_OPERSTATE:
        if (length >= 1) operstate = *Payload(attr);
        break;
      case IFLA_ADDRESS: {
        // At most the field's 8 bytes: longer hardware addresses (InfiniBand) are cut there.
        const std::size_t bytes = std::min<std::size_t>(length, if_table::kPhysAddrBytes);
        link.phys_addr_len = static_cast<std::uint32_t>(bytes);
        std::memcpy(link.phys_addr, Payload(attr), bytes);
        break;
      }
      case IFLA_STATS64:
        if (length >= kStatsCoreFields * 8) {
          stats64 = Payload(attr);
          stats_len = length;
        }
        break;
      case IFLA_STATS:
        if (length >= kStatsCoreFields * 4) {
          stats32 = Payload(attr);
          if (stats64 == nullptr) stats_len = length;
        }
        break;
      default:
        break;
    }
  }

  link.index = static_cast<std::uint32_t>(ifi->ifi_index);
  link.type = InterfaceType(ifi->ifi_type);
  link.admin_status = (ifi->ifi_flags & IFF_UP) != 0 ? kAdminUp : kAdminDown;
  link.oper_status = OperationalStatus(operstate, ifi->ifi_flags);

  const bool wide = stats64 != nullptr;
  const std::uint8_t* s = wide ? stats64 : stats32;
  const std::size_t width = wide ? 8 : 4;
  auto get = [&](std::size_t field) -> std::uint32_t {
    if (s == nullptr || (field + 1) * width > stats_len) return 0;
    return wide ? Low32(s, field) : Field32(s, field);
  };
  const std::uint32_t rx_packets = get(kRxPackets);
  const std::uint32_t multicast = get(kMulticast);
  link.in_octets = get(kRxBytes);
  // The kernel counts multicast among the received packets; the table keeps them apart.
  link.in_ucast_pkts = rx_packets >= multicast ? rx_packets - multicast : rx_packets;
  link.in_nucast_pkts = multicast;
  link.in_discards = get(kRxDropped);
  link.in_errors = get(kRxErrors);
  link.in_unknown_protos = get(kRxNoHandler);
  link.out_octets = get(kTxBytes);
  // The kernel does not count sent multicast apart: every sent packet reads as unicast.
  link.out_ucast_pkts = get(kTxPackets);
  link.out_discards = get(kTxDropped);
  link.out_errors = get(kTxErrors);
  // The full counters come only from the 64-bit statistics; the 32-bit ones have wrapped already.
  link.has_octets64 = wide;
  link.in_octets64 = wide ? Field64(s, kRxBytes) : 0;
  link.out_octets64 = wide ? Field64(s, kTxBytes) : 0;
}

std::uint32_t IfTableQueryLinux::GetIfTable(std::uint8_t* buffer, std::uint32_t* size,
                                            bool /*sort*/) {
  // Rows come in the kernel's order (by index), sorted or not.
  if (size == nullptr) return kErrorInvalidParameter;
  octets64_.clear();
  const bool size_query = buffer == nullptr || *size == 0;
  // A size query dumps afresh, unless a dump of this same refresh is kept.
  const bool dump = in_refresh_ ? !kept_ : size_query || !kept_;
  if (dump) {
    switch (Dump()) {
      case DumpOutcome::kNoSocket:
        return if_table::kErrorNotSupported;
      case DumpOutcome::kFailed:
      case DumpOutcome::kRunning:  // never the outcome of a whole dump
        return kErrorGenFailure;
      case DumpOutcome::kDone:
        break;
    }
  }
  const std::uint64_t needed =
      if_table::kCountSize + static_cast<std::uint64_t>(link_count_) * if_table::kRowSize;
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
  KeepOctets64();
  // Within a refresh the dump answers its next read too; otherwise it goes now.
  if (in_refresh_) {
    kept_ = true;
  } else {
    Forget();
  }
  *size = static_cast<std::uint32_t>(needed);
  return if_table::kNoError;
}

void IfTableQueryLinux::BeginRefresh() {
  // Nothing read before the refresh is used in it.
  Forget();
  in_refresh_ = true;
}

void IfTableQueryLinux::EndRefresh() {
  in_refresh_ = false;
  Forget();
}

std::string IfTableQueryLinux::DecodeDescription(std::string_view bytes) const {
  // ASCII is UTF-8 as it stands; anything else goes through the decoder, which replaces
  // ill-formed sequences.
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(bytes);
  return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

void IfTableQueryLinux::Forget() {
  kept_ = false;
  link_count_ = 0;
}

IfTableQueryLinux::DumpOutcome IfTableQueryLinux::Dump() {
  std::size_t chunk = kFirstChunk;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool retry_bigger = false;
    bool interrupted = false;
    const DumpOutcome outcome = DumpOnce(chunk, retry_bigger, interrupted);
    if (outcome == DumpOutcome::kNoSocket) return outcome;
    if (outcome == DumpOutcome::kDone && !interrupted) return outcome;
    if (outcome == DumpOutcome::kFailed && !retry_bigger && !interrupted) break;
    // A message larger than the read: take the dump again with a read that holds it.
    if (retry_bigger) {
      if (chunk >= kLargestChunk) break;
      chunk *= 2;
    }
  }
  Forget();
  return DumpOutcome::kFailed;
}

IfTableQueryLinux::DumpOutcome IfTableQueryLinux::DumpOnce(std::size_t chunk, bool& retry_bigger,
                                                           bool& interrupted) {
  Forget();
  if (!socket_) {
    socket_.reset(mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC));
    if (!socket_) {
      // No netlink here at all is "not supported"; running out of descriptors or memory is a
      // failed query, which the next read retries.
      const int error = errno;
      const bool transient =
          error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS;
      return transient ? DumpOutcome::kFailed : DumpOutcome::kNoSocket;
    }
    if (mnl_socket_bind(socket_.get(), 0, MNL_SOCKET_AUTOPID) < 0) {
      socket_.reset();
      return DumpOutcome::kFailed;
    }
    portid_ = mnl_socket_get_portid(socket_.get());
  }
  const DumpOutcome outcome = ReadDump(chunk, retry_bigger, interrupted);
  if (outcome != DumpOutcome::kDone) socket_.reset();
  return outcome;
}

IfTableQueryLinux::DumpOutcome IfTableQueryLinux::ReadDump(std::size_t chunk, bool& retry_bigger,
                                                           bool& interrupted) {
  mnl_socket* const socket = socket_.get();
  const unsigned portid = portid_;

  alignas(nlmsghdr) char request[MNL_ALIGN(sizeof(nlmsghdr)) + MNL_ALIGN(sizeof(ifinfomsg))] = {};
  nlmsghdr* nlh = mnl_nlmsg_put_header(request);
  nlh->nlmsg_type = RTM_GETLINK;
  nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  const auto seq = static_cast<std::uint32_t>(time(nullptr)) + ++sequence_;
  nlh->nlmsg_seq = seq;
  auto* ifi = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifinfomsg)));
  ifi->ifi_family = AF_UNSPEC;
  if (mnl_socket_sendto(socket, nlh, nlh->nlmsg_len) < 0) return DumpOutcome::kFailed;

  // The read never shrinks: a smaller read than the kernel's datagram would cut it. Room for
  // two datagrams: each call takes the one waiting and the one the kernel makes while the first
  // is read, which for a table of a few dozen interfaces is the dump's end.
  if (receive_size_ < chunk) {
    receive_ = std::make_unique_for_overwrite<std::uint8_t[]>(2 * chunk);
    receive_size_ = chunk;
  }
  const int fd = mnl_socket_get_fd(socket);
  for (;;) {
    std::array<iovec, 2> parts{};
    std::array<mmsghdr, 2> datagrams{};
    std::array<sockaddr_nl, 2> senders{};
    for (std::size_t k = 0; k < datagrams.size(); ++k) {
      parts[k] = {receive_.get() + k * receive_size_, receive_size_};
      msghdr& header = datagrams[k].msg_hdr;
      header.msg_name = &senders[k];
      header.msg_namelen = sizeof(sockaddr_nl);
      header.msg_iov = &parts[k];
      header.msg_iovlen = 1;
    }
    // Waits for the first datagram only; the second is taken if it is already there.
    const int count = recvmmsg(fd, datagrams.data(), datagrams.size(), MSG_WAITFORONE, nullptr);
    if (count < 0) {
      if (errno == EINTR) continue;
      interrupted = errno == ENOBUFS;  // the kernel dropped part of it
      return DumpOutcome::kFailed;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
      const msghdr& header = datagrams[k].msg_hdr;
      // A cut datagram is never used: the dump is taken again with a read that holds it.
      retry_bigger = (header.msg_flags & MSG_TRUNC) != 0;
      if (retry_bigger || header.msg_namelen != sizeof(sockaddr_nl)) return DumpOutcome::kFailed;
      if (datagrams[k].msg_len == 0) return DumpOutcome::kFailed;  // the socket closed mid-dump
      const DumpOutcome outcome = ReadDatagram(static_cast<const std::uint8_t*>(parts[k].iov_base),
                                               datagrams[k].msg_len, seq, portid, interrupted);
      if (outcome != DumpOutcome::kRunning) return outcome;
    }
  }
}

IfTableQueryLinux::DumpOutcome IfTableQueryLinux::ReadDatagram(const std::uint8_t* datagram,
                                                               std::size_t size, std::uint32_t seq,
                                                               unsigned portid, bool& interrupted) {
  int left = static_cast<int>(size);
  const auto* msg = reinterpret_cast<const nlmsghdr*>(datagram);
  for (; mnl_nlmsg_ok(msg, left); msg = mnl_nlmsg_next(msg, &left)) {
    if (msg->nlmsg_seq != seq || msg->nlmsg_pid != portid) return DumpOutcome::kFailed;
    if ((msg->nlmsg_flags & NLM_F_DUMP_INTR) != 0) interrupted = true;
    if (msg->nlmsg_type == NLMSG_ERROR) return DumpOutcome::kFailed;
    if (msg->nlmsg_type == NLMSG_DONE) return DumpOutcome::kDone;
    if (msg->nlmsg_type == RTM_NEWLINK) {
      if (msg->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return DumpOutcome::kFailed;
      if (link_count_ == links_.size()) links_.emplace_back();
      ParseLink(msg, links_[link_count_]);
      ++link_count_;
    }
  }
  if (left >= static_cast<int>(sizeof(nlmsghdr))) return DumpOutcome::kFailed;
  return DumpOutcome::kRunning;
}

void IfTableQueryLinux::LayOut(std::uint8_t* table) const {
  namespace t = if_table;
  PutU32(table, static_cast<std::uint32_t>(link_count_));
  std::uint8_t* row = table + t::kCountSize;
  for (std::size_t k = 0; k < link_count_; ++k, row += t::kRowSize) {
    const Link& link = links_[k];
    std::memset(row, 0, t::kRowSize);
    PutName(row, link.name);
    PutU32(row + t::kIndex, link.index);
    PutU32(row + t::kType, link.type);
    PutU32(row + t::kMtu, link.mtu);
    // Speed stays 0: the kernel tells it only per interface through ethtool, too dear for a
    // snapshot taken ten times a second, and nothing reads it.
    PutU32(row + t::kPhysAddrLen, link.phys_addr_len);
    std::memcpy(row + t::kPhysAddr, link.phys_addr, t::kPhysAddrBytes);
    PutU32(row + t::kAdminStatus, link.admin_status);
    PutU32(row + t::kOperStatus, link.oper_status);
    PutU32(row + t::kInOctets, link.in_octets);
    PutU32(row + t::kInUcastPkts, link.in_ucast_pkts);
    PutU32(row + t::kInNUcastPkts, link.in_nucast_pkts);
    PutU32(row + t::kInDiscards, link.in_discards);
    PutU32(row + t::kInErrors, link.in_errors);
    PutU32(row + t::kInUnknownProtos, link.in_unknown_protos);
    PutU32(row + t::kOutOctets, link.out_octets);
    PutU32(row + t::kOutUcastPkts, link.out_ucast_pkts);
    PutU32(row + t::kOutDiscards, link.out_discards);
    PutU32(row + t::kOutErrors, link.out_errors);
    PutU32(row + t::kOutQLen, link.out_qlen);
    const std::string& description = link.alias.empty() ? link.name : link.alias;
    const std::size_t descr_len = std::min(description.size(), t::kDescrBytes);
    PutU32(row + t::kDescrLen, static_cast<std::uint32_t>(descr_len));
    // A counted field of bytes, not a C string: the length stands in kDescrLen.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(row + t::kDescr, description.data(), descr_len);
  }
}

void IfTableQueryLinux::KeepOctets64() {
  for (std::size_t k = 0; k < link_count_; ++k) {
    const Link& link = links_[k];
    if (link.has_octets64) octets64_.push_back({link.index, link.in_octets64, link.out_octets64});
  }
}

}  // namespace ombrisk
