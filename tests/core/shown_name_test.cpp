// The name an interface is shown by, apart from the name it is kept by: Windows names an
// interface by a device path and shows its description, Linux shows the name. The ledger
// matches readings by the name and keeps the newest shown name beside it; the plan's dialog,
// the report in its three forms and the ledger's notice show that one, a file of an earlier
// version shows the names as before, and nothing changes for an interface known by its name.
#include "stats/shown_name.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_notice.h"
#include "ledger/ledger_store.h"
#include "ledger/ledger_text.h"
#include "report/report.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/form_harness.h"
#include "window/frm_interfaces.h"
#include "window/plan_dialog.h"

namespace ombrisk {
namespace {

using namespace std::string_literals;
using testing::FakeBootIdentity;
using testing::FakeLedgerFile;
using testing::FormHarness;
using testing::IfRow;

constexpr std::uint64_t kMiB = 1048576;
constexpr LocalDate kDec10{2026, 12, 10};
constexpr LocalDate kDec13{2026, 12, 13};  // the fake clock's today
const LocalMoment kNoon{kDec13, 12 * 3600};

const std::string kDevice = "\\DEVICE\\TCPIP_{00000006-1111-2222-3333-444455556666}";
const std::string kOtherDevice = "\\DEVICE\\TCPIP_{00000007-1111-2222-3333-444455556666}";
const std::string kIntel = "Intel(R) Ethernet Connection (7) I219-V";

std::u16string Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// ---- which text a record is shown by ----

TEST(ShownNameTest, ByNameTheNameByDescriptionWhatTheSystemsListsShow) {
  struct Case {
    InterfaceNaming naming;
    std::string name;
    std::string description;
    std::string shown;
  };
  const auto by_name = InterfaceNaming::kByName;
  const auto by_description = InterfaceNaming::kByDescription;
  const std::vector<Case> cases{
      {by_name, "eth0", "eth0", "eth0"},
      {by_name, "eth0", "uplink", "eth0"},  // an alias is no name
      {by_name, "eth0", "", "eth0"},
      {by_description, kDevice, kIntel, kIntel},
      // a length that counts the terminating NUL; nothing after a NUL shows in a list
      {by_description, kDevice, kIntel + "\0"s, kIntel},
      {by_description, kDevice, "Intel\0hidden"s, "Intel"},
      {by_description, kDevice, "Беспроводная сеть 2", "Беспроводная сеть 2"},
      // nothing to show: the name stands in
      {by_description, kDevice, "", kDevice},
      {by_description, kDevice, "\0"s, kDevice},
      {by_description, kDevice, "   ", kDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    CInterface record;
    record.SetInterfaceName(c.name);
    record.SetInterfaceDescription(c.description);
    EXPECT_EQ(ShownName(record, c.naming), c.shown);
  }
}

// ---- the ledger ----

// Readings are matched by the name: a description renamed by a driver update goes on counting
// the same interface, and two adapters of one make (one description) are counted apart.
TEST(LedgerShownNameTest, ReadingsAreMatchedByTheNameWhateverTheInterfaceIsShownBy) {
  const FakeBootIdentity boot("boot-A");
  Ledger ledger({}, boot);
  ledger.NoteShownName(kDevice, "Realtek PCIe GbE");
  ledger.Count(kDevice, 0, 0, 1, 1, kNoon, 0, {6});
  ledger.NoteShownName(kDevice, "Realtek PCIe GbE Family Controller");
  ledger.Count(kDevice, kMiB, 0, 1, 1, kNoon, 200, {6});
  ledger.NoteShownName(kOtherDevice, "Realtek PCIe GbE Family Controller");
  ledger.Count(kOtherDevice, 0, 0, 1, 1, kNoon, 200, {7});
  ledger.Count(kOtherDevice, 0, 2 * kMiB, 1, 1, kNoon, 400, {7});

  const LedgerContent& content = ledger.content();
  ASSERT_EQ(content.days.size(), 2u);
  EXPECT_EQ(content.days.at(kDevice).at(kDec13), (DayTraffic{kMiB, 0, 1.0}));
  EXPECT_EQ(content.days.at(kOtherDevice).at(kDec13), (DayTraffic{0, 2 * kMiB, 2.0}));
  EXPECT_EQ(ShownName(content, kDevice), "Realtek PCIe GbE Family Controller");
  EXPECT_EQ(ShownName(content, kOtherDevice), "Realtek PCIe GbE Family Controller");
}

// The newest shown name is kept; noting it again changes nothing, and one that is the name
// itself, empty, or too long for the file's field leaves the name to be shown. A change writes
// the interface's rows again from its first day, for every row carries the shown name.
TEST(LedgerShownNameTest, TheNewestIsKeptAndOnlyAChangeIsOne) {
  const FakeBootIdentity boot("boot-A");
  LedgerContent loaded;
  loaded.days[kDevice][kDec10] = {1, 2, 0.5};
  loaded.days[kDevice][kDec13] = {3, 4, 0.5};
  loaded.days["eth0"][kDec13] = {5, 6, 0.5};
  Ledger ledger(loaded, boot);
  struct Step {
    std::string interface_name;
    std::string noted;
    std::string shown;  // ShownName afterwards
    bool change;
    std::optional<LocalDate> rows_from;  // the rows written again
  };
  const std::vector<Step> steps{
      {kDevice, kIntel, kIntel, true, kDec10},
      {kDevice, kIntel, kIntel, false, std::nullopt},
      {kDevice, "Intel 2", "Intel 2", true, kDec10},
      {kDevice, kDevice, kDevice, true, kDec10},  // the name itself: none of its own
      {kDevice, "", kDevice, false, std::nullopt},
      {kDevice, "Intel 3", "Intel 3", true, kDec10},
      {kDevice, "", kDevice, true, kDec10},
      {kDevice, std::string(kLedgerMaxFieldBytes, 'x'), std::string(kLedgerMaxFieldBytes, 'x'),
       true, kDec10},
      {kDevice, std::string(kLedgerMaxFieldBytes + 1, 'x'), kDevice, true, kDec10},
      {"eth0", "eth0", "eth0", false, std::nullopt},           // the Linux way: nothing changes
      {"ppp0", "USB modem", "USB modem", true, std::nullopt},  // no rows yet
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.noted.substr(0, 20));
    const std::uint64_t revision = ledger.revision();
    ledger.NoteShownName(step.interface_name, step.noted);
    EXPECT_EQ(ShownName(ledger.content(), step.interface_name), step.shown);
    EXPECT_EQ(ledger.revision() != revision, step.change);
    EXPECT_EQ(ledger.TakeChangedFrom(), step.rows_from);
  }
  EXPECT_EQ(ledger.content().days, loaded.days);
}

// Saved and read back, the shown name is the ledger's, and a file of the version before (no
// shown names) shows every interface by its name.
TEST(LedgerShownNameTest, TheFileKeepsItAndAnOlderFileShowsTheNames) {
  const FakeBootIdentity boot("boot-A");
  FakeLedgerFile file;
  file.content =
      "\xEF\xBB\xBF"
      "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
      "last_sent_octets,last_seen,uncounted_readings,last_interface_index\r\n"
      "2026-12-10," +
      kDevice + ",1048576,0,1,,,,,,\r\nend,,,,,,,,,,\r\n";
  {
    LedgerStore store(file, boot, 0, LedgerSaving::kInline);
    EXPECT_EQ(ShownName(store.content(), kDevice), kDevice);
    store.NoteShownName(kDevice, kIntel);
    store.Flush();
  }
  const LedgerContent saved = ParseLedgerText(file.content.value_or("")).content;
  EXPECT_EQ(ShownName(saved, kDevice), kIntel);
  EXPECT_EQ(saved.days.at(kDevice).at(kDec10), (DayTraffic{kMiB, 0, 1.0}));
  EXPECT_NE(file.content->find(",1048576,0,1,,,,,,," + kIntel + "\r\n"), std::string::npos)
      << *file.content;
}

// A reader copy tells that the writer does not record its interface by the name the user
// knows it by.
TEST(LedgerShownNameTest, TheNoticeOfAnInterfaceNotRecordedShowsItsShownName) {
  const FakeBootIdentity boot("boot-A");
  FakeLedgerFile file;
  file.lock_free = false;  // another copy writes
  file.content = LedgerText({{}, {{kDevice, {"boot-A", 1000, 0, std::nullopt, 6}}}});
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  std::int64_t now_ms = 0;
  store.Count(kDevice, 1000, 0, 1, 1, kNoon, now_ms, {6});
  for (int minute = 1; minute <= 3; ++minute) {
    store.NoteShownName(kDevice, kIntel);
    store.Count(kDevice, 1000 + static_cast<std::uint64_t>(minute) * kMiB, 0, 1, 1, kNoon,
                now_ms += 200, {6});
    store.Tick(minute * LedgerStore::kSaveIntervalMs);
  }
  ASSERT_EQ(store.status().trouble, LedgerTrouble::kNotRecorded);
  EXPECT_EQ(store.status().interface_name, kDevice);
  EXPECT_EQ(LedgerTroubleText(store.status(), "C:\\ledger.csv"),
            "Другая копия программы ведёт журнал трафика (C:\\ledger.csv), но не записывает "
            "трафик интерфейса " +
                kIntel + ". Он не сохраняется - закройте другую копию, и журнал поведёт эта.");
}

// ---- the window, the dialog and the report ----

// A row as the system's table gives it: the name, the index, the description with its
// terminating NUL counted (as Windows writes it), and the full counters.
IfRow TableRow(const std::string& name, std::uint32_t index, const std::string& description,
               std::uint64_t received) {
  IfRow row = testing::Row(description + '\0', static_cast<std::uint32_t>(received), 0);
  row.name = Wide(name);
  row.index = index;
  row.in_octets64 = received;
  row.out_octets64 = 0;
  return row;
}

// A rouble a megabyte received; the ledger kept; `chosen` chosen, at the first position.
frmInterfaces& Start(FormHarness& h, InterfaceNaming naming, const std::string& chosen,
                     std::vector<IfRow> rows) {
  h.with_ledger = true;
  h.table.naming = naming;
  h.table.SetRows(std::move(rows));
  h.Store(settings::kInterf1, "0");
  h.Store(settings::kInterfaceName, chosen);
  h.Store(settings::kText1, "1");
  h.Store(settings::kText2, "0");
  frmInterfaces& form = h.Start();
  form.Timer2_Timer();
  return form;
}

void Tick(FormHarness& h, frmInterfaces& form, std::vector<IfRow> rows) {
  h.table.SetRows(std::move(rows));
  h.clock.monotonic_ms += 200;
  form.Timer2_Timer();
}

std::string DialogInterface(FormHarness& h, frmInterfaces& form) {
  PlanDialogView view;
  h.window.on_plan_dialog = [&view](PlanDialogModel& model) { view = model.View(); };
  form.mPopPlan_Click();
  if (view.figures.empty() || view.figures[0].first != "Интерфейс:") return "<no row>";
  return view.figures[0].second;
}

// The report in one form over the form's ledger and settings.
std::string Report(FormHarness& h, const std::string& format) {
  const report::Outcome outcome =
      report::Run(report::ParseCommandLine({"--report=" + format}), "ombrisk", "1", h.ledger_file,
                  h.settings, Locale::Russian(), kDec13);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  return outcome.out;
}

// The text report's interface line, after its label and the blanks that align it.
std::string TextReportInterface(const std::string& text) {
  const std::string label = "\nИнтерфейс:";
  const std::size_t start = text.find(label);
  if (start == std::string::npos) return "<no line>";
  const std::size_t value = text.find_first_not_of(' ', start + label.size());
  return text.substr(value, text.find('\n', value) - value);
}

TEST(ShownNameFormTest, WindowsInterfacesAreShownByTheirDescriptionEverywhere) {
  FormHarness h;
  frmInterfaces& form =
      Start(h, InterfaceNaming::kByDescription, kDevice,
            {TableRow(kDevice, 6, kIntel, 0), TableRow(kOtherDevice, 7, "WAN Miniport (IP)", 0)});
  Tick(h, form,
       {TableRow(kDevice, 6, kIntel, 3 * kMiB), TableRow(kOtherDevice, 7, "WAN Miniport (IP)", 0)});
  EXPECT_EQ(DialogInterface(h, form), kIntel);
  form.Unload();

  // kept by the name, shown by the description
  const LedgerContent saved = ParseLedgerText(h.ledger_file.content.value_or("")).content;
  ASSERT_TRUE(saved.days.contains(kDevice));
  EXPECT_EQ(saved.days.at(kDevice).at(kDec13).received, 3 * kMiB);
  EXPECT_EQ(ShownName(saved, kDevice), kIntel);

  const std::string text = Report(h, "text");
  EXPECT_EQ(TextReportInterface(text), kIntel) << text;
  const std::string csv = Report(h, "csv");
  EXPECT_NE(csv.find(",2026-12-01,2026-12-31," + kIntel + ",3145728,0,3,"), std::string::npos)
      << csv;
  const std::string json = Report(h, "json");
  EXPECT_NE(json.find("  \"interface\": \"" + kIntel + "\",\n"), std::string::npos) << json;
  for (const std::string& out : {text, csv, json}) {
    EXPECT_EQ(out.find("DEVICE"), std::string::npos) << out;
  }
}

// A driver update renames the description: the dialog and the report show the newest, the
// traffic before and after is the one interface's, and every row of it carries the new name.
TEST(ShownNameFormTest, ARenamedDescriptionShowsTheNewest) {
  FormHarness h;
  frmInterfaces& form =
      Start(h, InterfaceNaming::kByDescription, kDevice, {TableRow(kDevice, 6, "Intel", 0)});
  Tick(h, form, {TableRow(kDevice, 6, "Intel", kMiB)});
  form.CommitData();
  EXPECT_EQ(DialogInterface(h, form), "Intel");
  Tick(h, form, {TableRow(kDevice, 6, kIntel, 2 * kMiB)});
  EXPECT_EQ(DialogInterface(h, form), kIntel);
  form.Unload();

  const std::string file = h.ledger_file.content.value_or("");
  const LedgerContent saved = ParseLedgerText(file).content;
  EXPECT_EQ(saved.days.at(kDevice).at(kDec13).received, 2 * kMiB);
  EXPECT_EQ(ShownName(saved, kDevice), kIntel);
  EXPECT_EQ(file.find(",Intel\r\n"), std::string::npos) << file;
  EXPECT_NE(Report(h, "json").find("\"interface\": \"" + kIntel + "\""), std::string::npos);
}

// Known by its name (Linux), an interface is shown by its name as it always was, and the file
// says nothing of its own about it.
TEST(ShownNameFormTest, AnInterfaceKnownByItsNameIsShownByItAsBefore) {
  FormHarness h;
  frmInterfaces& form =
      Start(h, InterfaceNaming::kByName, "eth0", {TableRow("eth0", 2, "uplink", 0)});
  Tick(h, form, {TableRow("eth0", 2, "uplink", kMiB)});
  EXPECT_EQ(DialogInterface(h, form), "eth0");
  form.Unload();
  const LedgerContent saved = ParseLedgerText(h.ledger_file.content.value_or("")).content;
  EXPECT_TRUE(saved.shown.empty());
  EXPECT_EQ(TextReportInterface(Report(h, "text")), "eth0");
  EXPECT_NE(Report(h, "json").find("\"interface\": \"eth0\""), std::string::npos);
}

// The chosen interface is away (a modem not up yet): the dialog still shows it by the name an
// earlier run saw it shown by, and an interface the ledger never saw shown is shown by its name.
TEST(ShownNameFormTest, AnAbsentChosenInterfaceIsShownByTheNameTheLedgerKept) {
  for (const bool seen_before : {true, false}) {
    SCOPED_TRACE(seen_before);
    FormHarness h;
    LedgerContent earlier;
    earlier.days[kOtherDevice][kDec10] = {kMiB, 0, 1.0};
    if (seen_before) earlier.shown[kOtherDevice] = "USB modem";
    h.ledger_file.content = LedgerText(earlier);
    frmInterfaces& form =
        Start(h, InterfaceNaming::kByDescription, kOtherDevice, {TableRow(kDevice, 6, kIntel, 0)});
    Tick(h, form, {TableRow(kDevice, 6, kIntel, kMiB)});
    EXPECT_EQ(DialogInterface(h, form), seen_before ? "USB modem" : kOtherDevice);
    form.Unload();
    const LedgerContent saved = ParseLedgerText(h.ledger_file.content.value_or("")).content;
    EXPECT_EQ(ShownName(saved, kDevice), kIntel);  // the stand-in's own
    EXPECT_EQ(ShownName(saved, kOtherDevice), seen_before ? "USB modem" : kOtherDevice);
  }
}

}  // namespace
}  // namespace ombrisk
