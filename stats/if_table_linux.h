// The interface table on Linux: an rtnetlink RTM_GETLINK dump written into the bytes GetIfTable
// would leave (if_table.h), so the reader parses them as on Windows. Counters are the low 32
// bits of the kernel's 64-bit ones, names go out as UTF-16LE, and the description is the
// interface alias when one is set, else the name, in UTF-8.
//
// The two calls of one read share one dump: the size call dumps and keeps the messages, the
// fill call that follows lays them out and lets them go. A fill call with nothing kept dumps
// afresh and answers 122 when the table has outgrown the buffer. Nothing survives a fill call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "stats/if_table_query.h"

namespace ombrisk {

class LinuxIfTableQuery : public IfTableQuery {
 public:
  // A dump that failed (a netlink error, a dump interrupted too often): no table, and no
  // partial table either.
  static constexpr std::uint32_t kErrorGenFailure = 31;
  static constexpr std::uint32_t kErrorInvalidParameter = 87;

  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) override;
  // Descriptions are UTF-8 already; ill-formed sequences become U+FFFD.
  std::string DecodeDescription(std::string_view bytes) const override;

 private:
  enum class DumpOutcome { kDone, kNoSocket, kFailed };

  DumpOutcome Dump();
  DumpOutcome DumpOnce(std::size_t chunk, bool& retry_bigger, bool& interrupted);
  void Reserve(std::size_t capacity);
  void Forget();
  void LayOut(std::uint8_t* table) const;

  // The messages of the latest dump, datagrams laid end to end, each padded to 4 bytes. The
  // storage is reused from one dump to the next; the messages are not.
  std::unique_ptr<std::uint8_t[]> messages_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::uint32_t links_ = 0;
  bool kept_ = false;
  std::uint32_t sequence_ = 0;
};

}  // namespace ombrisk
