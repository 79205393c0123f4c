/*
 * Checks how CIpHelper turns a raw interface table into records and byte totals, with a scripted
 * query in place of the system and a fake box that collects messages. A test first scripts the
 * query: table bytes, result codes, sizes or separate 64-bit counters. It then calls Interfaces(),
 * which asks for the size, fills a buffer and parses the rows. The totals and the recorded calls
 * are checked after that read, because BytesReceived() and BytesSent() describe the latest one.
 * Script settings stay in force between reads within a test, so loops must set or reset them.
 */
#include "stats/c_ip_helper.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_message_box.h"
#include "tests/support/if_table_builder.h"

namespace ombrisk {
namespace {

using namespace std::string_literals;
using testing::BuildIfTable;
using testing::FakeMessageBox;
using testing::IfRow;
using testing::ScriptedIfTableQuery;

// A row whose every number is distinct, so a field read from the wrong offset shows.
IfRow FullRow(std::uint32_t base) {
  IfRow r;
  r.name = u"eth0";
  r.index = base + 1;
  r.type = base + 2;
  r.mtu = base + 3;
  r.speed = base + 4;
  r.phys_addr_len = 6;
  // Both 0x00 and 0x0C are here because they print differently: a zero byte gives "00", while 0x0C
  // gives a single "C".
  r.phys_addr = {0x00, 0x1A, 0x2B, 0x0C, 0x00, 0xFF};
  r.admin_status = base + 5;
  r.oper_status = base + 6;
  r.last_change = base + 7;
  r.in_octets = base + 8;
  r.in_ucast_pkts = base + 9;
  r.in_nucast_pkts = base + 10;
  r.in_discards = base + 11;
  r.in_errors = base + 12;
  r.in_unknown_protos = base + 13;
  r.out_octets = base + 14;
  r.out_ucast_pkts = base + 15;
  r.out_nucast_pkts = base + 16;
  r.out_discards = base + 17;
  r.out_errors = base + 18;
  r.out_qlen = base + 19;
  r.descr = "Intel(R) Ethernet";
  // The 17 characters of the text without a closing NUL; counting one would put a NUL at the end
  // of the description.
  r.descr_len = 17;
  return r;
}

// GoogleTest builds a new fixture for each test, so script settings, shown messages and totals
// don't carry over from one test to the next.
class CIpHelperTest : public ::testing::Test {
 protected:
  // Replaces the table alone. Result codes, size overrides and 64-bit counters set earlier on
  // query_ stay as they are.
  void Serve(const std::vector<IfRow>& rows) { query_.table = BuildIfTable(rows); }
  // Serves a table of one row and returns its record. The count is checked with EXPECT because
  // ASSERT returns without a value, which a function returning a pointer can't compile. Positions
  // in the collection start at 1.
  CInterfacePtr OnlyRecord(const IfRow& row) {
    Serve({row});
    const auto collection = reader_.Interfaces();
    EXPECT_EQ(collection->Count(), 1);
    return collection->Item(std::int64_t{1});
  }

  ScriptedIfTableQuery query_;
  FakeMessageBox box_;
  // Members are built in the order they are declared, so query_ and box_ must stay above the
  // reader that is made from them. Tests alter query_ afterwards and the reader has to see those
  // changes.
  CIpHelper reader_{query_, box_};
};

TEST_F(CIpHelperTest, EmptyTableGivesEmptyCollectionQuietly) {
  Serve({});
  const auto collection = reader_.Interfaces();
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->Count(), 0);
  EXPECT_EQ(reader_.BytesReceived(), 0u);
  EXPECT_EQ(reader_.BytesSent(), 0u);
  EXPECT_TRUE(box_.shown.empty());
  // The size query (no buffer, count 0, unsorted), then the fill with exactly 4 bytes.
  ASSERT_EQ(query_.calls.size(), 2u);
  EXPECT_FALSE(query_.calls[0].with_buffer);
  EXPECT_EQ(query_.calls[0].size_in, 0u);
  EXPECT_FALSE(query_.calls[0].sort);
  EXPECT_TRUE(query_.calls[1].with_buffer);
  // An empty table still holds its 4-byte row count, so the fill takes place even with no rows.
  EXPECT_EQ(query_.calls[1].size_in, 4u);
  EXPECT_FALSE(query_.calls[1].sort);
}

TEST_F(CIpHelperTest, EveryFieldOfEveryRowLandsInItsProperty) {
  Serve({FullRow(100), FullRow(200), FullRow(300)});
  const auto collection = reader_.Interfaces();
  ASSERT_EQ(collection->Count(), 3);
  // The buffer must match the reported size: 4 bytes of count and 860 for each row, here 4 + 2580
  // = 2584.
  EXPECT_EQ(query_.calls[1].size_in, 4u + 3u * 860u);
  for (std::int64_t k = 1; k <= 3; ++k) {
    // Ties position k to the row built with FullRow(100 * k), so a record read from a neighbouring
    // row is off by 100 in its numbers.
    const auto base = static_cast<std::uint32_t>(100 * k);
    const auto r = collection->Item(k);
    ASSERT_NE(r, nullptr) << k;
    EXPECT_EQ(r->InterfaceIndex(), base + 1);
    EXPECT_EQ(r->InterfaceType(), base + 2);
    EXPECT_EQ(r->MaximumTransmissionUnit(), base + 3);
    EXPECT_EQ(r->Speed(), base + 4);
    EXPECT_EQ(r->AdminStatus(), base + 5);
    EXPECT_EQ(r->OperationalStatus(), base + 6);
    EXPECT_EQ(r->LastChange(), 0.0);  // dwLastChange (base + 7) is never read
    EXPECT_EQ(r->OctetsReceived(), base + 8);
    EXPECT_EQ(r->UnicastPacketsReceived(), base + 9);
    EXPECT_EQ(r->NonunicastPacketsReceived(), base + 10);
    EXPECT_EQ(r->DiscardedIncomingPackets(), base + 11);
    EXPECT_EQ(r->IncomingErrors(), base + 12);
    EXPECT_EQ(r->UnknownProtocolPackets(), base + 13);
    EXPECT_EQ(r->OctetsSent(), base + 14);
    EXPECT_EQ(r->UnicastPacketsSent(), base + 15);
    EXPECT_EQ(r->NonunicastPacketsSent(), base + 16);
    EXPECT_EQ(r->DiscardedOutgoingPackets(), base + 17);
    EXPECT_EQ(r->OutgoingErrors(), base + 18);
    EXPECT_EQ(r->OutputQueueLength(), base + 19);
    EXPECT_EQ(r->InterfaceName(), "eth0");
    EXPECT_EQ(r->InterfaceDescription(), "Intel(R) Ethernet");
    EXPECT_EQ(r->AdapterAddress(), "00-1A-2B-C-00-FF");
  }
  // These are the rows' in_octets, base + 8, added up: 624. The sent total uses base + 14 and
  // comes to 642.
  EXPECT_EQ(reader_.BytesReceived(), 108u + 208u + 308u);
  EXPECT_EQ(reader_.BytesSent(), 114u + 214u + 314u);
}

// The sums need 64 bits although the table's counters have 32. A 32-bit sum would give 0 for the
// received bytes and 2147483648 for the sent ones.
TEST_F(CIpHelperTest, TotalsGoOnPastThirtyTwoBits) {
  IfRow big;
  big.in_octets = 4294967295u;
  big.out_octets = 2147483648u;
  IfRow small;
  small.in_octets = 2;
  small.out_octets = 2147483648u;
  Serve({big, big, small});
  // The read has to come before the totals are looked at, since it is what computes them.
  EXPECT_EQ(reader_.Interfaces()->Count(), 3);
  EXPECT_EQ(reader_.BytesReceived(), 8589934592u);  // 2 * (2^32 - 1) + 2 = 2^33
  EXPECT_EQ(reader_.BytesSent(), 6442450944u);      // 3 * 2^31
}

// The full counters, worked out by hand. 2^32 = 4,294,967,296; 1 GiB = 1,073,741,824.
struct WideCase {
  const char* name;
  std::uint64_t in64;
  std::uint32_t in32;  // in64's low 32 bits, as the table holds them
  std::uint64_t out64;
  std::uint32_t out32;
};

// Builds the list once and returns it by reference. The test walks it twice, first to make rows
// and then to check records, and relies on both walks having the same order.
const std::vector<WideCase>& WideCases() {
  static const std::vector<WideCase> cases = {
      // 5 GiB + 123 = 5,368,709,243; less 2^32 once: 1,073,741,947.
      {"wrapped once", 5368709243u, 1073741947u, 1000u, 1000u},
      // 2^32 exactly reads 0 in the table; 2^33 - 1 = 8,589,934,591 reads 2^32 - 1.
      {"at the wrap", 4294967296u, 0u, 8589934591u, 4294967295u},
      // 2^63 + 7 = 9,223,372,036,854,775,815: every high bit gone, 7 left.
      {"far past it", 9223372036854775815u, 7u, 4294967297u, 1u},
      {"never wrapped", 123456u, 123456u, 0u, 0u},
  };
  return cases;
}

TEST_F(CIpHelperTest, FullCountersTravelWithTheWrappedOnes) {
  std::vector<IfRow> rows;
  for (const auto& c : WideCases()) {
    IfRow r;
    // Gives the rows the indexes 10, 11, 12 and 13. They must differ, because the full counters
    // are joined to rows by index.
    r.index = static_cast<std::uint32_t>(10 + rows.size());
    r.in_octets = c.in32;
    r.out_octets = c.out32;
    r.in_octets64 = c.in64;
    r.out_octets64 = c.out64;
    rows.push_back(r);
  }
  Serve(rows);
  // The full counters reach the reader apart from the table bytes. Without this line the records
  // would have no 64-bit figures, whatever the rows were given.
  query_.octets64 = testing::Octets64Of(rows);
  const auto collection = reader_.Interfaces();
  ASSERT_EQ(collection->Count(), static_cast<std::int32_t>(WideCases().size()));
  std::int64_t position = 1;
  for (const auto& c : WideCases()) {
    SCOPED_TRACE(c.name);
    const auto r = collection->Item(position++);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->HasOctets64());
    EXPECT_EQ(r->OctetsReceived64(), c.in64);
    EXPECT_EQ(r->OctetsSent64(), c.out64);
    EXPECT_EQ(r->OctetsReceived(), c.in32);
    EXPECT_EQ(r->OctetsSent(), c.out32);
  }
  // The totals stay the sums of the table's own 32-bit counters.
  EXPECT_EQ(reader_.BytesReceived(), 1073741947u + 0u + 7u + 123456u);
  // The first operand is made 64 bits wide so that the whole sum is. It is 4294968296; added in 32
  // bits it would wrap to 1000 and the expectation would be wrong.
  EXPECT_EQ(reader_.BytesSent(), std::uint64_t{1000} + 4294967295u + 1u + 0u);
}

// The row at position 1 has index 7, but its figures come second in the list. Pairing by position
// would give it 4294967298 and 20 in place of 4294967297 and 10.
TEST_F(CIpHelperTest, FullCountersAreMatchedByIndexNotByPosition) {
  IfRow first;
  first.index = 7;
  first.in_octets = 1;
  IfRow second;
  second.index = 3;
  second.in_octets = 2;
  Serve({first, second});
  // Given in the other order, as a source that lists by its own order would.
  query_.octets64 = {{3, 4294967298u, 20u}, {7, 4294967297u, 10u}};
  const auto collection = reader_.Interfaces();
  ASSERT_EQ(collection->Count(), 2);
  EXPECT_EQ(collection->Item(std::int64_t{1})->OctetsReceived64(), 4294967297u);
  EXPECT_EQ(collection->Item(std::int64_t{1})->OctetsSent64(), 10u);
  EXPECT_EQ(collection->Item(std::int64_t{2})->OctetsReceived64(), 4294967298u);
  EXPECT_EQ(collection->Item(std::int64_t{2})->OctetsSent64(), 20u);
}

// The caller's order decides between duplicates. If the figures are sorted for lookup, entries
// with equal indexes must keep their given order; letting a later entry overwrite an earlier one
// would give index 9 the value 7.
TEST_F(CIpHelperTest, FiguresOutOfOrderAreMatchedAndTheFirstOfTwoCounts) {
  std::vector<IfRow> rows(3);
  rows[0].index = 2;
  rows[1].index = 9;
  rows[2].index = 5;
  Serve(rows);
  // Out of index order, and index 9 twice: the first given for 9 is the one taken, whether the
  // figures are given sorted or not.
  query_.octets64 = {{9, 4294967396u, 1u}, {5, 4294967305u, 2u}, {2, 4294967302u, 3u}, {9, 7u, 7u}};
  auto collection = reader_.Interfaces();
  ASSERT_EQ(collection->Count(), 3);
  EXPECT_EQ(collection->Item(std::int64_t{1})->OctetsReceived64(), 4294967302u);
  EXPECT_EQ(collection->Item(std::int64_t{2})->OctetsReceived64(), 4294967396u);
  EXPECT_EQ(collection->Item(std::int64_t{2})->OctetsSent64(), 1u);
  EXPECT_EQ(collection->Item(std::int64_t{3})->OctetsReceived64(), 4294967305u);

  // The same figures already in index order, with the two entries for 9 side by side. This covers
  // a lookup that skips sorting when the input is sorted.
  query_.octets64 = {{2, 4294967302u, 3u}, {5, 4294967305u, 2u}, {9, 4294967396u, 1u}, {9, 7u, 7u}};
  collection = reader_.Interfaces();
  ASSERT_EQ(collection->Count(), 3);
  EXPECT_EQ(collection->Item(std::int64_t{2})->OctetsReceived64(), 4294967396u);
  EXPECT_EQ(collection->Item(std::int64_t{2})->OctetsSent64(), 1u);
  EXPECT_EQ(collection->Item(std::int64_t{3})->OctetsSent64(), 2u);
}

// HasOctets64() is what tells a missing figure from a real count of 0, as both read 0 through the
// 64-bit properties. The 32-bit counters of such a row stay usable.
TEST_F(CIpHelperTest, ARowWithoutAFullFigureSaysSo) {
  IfRow a;
  a.index = 1;
  a.in_octets = 4294967295u;
  IfRow b;
  b.index = 2;
  b.in_octets = 17;
  b.out_octets = 18;
  IfRow c;
  c.index = 3;
  Serve({a, b, c});
  // Rows 1 and 3 have figures, row 2 none: it keeps 0 and says it has none.
  query_.octets64 = {{1, 8589934591u, 5u}, {3, 6u, 4294967296u}};
  const auto collection = reader_.Interfaces();
  ASSERT_EQ(collection->Count(), 3);
  const auto one = collection->Item(std::int64_t{1});
  const auto two = collection->Item(std::int64_t{2});
  const auto three = collection->Item(std::int64_t{3});
  EXPECT_TRUE(one->HasOctets64());
  EXPECT_EQ(one->OctetsReceived64(), 8589934591u);
  EXPECT_FALSE(two->HasOctets64());
  EXPECT_EQ(two->OctetsReceived64(), 0u);
  EXPECT_EQ(two->OctetsSent64(), 0u);
  EXPECT_EQ(two->OctetsReceived(), 17u);
  EXPECT_EQ(two->OctetsSent(), 18u);
  EXPECT_TRUE(three->HasOctets64());
  EXPECT_EQ(three->OctetsSent64(), 4294967296u);
}

TEST_F(CIpHelperTest, FullFiguresForAnIndexNotInTheTableAreIgnored) {
  IfRow only;
  only.index = 5;
  only.in_octets = 40;
  Serve({only});
  // Index 6 is the next one above the row's 5. A search for the first index not below 5 lands on
  // it, so the match must also test for equality or this row would receive 2 and 3.
  query_.octets64 = {{99, 12345678901u, 1u}, {6, 2u, 3u}};
  const auto collection = reader_.Interfaces();
  ASSERT_EQ(collection->Count(), 1);
  const auto r = collection->Item(std::int64_t{1});
  EXPECT_EQ(r->InterfaceIndex(), 5u);
  EXPECT_FALSE(r->HasOctets64());
  EXPECT_EQ(r->OctetsReceived64(), 0u);
  EXPECT_EQ(r->OctetsSent64(), 0u);
  EXPECT_EQ(r->OctetsReceived(), 40u);
}

// The 32-bit counters are no fallback: the rows have in_octets of 108 and 208, yet the 64-bit
// properties stay 0.
TEST_F(CIpHelperTest, NoFullFiguresWhenTheSourceGivesNone) {
  Serve({FullRow(100), FullRow(200)});
  for (const auto& r : *reader_.Interfaces()) {
    EXPECT_FALSE(r->HasOctets64()) << r->InterfaceIndex();
    EXPECT_EQ(r->OctetsReceived64(), 0u);
    EXPECT_EQ(r->OctetsSent64(), 0u);
  }
}

TEST_F(CIpHelperTest, TablesOfFortyRowsAndMoreAreReadWhole) {
  std::vector<IfRow> rows(41);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].index = static_cast<std::uint32_t>(1000 + i);
    rows[i].in_octets = 1;
    // The letters start again after 26 rows. Row 40 has i = 39, and 39 % 26 = 13 gives "ifN"; row
    // 41 gives "ifO".
    rows[i].name = u"if" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
  }
  Serve(rows);
  const auto collection = reader_.Interfaces();
  ASSERT_EQ(collection->Count(), 41);
  std::uint32_t expected = 1000;
  for (const auto& record : *collection) EXPECT_EQ(record->InterfaceIndex(), expected++);
  // Row 40 starts at byte 33,544 and row 41 at 34,404: past a 16-bit signed offset.
  EXPECT_EQ(collection->Item(std::int64_t{40})->InterfaceName(), "ifN");
  EXPECT_EQ(collection->Item(std::int64_t{41})->InterfaceName(), "ifO");
  // With one octet in each row, the total is also a count of the rows summed.
  EXPECT_EQ(reader_.BytesReceived(), 41u);
}

TEST_F(CIpHelperTest, NotSupportedShowsTheMessageOnEveryReadAndGivesNothing) {
  Serve({FullRow(0)});
  // This result from the size query ends the read with a message. The table itself is valid, so
  // the empty collection comes from the result code alone.
  query_.size_result = 50;
  for (int read = 1; read <= 2; ++read) {
    const auto collection = reader_.Interfaces();
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->Count(), 0);
    EXPECT_EQ(reader_.BytesReceived(), 0u);
    EXPECT_EQ(reader_.BytesSent(), 0u);
    // An ASSERT, because the lines below call back(), which is undefined on an empty vector. The
    // size grows by one per read, so the message isn't held back after its first showing.
    ASSERT_EQ(box_.shown.size(), static_cast<std::size_t>(read));
    EXPECT_EQ(box_.shown.back().first, "IP Helper is not supported by this system.");
    EXPECT_EQ(box_.shown.back().second, "Ombrisk");
  }
  EXPECT_EQ(query_.calls.size(), 2u);  // one size query per read, no fill
}

// Of the size query's results tried in these tests, 50 is the one that stops the read. The others,
// nonzero ones included, are passed over and the fill decides the outcome.
TEST_F(CIpHelperTest, OtherSizeQueryResultsGoOnToTheFill) {
  Serve({FullRow(0)});
  for (const std::uint32_t result : {0u, 122u, 8u, 1168u}) {
    query_.size_result = result;
    EXPECT_EQ(reader_.Interfaces()->Count(), 1) << result;
  }
  EXPECT_TRUE(box_.shown.empty());
}

TEST_F(CIpHelperTest, FailedFillEndsSilentlyWithEmptyCollectionAndZeroTotals) {
  Serve({FullRow(0), FullRow(1000)});
  ASSERT_EQ(reader_.Interfaces()->Count(), 2);
  // A good read first leaves 8 + 1008 = 1016 in the total, so the zeros below prove that a failed
  // read clears the old totals.
  ASSERT_NE(reader_.BytesReceived(), 0u);
  // Here 50 comes from the fill and brings no message, unlike the same result from the size query.
  for (const std::uint32_t result : {122u, 31u, 50u}) {
    query_.fill_result = result;
    const auto collection = reader_.Interfaces();
    EXPECT_EQ(collection->Count(), 0) << result;
    EXPECT_EQ(reader_.BytesReceived(), 0u) << result;
    EXPECT_EQ(reader_.BytesSent(), 0u) << result;
  }
  EXPECT_TRUE(box_.shown.empty());
  // The table grew between the calls: the size query gives too little, the fill answers 122.
  query_.fill_result.reset();
  // Room for one row where the table needs 4 + 2 * 860 = 1724 bytes. The forced fill result had to
  // be reset first, so that the query can answer by itself.
  query_.reported_size = 4 + 860;
  EXPECT_EQ(reader_.Interfaces()->Count(), 0);
  EXPECT_EQ(reader_.BytesReceived(), 0u);
  EXPECT_TRUE(box_.shown.empty());
  // The next read tries afresh.
  query_.reported_size.reset();
  EXPECT_EQ(reader_.Interfaces()->Count(), 2);
}

// A reported size over 64 MiB (2^26 bytes) is no table anyone has: the read fails quietly, as
// when the fill fails, and no buffer of that size is ever asked for.
TEST_F(CIpHelperTest, SizesOverSixtyFourMebibytesAreAFailedRead) {
  struct Case {
    const char* name;
    std::uint32_t reported;
  };
  // The first case is the smallest size refused, one byte above the limit; the last is the largest
  // a 32-bit size can hold.
  const std::vector<Case> cases = {
      {"one byte over", 67108864u + 1u},
      {"a row over", 67108864u + 860u},
      {"2 GiB", 0x80000000u},
      {"sixteen short of 4 GiB", 0xFFFFFFF0u},
      {"the largest count", 0xFFFFFFFFu},
  };
  Serve({FullRow(0)});
  // Leaves a received total of 8 behind, so a refused size must reset it for the checks in the
  // loop to hold.
  ASSERT_EQ(reader_.Interfaces()->Count(), 1);
  for (const auto& c : cases) {
    query_.reported_size = c.reported;
    // Drops the calls of earlier reads, so that the count below covers this case alone.
    query_.calls.clear();
    // Declared outside the macro, whose statement has a scope of its own. It starts out null, so
    // the check for null would also catch a read that threw.
    CInterfacesPtr collection;
    EXPECT_NO_THROW(collection = reader_.Interfaces()) << c.name;
    ASSERT_NE(collection, nullptr) << c.name;
    EXPECT_EQ(collection->Count(), 0) << c.name;
    EXPECT_EQ(reader_.BytesReceived(), 0u) << c.name;
    EXPECT_EQ(reader_.BytesSent(), 0u) << c.name;
    EXPECT_EQ(query_.calls.size(), 1u) << c.name << ": the size query alone, no fill";
  }
  EXPECT_TRUE(box_.shown.empty());
}

// The limit itself is allowed. The buffer is then far larger than the two rows need, and the spare
// bytes must not turn into records.
TEST_F(CIpHelperTest, ASizeOfExactlySixtyFourMebibytesIsStillRead) {
  Serve({FullRow(100), FullRow(200)});
  query_.reported_size = 67108864u;  // 64 * 1024 * 1024
  const auto collection = reader_.Interfaces();
  ASSERT_EQ(query_.calls.size(), 2u);
  EXPECT_EQ(query_.calls[1].size_in, 67108864u);
  ASSERT_EQ(collection->Count(), 2);
  EXPECT_EQ(collection->Item(std::int64_t{2})->InterfaceIndex(), 201u);
  EXPECT_EQ(reader_.BytesReceived(), 108u + 208u);
  EXPECT_TRUE(box_.shown.empty());
}

// Three bounds apply together and the smallest wins: the count in the table, the whole rows within
// the filled size, and the whole rows the buffer can hold.
TEST_F(CIpHelperTest, RowsAreReadOnlyAsFarAsTheFilledBytesHoldWholeRows) {
  struct Case {
    const char* name;
    std::size_t rows_present;
    // The count to write into the table in place of the real one; nullopt keeps the real one.
    std::optional<std::uint32_t> count;
    // The size the fill reports back; nullopt leaves the query's own answer.
    std::optional<std::uint32_t> filled;
    std::int32_t expected;
  };
  // A filled size of 4 + 2 * 860 + 859 = 2583 holds two whole rows and 859 bytes of a third, so
  // two are read. A size of 3 doesn't even cover the count: subtracting 4 from it unsigned would
  // wrap to a huge number, so it must give no rows.
  const std::vector<Case> cases = {
      {"count claims five, two present", 2, 5u, std::nullopt, 2},
      {"count at its maximum, one present", 1, 0xFFFFFFFFu, std::nullopt, 1},
      {"count below the rows present", 3, 1u, std::nullopt, 1},
      {"filled size cuts the third row short", 3, std::nullopt, 4u + 2u * 860u + 859u, 2},
      {"filled size of exactly one row", 3, std::nullopt, 4u + 860u, 1},
      {"filled size of the count alone", 3, std::nullopt, 4u, 0},
      {"filled size smaller than the count", 3, std::nullopt, 3u, 0},
      {"filled size zero", 3, std::nullopt, 0u, 0},
      {"filled size claims more than the buffer", 2, 9u, 100000u, 2},
  };
  for (const auto& c : cases) {
    std::vector<IfRow> rows;
    for (std::size_t i = 0; i < c.rows_present; ++i) {
      rows.push_back(FullRow(static_cast<std::uint32_t>(100 * (i + 1))));
    }
    query_.table = BuildIfTable(rows, c.count);
    // Assigned in every case, nullopt included, so that an earlier case's size doesn't linger.
    query_.filled_size = c.filled;
    const auto collection = reader_.Interfaces();
    EXPECT_EQ(collection->Count(), c.expected) << c.name;
    std::uint64_t received = 0;
    for (std::int32_t k = 1; k <= c.expected; ++k) {
      const auto base = static_cast<std::uint32_t>(100 * k);
      EXPECT_EQ(collection->Item(std::int64_t{k})->InterfaceIndex(), base + 1) << c.name;
      // The total must cover exactly the rows that became records. With five claimed and two
      // present it is 108 + 208 = 316.
      received += base + 8;
    }
    EXPECT_EQ(reader_.BytesReceived(), received) << c.name;
  }
}

TEST_F(CIpHelperTest, AddressText) {
  struct Case {
    const char* name;
    // Goes into the row apart from the bytes, so it can disagree with them. The reader goes by the
    // length, up to the 8 bytes of the field.
    std::uint32_t length;
    std::vector<std::uint8_t> bytes;
    std::string expected;
  };
  // Bytes are written in upper-case hex joined by dashes, without a leading zero: 0x0A is "A" and
  // 0x0F is "F". Zero is the exception and gives "00".
  const std::vector<Case> cases = {
      {"no address", 0, {0x00, 0x1A}, ""},
      {"one zero byte", 1, {0x00}, "00"},
      {"one byte below 16", 1, {0x0A}, "A"},
      {"six bytes", 6, {0x00, 0x1A, 0x2B, 0x0C, 0x00, 0xFF}, "00-1A-2B-C-00-FF"},
      {"eight bytes", 8, {0x01, 0x10, 0xA0, 0x0F, 0xFF, 0x00, 0x7E, 0x80}, "1-10-A0-F-FF-00-7E-80"},
      {"length past the field reads eight",
       4000000000u,
       {0x01, 0x10, 0xA0, 0x0F, 0xFF, 0x00, 0x7E, 0x80},
       "1-10-A0-F-FF-00-7E-80"},
      {"length below the bytes present", 2, {0xDE, 0xAD, 0xBE, 0xEF}, "DE-AD"},
  };
  for (const auto& c : cases) {
    IfRow row;
    row.phys_addr_len = c.length;
    row.phys_addr = c.bytes;
    EXPECT_EQ(OnlyRecord(row)->AdapterAddress(), c.expected) << c.name;
  }
}

// The length decides where a description ends and a NUL is an ordinary character, in contrast to
// the name, which stops at its first NUL.
TEST_F(CIpHelperTest, DescriptionText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t length;
    std::string expected;
  };
  // The s suffix matters: it keeps embedded NULs, where a plain literal would be cut at the first
  // one. A length of 300 is capped at the field's 256 bytes, so "ABC" comes back with 253 NULs.
  // The byte 0xE9 becomes two bytes of UTF-8.
  const std::vector<Case> cases = {
      {"length without the NUL", "Intel(R) PRO/1000"s, 17, "Intel(R) PRO/1000"s},
      {"length counting the NUL", "Intel(R) PRO/1000"s, 18, "Intel(R) PRO/1000\0"s},
      {"length shorter than the text", "WAN Miniport (PPTP)"s, 3, "WAN"s},
      {"length zero", "anything"s, 0, ""s},
      {"NUL in the middle", "ab\0cd"s, 5, "ab\0cd"s},
      {"code page byte", "Caf\xE9"s, 4, "Caf\xC3\xA9"s},  // 0xE9 is e-acute
      {"length past 256", "ABC"s, 300, "ABC"s + std::string(253, '\0')},
      {"all 256 bytes", std::string(256, 'x'), 256, std::string(256, 'x')},
  };
  for (const auto& c : cases) {
    IfRow row;
    row.descr = c.bytes;
    row.descr_len = c.length;
    const auto text = OnlyRecord(row)->InterfaceDescription();
    // Compared on its own so that a lost or added trailing NUL shows up as a plain difference in
    // numbers.
    EXPECT_EQ(text.size(), c.expected.size()) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

TEST_F(CIpHelperTest, NameText) {
  struct Case {
    const char* name;
    std::u16string units;
    std::string expected;
  };
  // Names go from UTF-16 to UTF-8, so lengths change: four Cyrillic letters become 8 bytes, and
  // the surrogate pair for U+1F600 becomes 4. With no NUL in the field, the reader must stop after
  // 256 units.
  const std::vector<Case> cases = {
      {"all zero", u"", ""},
      {"ASCII", u"{4D36E972-E325-11CE-BFC1-08002BE10318}",
       "{4D36E972-E325-11CE-BFC1-08002BE10318}"},
      {"stops at the first NUL", u"ab\0cd"s, "ab"},
      {"Cyrillic", u"\u0421\u0435\u0442\u044C", "\xD0\xA1\xD0\xB5\xD1\x82\xD1\x8C"},  // "Сеть"
      {"outside the BMP", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"256 units, no NUL", std::u16string(256, u'n'), std::string(256, 'n')},
  };
  for (const auto& c : cases) {
    IfRow row;
    row.name = c.units;
    EXPECT_EQ(OnlyRecord(row)->InterfaceName(), c.expected) << c.name;
  }
}

TEST_F(CIpHelperTest, SetThenReadGivesANewCollection) {
  Serve({FullRow(0)});
  auto mine = std::make_shared<CInterfaces>();
  // A collection set from outside is replaced by the next read, not filled: it stays empty while
  // the new one has a record.
  reader_.SetInterfaces(mine);
  const auto read = reader_.Interfaces();
  EXPECT_NE(read, mine);
  EXPECT_EQ(read->Count(), 1);
  EXPECT_EQ(mine->Count(), 0);
  EXPECT_EQ(mine.use_count(), 1);  // the reader let go of it
}

TEST_F(CIpHelperTest, EachReadIsANewSnapshotAndOldRecordsKeepTheirValues) {
  IfRow row = FullRow(0);
  row.in_octets = 4294967295u;
  Serve({row});
  const auto first = reader_.Interfaces();
  // Holding both the collection and its record through the second read keeps their memory in use,
  // so the new objects can't get the same addresses and the pointer comparisons below mean
  // something.
  const auto kept = first->Item(std::int64_t{1});

  row.in_octets = 5;
  row.name = u"eth1";
  Serve({row});
  const auto second = reader_.Interfaces();

  EXPECT_NE(second, first);
  EXPECT_NE(second->Item(std::int64_t{1}), kept);
  EXPECT_EQ(second->Item(std::int64_t{1})->OctetsReceived(), 5u);
  EXPECT_EQ(kept->OctetsReceived(), 4294967295u);
  EXPECT_EQ(kept->InterfaceName(), "eth0");
  EXPECT_EQ(first->Item(std::int64_t{1}), kept);  // the first collection is untouched
  // The total starts again with each read; carried over from the first, it would be 4294967300.
  EXPECT_EQ(reader_.BytesReceived(), 5u);
}

}  // namespace
}  // namespace ombrisk
