// The interface table reader. Every read of Interfaces() is a fresh snapshot: two table
// queries, the table's bytes in a buffer cleared for it, one new record per row, one new
// collection. Nothing is cached from one read to the next. No failure reaches the caller: a
// table that cannot be read, or whose size is reported over 64 MiB, gives an empty collection
// (and, when the platform has no table at all, the one message box of the program). Where the
// source also gives the full 64-bit octet counters of that same fill, each record carries them
// too.
#pragma once

#include <cstdint>
#include <vector>

#include "base/message_box.h"
#include "stats/c_interfaces.h"
#include "stats/if_table_query.h"

namespace ombrisk {

class CIpHelper {
 public:
  // The query and the message box belong to the program and outlive every reader.
  CIpHelper(IfTableQuery& query, MessageBox& message_box);

  // A new collection holding one record per row of the table at the moment of the read.
  CInterfacesPtr Interfaces();
  // Makes the given collection the current one; the next read drops it.
  void SetInterfaces(CInterfacesPtr vData);

  // Sums of dwInOctets / dwOutOctets over all rows of the latest fill.
  std::uint64_t BytesReceived() const noexcept { return bytes_received_; }
  std::uint64_t BytesSent() const noexcept { return bytes_sent_; }

 private:
  void FillInterfaces();
  void AddOctets64();

  IfTableQuery& query_;
  MessageBox& message_box_;
  CInterfacesPtr interfaces_;
  std::uint64_t bytes_received_ = 0;
  std::uint64_t bytes_sent_ = 0;
  // The table's bytes, kept from one read to the next (ten reads a second); cleared before each.
  std::vector<std::uint8_t> table_;
};

}  // namespace ombrisk
