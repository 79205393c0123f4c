// Fakes of the form's outside world: the window and tray hosts, the logon start, the
// application facts, the clock, a settings backend that logs its writes, and an interface
// table that changes from one snapshot to the next. Each fake records its calls as short texts
// ("Show", "State:1", "Tray.Add:Vellicor", "Write:Config/interf1=0"); fakes given the same
// Journal also record into it, so a test sees the order across all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "persist/app_facts.h"
#include "persist/logon_start.h"
#include "persist/settings_backend.h"
#include "stats/if_table_query.h"
#include "tests/support/if_table_builder.h"
#include "tests/support/memory_settings.h"
#include "window/clock.h"
#include "window/hosts.h"
#include "window/tray_icon.h"

namespace ombrisk::testing {

using Journal = std::vector<std::string>;

// Records into its own list and, when given, into a shared journal.
class CallRecorder {
 public:
  explicit CallRecorder(Journal* journal) : journal_(journal) {}
  std::vector<std::string> calls;

 protected:
  void Record(const std::string& call);

 private:
  Journal* journal_;
};

// Calls: "Show", "Hide", "State:0" / "State:1", "Foreground", "Popup", "Quit", "Open:<url>",
// "PlanDialog", "Folder:<path>".
class FakeWindowHost : public WindowHost, public CallRecorder {
 public:
  explicit FakeWindowHost(Journal* journal = nullptr) : CallRecorder(journal) {}

  // Runs inside PopupMenu, as the handler of the item the user chose; empty: the menu is
  // dismissed without a choice.
  std::function<void()> on_popup;
  // Runs inside ShowPlanDialog, as the user's doings while the dialog is open.
  std::function<void(PlanDialogModel&)> on_plan_dialog;
  std::uintptr_t window_handle = 0x10;
  std::uintptr_t icon_handle = 0x20;
  // What the user would see, kept from the calls.
  bool visible = false;
  WindowState state = WindowState::kNormal;

  void Show() override;
  void Hide() override;
  void SetWindowState(WindowState new_state) override;
  void SetForeground() override;
  void PopupMenu() override;
  void Quit() override;
  void OpenWebSite(const std::string& url) override;
  void ShowPlanDialog(PlanDialogModel& model) override;
  void OpenFolder(const std::string& path) override;
  std::uintptr_t WindowHandle() const override { return window_handle; }
  std::uintptr_t IconHandle() const override { return icon_handle; }
};

// Calls: "Tray.Add:<tip>", "Tray.Modify:<tip>", "Tray.Delete", the tip as the shell shows it;
// "Notify:<title>|<text>", recorded whether or not it is shown.
class FakeTrayHost : public TrayHost, public CallRecorder {
 public:
  explicit FakeTrayHost(Journal* journal = nullptr) : CallRecorder(journal) {}

  bool add_result = true;     // false: no notification area took the icon
  bool modify_result = true;  // false: the area holds no such icon
  bool notify_result = true;  // false: nothing showed the notification
  // A shown notification stays on screen as a balloon (kShowing) until the test ends it
  // through the form; else a service takes it (kSeen).
  bool notify_as_balloon = false;
  bool icon_shown = false;
  std::vector<TrayIcon> records;  // the record of every call, in order

  bool Add(const TrayIcon& icon) override;
  bool Modify(const TrayIcon& icon) override;
  void Delete(const TrayIcon& icon) override;
  NotifyResult Notify(const std::string& title, const std::string& text) override;
};

// Calls: "Logon.Write:<title>|<path>", "Logon.Delete:<title>"; `entry` is what the user's
// start-up list would hold.
class FakeLogonStart : public LogonStart, public CallRecorder {
 public:
  explicit FakeLogonStart(Journal* journal = nullptr) : CallRecorder(journal) {}

  std::optional<std::string> entry;
  bool fails = false;  // every call throws after recording, as a broken platform call would

  void Write(const std::string& title, const std::string& program_path) override;
  void Delete(const std::string& title) override;
};

class FakeAppFacts : public AppFacts {
 public:
  std::string program_path = "/opt/Ombrisk/bin/ombrisk";
  std::string ProgramPath() const override { return program_path; }
};

// Stands still until a test moves it.
class FakeClock : public Clock {
 public:
  OleDate today = 46369.0;  // 13 December 2026
  int seconds_of_day = 0;   // the time of day Now() adds to today
  std::int64_t monotonic_ms = 0;
  OleDate Today() const override { return today; }
  OleDate Now() const override { return today + seconds_of_day / 86400.0; }
  std::int64_t MonotonicMs() const override { return monotonic_ms; }
};

// The settings as MemorySettingsBackend keeps them, each write also journalled as
// "Write:<section>/<key>=<value>".
class JournalingSettingsBackend : public SettingsBackend {
 public:
  JournalingSettingsBackend(MemorySettingsBackend& memory, Journal* journal)
      : memory_(memory), journal_(journal) {}

  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override;
  bool Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;

 private:
  MemorySettingsBackend& memory_;
  Journal* journal_;
};

// An interface table that can change between snapshots. A snapshot is one pair of queries
// (size, then fill); snapshot n is served from step n of `steps`, the last step repeating.
class SequencedIfTableQuery : public IfTableQuery {
 public:
  struct Step {
    std::vector<IfRow> rows;
    bool fill_fails = false;     // the fill call answers 122: an empty snapshot
    bool not_supported = false;  // the size call answers 50: the platform has no table
  };

  std::vector<Step> steps;
  int snapshots = 0;  // size calls so far
  // Refreshes begun and ended, and size calls made outside one.
  int refreshes_begun = 0;
  int refreshes_ended = 0;
  int snapshots_outside_refresh = 0;
  // Says the source answers a whole refresh from one reading (as the Linux one does).
  bool one_reading_per_refresh = false;
  // What the interfaces are known by: by description, as the Windows source says.
  InterfaceNaming naming = InterfaceNaming::kByName;

  // One table for every snapshot from now on.
  void SetRows(std::vector<IfRow> rows);
  // The next snapshots, in order; the last one repeats.
  void SetSteps(std::vector<Step> next);

  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) override;
  std::string DecodeDescription(std::string_view bytes) const override;
  // The full counters of the rows that carry them, after a fill.
  std::span<const IfOctets64> Octets64() const override { return scripted_.Octets64(); }
  void BeginRefresh() override { ++refreshes_begun; }
  void EndRefresh() override { ++refreshes_ended; }
  bool OneReadingPerRefresh() const override { return one_reading_per_refresh; }
  InterfaceNaming Naming() const override { return naming; }

 private:
  ScriptedIfTableQuery scripted_;
  int first_step_snapshot_ = 0;
};

// A row with a description and the two octet counters.
IfRow Row(const std::string& description, std::uint32_t in_octets = 0,
          std::uint32_t out_octets = 0);

}  // namespace ombrisk::testing
