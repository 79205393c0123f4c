// The interface table on Linux: an rtnetlink RTM_GETLINK dump written into the bytes GetIfTable
// would leave (if_table.h), so the reader parses them as on Windows. Counters are the low 32
// bits of the kernel's 64-bit ones, names go out as UTF-16LE, and the description is the
// interface alias when one is set, else the name, in UTF-8. The full octet counters of the links
// that came with 64-bit statistics are kept beside the last table filled (Octets64).
//
// The two calls of one read share one dump: the size call dumps and keeps what each link's row
// needs, the fill call that follows lays the rows out and lets them go. A fill call with nothing
// kept dumps afresh and answers 122 when the table has outgrown the buffer. Nothing survives a fill
// call, except within a refresh (BeginRefresh to EndRefresh): there every read after the first is
// answered from the first one's dump, so a refresh costs one dump; EndRefresh lets it go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stats/if_table_query.h"

struct mnl_socket;

namespace ombrisk {

class IfTableQueryLinux : public IfTableQuery {
 public:
  // A dump that failed (a netlink error, a dump interrupted too often): no table, and no
  // partial table either.
  static constexpr std::uint32_t kErrorGenFailure = 31;
  static constexpr std::uint32_t kErrorInvalidParameter = 87;

  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) override;
  // Descriptions are UTF-8 already; ill-formed sequences become U+FFFD.
  std::string DecodeDescription(std::string_view bytes) const override;
  std::span<const IfOctets64> Octets64() const override { return octets64_; }
  void BeginRefresh() override;
  void EndRefresh() override;
  bool OneReadingPerRefresh() const override { return true; }

 private:
  enum class DumpOutcome { kDone, kNoSocket, kFailed, kRunning };

  // What one row needs, taken from one RTM_NEWLINK message while its datagram is at hand.
  struct Link {
    std::uint32_t index = 0;
    std::uint32_t type = 0;
    std::uint32_t mtu = 0;
    std::uint32_t admin_status = 0;
    std::uint32_t oper_status = 0;
    std::uint32_t out_qlen = 0;
    std::uint32_t in_octets = 0;
    std::uint32_t in_ucast_pkts = 0;
    std::uint32_t in_nucast_pkts = 0;
    std::uint32_t in_discards = 0;
    std::uint32_t in_errors = 0;
    std::uint32_t in_unknown_protos = 0;
    std::uint32_t out_octets = 0;
    std::uint32_t out_ucast_pkts = 0;
    std::uint32_t out_discards = 0;
    std::uint32_t out_errors = 0;
    // Only a link whose statistics came 64 bits wide has the full counters.
    bool has_octets64 = false;
    std::uint64_t in_octets64 = 0;
    std::uint64_t out_octets64 = 0;
    std::uint32_t phys_addr_len = 0;
    std::uint8_t phys_addr[8] = {};
    std::string name;
    std::string alias;
  };

  static void ParseLink(const void* message, Link& link);
  DumpOutcome Dump();
  DumpOutcome DumpOnce(std::size_t chunk, bool& retry_bigger, bool& interrupted);
  DumpOutcome ReadDump(std::size_t chunk, bool& retry_bigger, bool& interrupted);
  // The messages of one datagram of the dump numbered seq: kRunning when the dump goes on.
  DumpOutcome ReadDatagram(const std::uint8_t* datagram, std::size_t size, std::uint32_t seq,
                           unsigned portid, bool& interrupted);
  void Forget();
  void LayOut(std::uint8_t* table) const;
  void KeepOctets64();

  struct SocketCloser {
    void operator()(mnl_socket* socket) const;
  };

  // One socket serves every dump: a dump read to its end leaves nothing queued on it, and the
  // program dumps ten times a second. A dump that fails in any way drops the socket, so nothing
  // of it can reach the next one; the socket belongs to the network namespace it was opened in.
  std::unique_ptr<mnl_socket, SocketCloser> socket_;
  unsigned portid_ = 0;
  // The receive buffer (two datagrams of receive_size_) and the links' storage are reused from
  // one dump to the next; what they hold is not.
  std::unique_ptr<std::uint8_t[]> receive_;
  std::size_t receive_size_ = 0;
  std::vector<Link> links_;
  std::size_t link_count_ = 0;
  bool kept_ = false;
  // Within a refresh: the links of its dump, kept for the refresh's next read.
  bool in_refresh_ = false;
  std::uint32_t sequence_ = 0;
  // The full counters of the last table filled; any other call clears them.
  std::vector<IfOctets64> octets64_;
};

}  // namespace ombrisk
