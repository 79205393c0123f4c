#include "persist/module_function.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "persist/app_facts.h"
#include "persist/logon_start.h"

namespace ombrisk {
namespace {

// Title() is left to the base class, whose "Ombrisk" the expected lines rely on; path is open so
// that a test can change it between calls.
class FakeFacts : public AppFacts {
 public:
  std::string ProgramPath() const override { return path; }
  std::string path = "C:\\Program Files\\Ombrisk\\Ombrisk.exe";
};

class RetitledFacts : public FakeFacts {
 public:
  std::string Title() const override { return "Other"; }
};

class RecordingLogonStart : public LogonStart {
 public:
  void Write(const std::string& title, const std::string& program_path) override {
    calls.push_back("write " + title + " " + program_path);
  }
  void Delete(const std::string& title) override { calls.push_back("delete " + title); }
  std::vector<std::string> calls;
};

TEST(ModuleFunctionTest, EnableWritesTheEntryWithTheCurrentPath) {
  FakeFacts facts;
  RecordingLogonStart logon_start;
  EnableAutoStart(facts, logon_start);
  facts.path = "D:\\Moved\\Renamed.exe";  // taken anew at each call
  EnableAutoStart(facts, logon_start);
  const std::vector<std::string> expected = {
      "write Ombrisk C:\\Program Files\\Ombrisk\\Ombrisk.exe",
      "write Ombrisk D:\\Moved\\Renamed.exe",
  };
  EXPECT_EQ(logon_start.calls, expected);
}

TEST(ModuleFunctionTest, DisableDeletesTheEntryByTitle) {
  FakeFacts facts;
  RetitledFacts retitled;
  RecordingLogonStart logon_start;
  DisableAutoStart(facts, logon_start);
  DisableAutoStart(retitled, logon_start);
  // The same title must reach both calls, or a disable would miss the entry an enable wrote.
  EnableAutoStart(retitled, logon_start);
  const std::vector<std::string> expected = {
      "delete Ombrisk",
      "delete Other",
      "write Other C:\\Program Files\\Ombrisk\\Ombrisk.exe",
  };
  EXPECT_EQ(logon_start.calls, expected);
}

// The share's leading pair of backslashes has to survive, so collapsing every double separator
// would fail the last row.
TEST(WindowsProgramPathTest, FolderSeparatorBaseNameAndExe) {
  struct Case {
    const char* folder;
    const char* base_name;
    const char* expected;
  };
  // Each row names Case because a range-for cannot deduce a type from bare nested braces.
  for (const Case& c : {
           Case{"C:\\Program Files\\Ombrisk", "Ombrisk", "C:\\Program Files\\Ombrisk\\Ombrisk.exe"},
           Case{"C:\\", "Ombrisk", "C:\\Ombrisk.exe"},  // the root of a drive: one separator
           Case{"D:\\Tools", "Meter", "D:\\Tools\\Meter.exe"},  // another base name
           // the base name of "Ombrisk.scr": the real extension is not kept
           Case{"D:\\Tools", "Ombrisk", "D:\\Tools\\Ombrisk.exe"},
           Case{"\\\\server\\share\\my tools", "Ombrisk",
                "\\\\server\\share\\my tools\\Ombrisk.exe"},
       }) {
    EXPECT_EQ(WindowsProgramPath(c.folder, c.base_name), c.expected) << c.folder;
  }
}

}  // namespace
}  // namespace ombrisk
