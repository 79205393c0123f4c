/*
 * Checks the settings store against an in-memory backend whose values, write log and read count
 * the tests inspect directly. A setting is addressed by application, section and key; reads go
 * through the store to the backend and fall back to the caller's default, while writes go straight
 * through in call order. A refused write surfaces as a one-line report instead of an error to the
 * caller. The last tests tie the declared settings to the names and default texts they stand for.
 */
#include "persist/settings_store.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "persist/settings.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::MemorySettingsBackend;

TEST(SettingsStoreTest, MissingValuesReadAsTheirDefaults) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "text1.text", "0.0"), "0.0");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "AutoStart", "1"), "1");
  // A numeric default comes back as decimal text, so callers get a string whichever kind of
  // default they pass: 0 reads as "0" and -1 as "-1".
  EXPECT_EQ(store.ReadSetting("Vellicor", "FirstRun", "data", 0), "0");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "interf1", -1), "-1");
  // another app or section holds the key: still missing here
  backend.Set("Other", "Config", "interf1", "5");
  backend.Set("Vellicor", "Other", "interf1", "6");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "interf1", 0), "0");
  // names are compared exactly
  backend.Set("Vellicor", "Config", "Interf1", "7");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "interf1", 0), "0");
}

TEST(SettingsStoreTest, ReadingCreatesNothing) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  store.ReadSetting("Vellicor", "Config", "interf1", 0);
  store.ReadSetting("Vellicor", "FirstRun", "data", "0");
  // A default handed back must not be saved as a side effect, so both the stored values and the
  // write log stay empty. The read count of 2 shows that each call asked the backend exactly once.
  EXPECT_TRUE(backend.values.empty());
  EXPECT_TRUE(backend.writes.empty());
  EXPECT_EQ(backend.reads, 2);
}

TEST(SettingsStoreTest, StoredValuesReadBackExactly) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  // Every value goes to the same key and must come back without trimming, number parsing or
  // re-encoding: " 1 " keeps its blanks and "0,5" its comma.
  for (const std::string value : {"3", "", " 1 ", "0,5", "abc", "Цена"}) {
    store.WriteSetting("Vellicor", "Config", "text1.text", value);
    // a stored empty text is a value, not a missing entry
    EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "text1.text", "0.0"), value);
  }
  // Six writes to one key leave one entry, since each replaces the value before it.
  EXPECT_EQ(backend.values.size(), 1u);
}

TEST(SettingsStoreTest, EachReadAsksTheBackendAnew) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  backend.Set("Vellicor", "Config", "interf1", "2");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "interf1", 0), "2");
  // The value changes behind the store's back. A store that remembered the earlier "2" would fail
  // the next check.
  backend.Set("Vellicor", "Config", "interf1", "4");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "interf1", 0), "4");
}

TEST(SettingsStoreTest, WritesReachTheBackendInOrder) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  store.WriteSetting("Vellicor", "Config", "interf1", "1");
  store.WriteSetting("Vellicor", "Config", "text1.text", "2.5");
  store.WriteSetting("Vellicor", "FirstRun", "data", "13.12.2026");
  const std::vector<MemorySettingsBackend::WriteRecord> expected = {
      {"Vellicor", "Config", "interf1", "1"},
      {"Vellicor", "Config", "text1.text", "2.5"},
      {"Vellicor", "FirstRun", "data", "13.12.2026"},
  };
  // Comparing the whole log catches a missing, repeated or reordered write, which reading the
  // values back would not show.
  EXPECT_EQ(backend.writes, expected);
}

TEST(SettingsStoreTest, AFailedWriteIsReportedAndTheProgramGoesOn) {
  MemorySettingsBackend backend;
  backend.fail_writes = true;
  std::vector<std::string> reports;
  // The callback holds a reference to the vector, so the vector is declared first and outlives the
  // store.
  SettingsStore store(backend, [&reports](const std::string& line) { reports.push_back(line); });
  store.WriteSetting("Vellicor", "Config", "interf1", "3");
  store.WriteSetting("Vellicor", "FirstRun", "data", "13.12.2026");
  // A fatal check, because the lines below index both entries. Two reports for two writes also
  // show that the first failure does not stop the second attempt.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0],
            "ombrisk: could not store Config/interf1: the settings store refused the write");
  EXPECT_EQ(reports[1],
            "ombrisk: could not store FirstRun/data: the settings store refused the write");
  // The refused "3" is not kept anywhere in the store: the read finds nothing in the backend and
  // returns the default.
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "interf1", 0), "0");
}

TEST(SettingsStoreTest, TheDefaultReportIsOneLineOnStandardError) {
  MemorySettingsBackend backend;
  backend.fail_writes = true;
  // With no callback given, the report goes to standard error. The text is the same as a callback
  // receives, plus a closing newline.
  SettingsStore store(backend);
  // Captured at the file descriptor: the line is written with stdio, not through std::cerr.
  ::testing::internal::CaptureStderr();
  store.WriteSetting("Vellicor", "Config", "interf1", "3");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ombrisk: could not store Config/interf1: the settings store refused the write\n");
}

TEST(SettingsStoreTest, NoReportWhenTheWriteSucceeds) {
  MemorySettingsBackend backend;
  int reports = 0;
  SettingsStore store(backend, [&reports](const std::string&) { ++reports; });
  store.WriteSetting("Vellicor", "Config", "interf1", "3");
  EXPECT_EQ(reports, 0);
}

TEST(SettingsTest, TheFiveSettings) {
  struct Expected {
    settings::Setting setting;
    const char* section;
    const char* key;
    const char* default_text;
  };
  for (const Expected& e : {
           Expected{settings::kInterf1, "Config", "interf1", "0"},
           Expected{settings::kText1, "Config", "text1.text", "0.0"},
           Expected{settings::kText2, "Config", "text2.text", "0.0"},
           Expected{settings::kAutoStart, "Config", "AutoStart", "1"},
           Expected{settings::kFirstRun, "FirstRun", "data", "0"},
       }) {
    EXPECT_EQ(e.setting.section, e.section);
    EXPECT_EQ(e.setting.key, e.key);
    EXPECT_EQ(e.setting.default_text, e.default_text);
  }
  EXPECT_EQ(settings::kApp, "Vellicor");
}

// A setting named by its declaration is the text under "Vellicor", its section and its key,
// or its own default while nothing is stored there.
TEST(SettingsStoreTest, ASettingByItsDeclaration) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  EXPECT_EQ(store.Read(settings::kText2), "0.0");
  EXPECT_EQ(store.Read(settings::kAutoStart), "1");
  store.Write(settings::kText2, "1,5");
  // Looks in the backend's own map, so a wrong application, section or key in Write cannot be
  // hidden by the same mistake in Read.
  ASSERT_TRUE(backend.values.count({"Vellicor", "Config", "text2.text"}));
  EXPECT_EQ(store.ReadSetting("Vellicor", "Config", "text2.text", "<none>"), "1,5");
  EXPECT_EQ(store.Read(settings::kText2), "1,5");
  // Another setting of the same section is not touched.
  EXPECT_EQ(store.Read(settings::kText1), "0.0");
  backend.Set("Vellicor", "FirstRun", "data", "01.02.2026");
  EXPECT_EQ(store.Read(settings::kFirstRun), "01.02.2026");
}

}  // namespace
}  // namespace ombrisk
