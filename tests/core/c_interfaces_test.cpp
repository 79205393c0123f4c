/*
 * Checks the collection of interface records: a list with positions from 1, keyed by a variant
 * that may hold nothing, an integer, a text or a double. Records are shared pointers, so a caller
 * may keep one after the collection is gone. The two ways of using a bad key differ on purpose of
 * the caller: looking one up gives an empty reference, removing one throws and leaves the list as
 * it was.
 */
#include "stats/c_interfaces.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "base/failure.h"

namespace ombrisk {
namespace {

// A collection of `n` records whose InterfaceIndex is 101, 102, ... in the order added.
CInterfacesPtr Collection(int n, std::vector<CInterfacePtr>* added = nullptr) {
  auto collection = std::make_shared<CInterfaces>();
  for (int i = 0; i < n; ++i) {
    auto record = std::make_shared<CInterface>();
    record->SetInterfaceIndex(static_cast<std::uint32_t>(101 + i));
    // Copied before the Add below, because Add empties the pointer it is handed; afterwards there
    // would be only a null to keep.
    if (added) added->push_back(record);
    collection->Add(record);
  }
  return collection;
}

TEST(CInterfacesTest, NewCollectionIsEmpty) {
  const CInterfaces collection;
  EXPECT_EQ(collection.Count(), 0);
  EXPECT_EQ(collection.Item(std::int64_t{1}), nullptr);
  EXPECT_EQ(collection.begin(), collection.end());
}

TEST(CInterfacesTest, AddAppendsReturnsTheRecordAndClearsTheCallersReference) {
  CInterfaces collection;
  auto record = std::make_shared<CInterface>();
  // The address is noted first, since the shared pointer is null after Add and could no longer
  // identify the record.
  CInterface* const raw = record.get();
  const CInterfacePtr returned = collection.Add(record);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(returned.get(), raw);
  EXPECT_EQ(collection.Count(), 1);
  // A new record goes to the end, so its position equals the new Count.
  EXPECT_EQ(collection.Item(std::int64_t{collection.Count()}).get(), raw);
}

TEST(CInterfacesTest, PositionsAndEnumerationFollowTheOrderAdded) {
  std::vector<CInterfacePtr> added;
  const auto collection = Collection(3, &added);
  ASSERT_EQ(collection->Count(), 3);
  for (std::int64_t k = 1; k <= 3; ++k) {
    // Positions count from 1 and the vector from 0, hence k - 1.
    EXPECT_EQ(collection->Item(k), added[static_cast<std::size_t>(k - 1)]) << k;
  }
  std::vector<std::uint32_t> walked;
  for (const auto& record : *collection) walked.push_back(record->InterfaceIndex());
  EXPECT_EQ(walked, (std::vector<std::uint32_t>{101, 102, 103}));
}

TEST(CInterfacesTest, ItemAnswersEveryUnusableKeyWithAnEmptyReference) {
  const auto collection = Collection(3);
  // Each key kind is tried at its edges. The text "1" is not read as a number, 1.5 is not rounded
  // to a position, and the huge, infinite and NaN doubles must be turned away before any
  // conversion to an integer, which C++ leaves undefined for them.
  const std::vector<std::pair<const char*, IndexKey>> unusable = {
      {"nothing", std::monostate{}},
      {"zero", std::int64_t{0}},
      {"negative", std::int64_t{-1}},
      {"past Count", std::int64_t{4}},
      {"lowest integer", std::numeric_limits<std::int64_t>::min()},
      {"highest integer", std::numeric_limits<std::int64_t>::max()},
      {"text", std::string("1")},
      {"empty text", std::string()},
      {"fraction", 1.5},
      {"zero double", 0.0},
      {"negative double", -2.0},
      {"double past Count", 4.0},
      {"huge double", 1e300},
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"minus infinity", -std::numeric_limits<double>::infinity()},
  };
  for (const auto& [name, key] : unusable) {
    EXPECT_NO_THROW(EXPECT_EQ(collection->Item(key), nullptr) << name) << name;
  }
  // A double with a whole value is a usable key: 2.0 finds the record at position 2, index 102.
  EXPECT_EQ(collection->Item(2.0), collection->Item(std::int64_t{2}));
  EXPECT_EQ(collection->Item(2.0)->InterfaceIndex(), 102u);
}

TEST(CInterfacesTest, RemoveShiftsLaterRecordsUp) {
  std::vector<CInterfacePtr> added;
  const auto collection = Collection(2, &added);
  collection->Remove(std::int64_t{1});
  EXPECT_EQ(collection->Count(), 1);
  // With 101 gone from position 1, record 102 moves there from position 2. Code that removes while
  // counting upwards would therefore skip a record.
  EXPECT_EQ(collection->Item(std::int64_t{1}), added[1]);
}

// Unlike Item, Remove does not pass over a bad key: it throws a Failure with the subscript code.
// The count after each attempt shows that nothing was removed.
TEST(CInterfacesTest, RemoveReportsABadPositionAndKeepsTheRecords) {
  const auto collection = Collection(2);
  const std::vector<std::pair<const char*, IndexKey>> bad = {
      {"past Count", std::int64_t{5}}, {"zero", std::int64_t{0}},
      {"negative", std::int64_t{-1}},  {"text", std::string("eth0")},
      {"nothing", std::monostate{}},   {"fraction", 1.5},
  };
  for (const auto& [name, key] : bad) {
    try {
      collection->Remove(key);
      ADD_FAILURE() << name << ": no failure reported";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), ErrorCode::kSubscriptOutOfRange) << name;
    }
    EXPECT_EQ(collection->Count(), 2) << name;
  }
}

TEST(CInterfacesTest, RecordOutlivesItsCollection) {
  auto collection = Collection(2);
  collection->Item(std::int64_t{2})->SetOctetsReceived(4294967295u);
  const CInterfacePtr kept = collection->Item(std::int64_t{2});
  collection.reset();
  // One owner left means the collection released its reference when it was destroyed, and the
  // record lives on through kept alone.
  ASSERT_EQ(kept.use_count(), 1);
  EXPECT_EQ(kept->InterfaceIndex(), 102u);
  EXPECT_EQ(kept->OctetsReceived(), 4294967295u);
}

}  // namespace
}  // namespace ombrisk
