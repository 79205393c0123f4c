/*
 * Turns the calls the form makes on its surroundings into short texts a test can compare, and
 * answers them from fields the test sets. The recording fakes go through CallRecorder::Record,
 * while the settings backend pushes straight into the journal before handing the write on to
 * memory. The interface table works differently: each size query picks a scripted step and loads
 * it into an inner query, which then answers both that call and the fill that follows.
 */
#include "tests/support/fakes.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ombrisk::testing {

void CallRecorder::Record(const std::string& call) {
  calls.push_back(call);
  if (journal_ != nullptr) journal_->push_back(call);
}

void FakeWindowHost::Show() {
  visible = true;
  Record("Show");
}

void FakeWindowHost::Hide() {
  visible = false;
  Record("Hide");
}

void FakeWindowHost::SetWindowState(WindowState new_state) {
  state = new_state;
  Record("State:" + std::to_string(static_cast<int>(new_state)));
}

void FakeWindowHost::SetForeground() { Record("Foreground"); }

void FakeWindowHost::PopupMenu() {
  // Recorded before the handler runs, so whatever the handler causes stands after "Popup" in the
  // journal.
  Record("Popup");
  if (on_popup) on_popup();
}

void FakeWindowHost::Quit() { Record("Quit"); }

void FakeWindowHost::OpenWebSite(const std::string& url) { Record("Open:" + url); }

void FakeWindowHost::ShowPlanDialog(PlanDialogModel& model) {
  Record("PlanDialog");
  if (on_plan_dialog) on_plan_dialog(model);
}

void FakeWindowHost::OpenFolder(const std::string& path) { Record("Folder:" + path); }

bool FakeTrayHost::Add(const TrayIcon& icon) {
  records.push_back(icon);
  Record("Tray.Add:" + icon.Tip());
  // A refused Add also clears an earlier true; Modify leaves the flag alone.
  icon_shown = add_result;
  return add_result;
}

bool FakeTrayHost::Modify(const TrayIcon& icon) {
  records.push_back(icon);
  Record("Tray.Modify:" + icon.Tip());
  return modify_result;
}

void FakeTrayHost::Delete(const TrayIcon& icon) {
  records.push_back(icon);
  Record("Tray.Delete");
  icon_shown = false;
}

NotifyResult FakeTrayHost::Notify(const std::string& title, const std::string& text) {
  std::string call = "Notify:" + title;
  call += '|';
  call += text;
  Record(call);
  // Checked first, so notify_as_balloon has no effect when notify_result is false.
  if (!notify_result) return NotifyResult::kNotShown;
  return notify_as_balloon ? NotifyResult::kShowing : NotifyResult::kSeen;
}

void FakeLogonStart::Write(const std::string& title, const std::string& program_path) {
  Record("Logon.Write:" + title + "|" + program_path);
  // Thrown before the assignment, so a failed write leaves the previous entry in place.
  if (fails) throw std::runtime_error("logon start entry could not be written");
  entry = program_path;
}

void FakeLogonStart::Delete(const std::string& title) {
  Record("Logon.Delete:" + title);
  if (fails) throw std::runtime_error("logon start entry could not be deleted");
  entry.reset();
}

std::optional<std::string> JournalingSettingsBackend::Read(const std::string& app,
                                                           const std::string& section,
                                                           const std::string& key) {
  return memory_.Read(app, section, key);
}

bool JournalingSettingsBackend::Write(const std::string& app, const std::string& section,
                                      const std::string& key, const std::string& value) {
  // Journalled before the outcome is known, so a write that memory refuses appears here too.
  if (journal_ != nullptr) journal_->push_back("Write:" + section + "/" + key + "=" + value);
  return memory_.Write(app, section, key, value);
}

void SequencedIfTableQuery::SetRows(std::vector<IfRow> rows) {
  SetSteps({Step{std::move(rows), false}});
}

void SequencedIfTableQuery::SetSteps(std::vector<Step> next) {
  steps = std::move(next);
  // Steps count from here while `snapshots` runs on: if it stands at 5 now, the next size call
  // gets n = 5 - 5 = 0, the first new step.
  first_step_snapshot_ = snapshots;
}

std::uint32_t SequencedIfTableQuery::GetIfTable(std::uint8_t* buffer, std::uint32_t* size,
                                                bool sort) {
  if (buffer == nullptr) {
    // A new snapshot begins: serve it from its step.
    const int n = snapshots - first_step_snapshot_;
    ++snapshots;
    // Equal counts mean no refresh is open at this moment.
    if (refreshes_begun == refreshes_ended) ++snapshots_outside_refresh;
    if (!steps.empty()) {
      // With three steps, n = 0, 1, 2, 3 picks steps 0, 1, 2, 2.
      const Step& step =
          steps[static_cast<std::size_t>(std::min(n, static_cast<int>(steps.size()) - 1))];
      scripted_.table = BuildIfTable(step.rows);
      // Clears a failure left by the step before, which would otherwise fail this fill too.
      scripted_.fill_result.reset();
      scripted_.octets64 = Octets64Of(step.rows);
      if (step.fill_fails) scripted_.fill_result = 122;
      scripted_.size_result = step.not_supported ? 50 : 122;
    } else {
      scripted_.table = BuildIfTable({});
      scripted_.fill_result.reset();
      scripted_.octets64.clear();
    }
  }
  return scripted_.GetIfTable(buffer, size, sort);
}

std::string SequencedIfTableQuery::DecodeDescription(std::string_view bytes) const {
  return scripted_.DecodeDescription(bytes);
}

IfRow Row(const std::string& description, std::uint32_t in_octets, std::uint32_t out_octets) {
  IfRow row;
  row.descr = description;
  // The table carries the length as given, so it must match the text: "Loopback" gives 8.
  row.descr_len = static_cast<std::uint32_t>(description.size());
  row.in_octets = in_octets;
  row.out_octets = out_octets;
  return row;
}

}  // namespace ombrisk::testing
