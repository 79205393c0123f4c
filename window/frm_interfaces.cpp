#include "window/frm_interfaces.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/failure.h"
#include "ledger/ledger_notice.h"
#include "ledger/plan_figures.h"
#include "ledger/tariff_rules.h"
#include "persist/module_function.h"
#include "persist/settings.h"
#include "stats/networks.h"
#include "stats/shown_name.h"
#include "text/conversions.h"
#include "window/display_texts.h"
#include "window/guarded.h"
#include "window/layout.h"

namespace ombrisk {
namespace {

// The tip until the first refresh shows a cost.
constexpr std::string_view kFirstTip{"Vellicor\0", 9};

std::string InitialText(std::string_view control_name) {
  const layout::Control* control = layout::Find(control_name);
  return control != nullptr ? std::string(control->text) : std::string();
}

}  // namespace

frmInterfaces::frmInterfaces(FormServices services)
    : Combo1(InitialText("Combo1")),
      Label3(InitialText("Label3")),
      Label4(InitialText("Label4")),
      Label8(InitialText("Label8")),
      Label7(InitialText("Label7")),
      Text1(InitialText("Text1")),
      Text2(InitialText("Text2")),
      lblMoney1{Label(InitialText("lblMoney1(0)"))},
      Label1{Label(InitialText("Label1(0)")), Label(InitialText("Label1(1)"))},
      services_(std::move(services)),
      networks_seen_(services_.settings),
      prices_(Text1, Text2, services_.settings, services_.locale),
      figures_(Label3, Label4, lblMoney1[0], services_.locale),
      notices_(services_.settings, services_.tray, services_.locale) {
  Combo1.on_click = [this] { Combo1_Click(); };
  Check_autoStart.on_click = [this] { Check_autoStart_Click(); };
  for (int i = 0; i < static_cast<int>(Label1.size()); ++i) {
    Label1[static_cast<std::size_t>(i)].on_click = [this, i] { Label1_Click(i); };
  }
  // A typed price is stored when typing pauses and when the focus leaves its box; the
  // shutdown stores both prices again.
  Text1.on_user_edit = [this] {
    UserActed();
    prices_.Typed(PriceSaving::Box::kIncoming, services_.clock.MonotonicMs());
  };
  Text2.on_user_edit = [this] {
    UserActed();
    prices_.Typed(PriceSaving::Box::kOutgoing, services_.clock.MonotonicMs());
  };
}

void frmInterfaces::Form_Load() {
  if (loaded_) return;
  loaded_ = true;

  IpHelper_ = std::make_shared<CIpHelper>(services_.table, services_.message_box);
  // The list is empty here and is not cleared first.
  FillChooser();

  // From here on a failing step is skipped and the next one runs.
  Guarded([&] { choice_.SetChosenName(services_.settings.Read(settings::kInterfaceName)); });
  Guarded([&] { RestoreIndex(); });

  // Each text with the separator it was typed with, so that it means what it meant then.
  Guarded([&] { prices_.Restore(PriceSaving::Box::kIncoming); });
  Guarded([&] { prices_.Restore(PriceSaving::Box::kOutgoing); });

  // Only the exact texts count: anything else leaves autostart off and the text as stored.
  Guarded([&] {
    const std::string auto_start = services_.settings.Read(settings::kAutoStart);
    if (auto_start == "1") {
      AutoStartOn_ = true;
    } else if (auto_start == "0") {
      AutoStartOn_ = false;
    }
  });
  if (AutoStartOn_) {
    // Ticking changes the box, so its Click runs first and enables autostart once; the entry is
    // then written a second time here.
    Guarded([&] { Check_autoStart.SetValue(CheckBox::kChecked); });
    Guarded([&] { EnableAutoStart(services_.app_facts, services_.logon_start); });
  }
  if (!AutoStartOn_) {
    // The box is unticked already: no Click, and the stored text stays as it was.
    Guarded([&] { Check_autoStart.SetValue(CheckBox::kUnchecked); });
    Guarded([&] { DisableAutoStart(services_.app_facts, services_.logon_start); });
  }

  // The first-run date is written once; a text that reads as no date (or as the date zero)
  // counts as none and is replaced.
  std::string first_run;
  Guarded([&] { first_run = services_.settings.Read(settings::kFirstRun); });
  Guarded([&] { FirstRunDate_ = TextToDate(first_run, services_.locale); });
  Guarded([&] {
    if (FirstRunDate_ == 0.0) {
      services_.settings.Write(settings::kFirstRun,
                               DateToShortText(services_.clock.Today(), services_.locale));
    }
  });

  // The ledger and the plan: nothing of the window depends on them.
  Guarded([&] {
    if (services_.ledger_file != nullptr && services_.boot != nullptr) {
      ledger_ =
          std::make_unique<LedgerStore>(*services_.ledger_file, *services_.boot,
                                        services_.clock.MonotonicMs(), services_.ledger_saving);
    }
    plan_ = ReadPlan(services_.settings);
    if (ledger_) ledger_->SetPlan(plan_);
  });

  Guarded([&] {
    TrayIcon_.SetOwner(services_.window.WindowHandle(), services_.window.IconHandle());
    TrayIcon_.SetTip(kFirstTip);
  });
  Guarded([&] { AddTrayIcon(); });
  // Hidden, the window comes back only through the icon: without one it stays shown, until an
  // icon is added.
  Guarded([&] {
    if (tray_icon_shown_) {
      services_.window.Hide();
    } else {
      hide_when_icon_added_ = true;
      services_.window.Show();
    }
  });
}

void frmInterfaces::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  // A window that never loaded has nothing to store: its defaults must not replace the
  // stored settings.
  if (!loaded_) {
    services_.window.Quit();
    return;
  }
  try {
    Form_Unload();
  } catch (...) {
    // The program ends all the same; the failure goes on to the caller.
    services_.window.Quit();
    throw;
  }
  services_.window.Quit();
}

void frmInterfaces::Form_Unload() {
  // Both prices are stored below as they stand.
  prices_.ForgetPending();
  // What the last minute counted, first: the calls below can wait seconds on the shell or the
  // settings' disk, and the session's end does not wait for them.
  if (ledger_) Guarded([&] { ledger_->Flush(); });
  if (tray_icon_shown_) {
    tray_icon_shown_ = false;
    services_.tray.Delete(TrayIcon_);
  }
  StoreChoiceAndPrices();
}

void frmInterfaces::StoreChoiceAndPrices() {
  services_.settings.Write(settings::kInterf1, std::to_string(Combo1.ListIndex()));
  prices_.StoreBoth();
}

void frmInterfaces::CommitData() {
  if (!loaded_ || unloaded_) return;
  // The ledger first: the session may end right after this, and the settings' store can be slow.
  if (ledger_) ledger_->Flush();
  StoreChoiceAndPrices();
}

void frmInterfaces::FillChooser() {
  // One snapshot; CurrentInterface walks it and is left empty, as a finished loop leaves it.
  const CInterfacesPtr snapshot = ReadInterfaces();
  for (const CInterfacePtr& record : *snapshot) {
    CurrentInterface_ = record;
    choice_.AddEntry(CurrentInterface_->InterfaceName());
    Combo1.AddItem(CurrentInterface_->InterfaceDescription());
  }
  CurrentInterface_.reset();
}

void frmInterfaces::RestoreIndex() {
  // The chosen interface found by its name wherever it now stands; its Click stores the
  // position it has now.
  if (const std::optional<int> entry = choice_.EntryOfChosenName()) {
    Combo1.SetListIndex(*entry);
    return;
  }
  // A text that is no number or does not fit 16 bits fails here: no selection, no fallback.
  const std::int16_t index =
      TextToInt16(services_.settings.Read(settings::kInterf1), services_.locale);
  try {
    Combo1.SetListIndex(index);
  } catch (const Failure& failure) {
    if (failure.code() != ErrorCode::kInvalidPropertyValue) throw;
    // Past the end of the list (interfaces were removed): the first entry. With an empty list
    // this fails too, and the caller's guard skips it.
    Combo1.SetListIndex(0);
  }
}

void frmInterfaces::AddTrayIcon() { tray_icon_shown_ = services_.tray.Add(TrayIcon_); }

CInterfacesPtr frmInterfaces::ReadInterfaces() {
  const std::shared_ptr<CIpHelper> reader = IpHelper_;
  reading_ = true;
  CInterfacesPtr interfaces;
  try {
    interfaces = reader->Interfaces();
  } catch (...) {
    reading_ = false;  // the failure goes on; the next refresh must still run
    throw;
  }
  reading_ = false;
  return interfaces;
}

void frmInterfaces::Command1_Click() {
  UserActed();
  // Pressed while the reader's message box is open: the read still running is the refresh.
  if (reading_) return;
  IpHelper_ = std::make_shared<CIpHelper>(services_.table, services_.message_box);
  Combo1.Clear();
  choice_.ClearEntries();
  FillChooser();
  Guarded([&] { RestoreIndex(); });
}

void frmInterfaces::Combo1_Click() {
  UserActed();
  // The chooser keeps the position, not the description: the position is what is stored.
  services_.settings.Write(settings::kInterf1, std::to_string(Combo1.ListIndex()));
  // Beside it the entry's name, only when the user picked it: an entry selected from code (the
  // position rule standing in for an absent interface) is not the user's choice. Settings of an
  // older version keep the position rule until the first pick.
  if (!Combo1.ClickFromUser()) return;
  if (choice_.Picked(Combo1.ListIndex())) {
    services_.settings.Write(settings::kInterfaceName, choice_.ChosenName());
  }
}

void frmInterfaces::Label1_Click(int /*index*/) {
  UserActed();
  // Both elements open the same site; the host name is a constant, nothing typed reaches it.
  services_.window.OpenWebSite("http://" + std::string(layout::kMakerHost));
}

void frmInterfaces::Check_autoStart_Click() {
  UserActed();
  if (Check_autoStart.GetValue() == CheckBox::kChecked) {
    EnableAutoStart(services_.app_facts, services_.logon_start);
    services_.settings.Write(settings::kAutoStart, "1");
    AutoStartOn_ = true;
  }
  // The state is read again: the first branch may have run handlers of its own.
  if (Check_autoStart.GetValue() == CheckBox::kUnchecked) {
    DisableAutoStart(services_.app_facts, services_.logon_start);
    services_.settings.Write(settings::kAutoStart, "0");
    AutoStartOn_ = false;
  }
}

void frmInterfaces::Timer2_Timer() {
  // First, whatever the refresh does below: a typed price must not wait for a chosen interface.
  if (loaded_ && !unloaded_) {
    Guarded([&] { prices_.StorePaused(services_.clock.MonotonicMs()); });
  }
  // A tick while a read is running (its message box open) is dropped, as a busy timer drops it.
  if (!loaded_ || unloaded_ || reading_) return;
  // Once a minute the ledger is written (or, in a second copy, read again).
  if (ledger_) {
    Guarded([&] { ledger_->Tick(services_.clock.MonotonicMs()); });
    Guarded([&] { notices_.TellLedgerTrouble(*ledger_, services_.clock.MonotonicMs()); });
  }
  const int index = Combo1.ListIndex();
  if (index == -1) return;
  if (index >= std::numeric_limits<std::int16_t>::max()) return;  // no such position to show
  UpdateInterfaceInfo2(static_cast<std::int16_t>(index + 1));
}

void frmInterfaces::UpdateInterfaceInfo2(std::int16_t intIndex) {
  if (!IpHelper_ || reading_) return;
  // Its two reads of the table may come from one reading of the system's.
  const TableRefresh refresh(services_.table);
  const CInterfacesPtr first = ReadInterfaces();
  const std::optional<InterfaceChoice::Target> target = choice_.Locate(*first, intIndex);
  if (!target) return;
  // A source that answers the whole refresh from one reading would give the same snapshot
  // again: the first one serves.
  const CInterfacesPtr second = services_.table.OneReadingPerRefresh() ? first : ReadInterfaces();
  CurrentInterface_ = second->Item(target->position);
  // The table changed between the two reads (shrank, or another interface took the place),
  // or the second read failed: the captions and the tip keep their texts until the next
  // refresh.
  if (CurrentInterface_ && !choice_.Confirms(*CurrentInterface_, *target)) {
    CurrentInterface_.reset();
  }
  if (!CurrentInterface_) return;

  const CInterface& record = *CurrentInterface_;
  const std::int64_t now = services_.clock.MonotonicMs();
  const Octets octets = meter_.Read(*second, record, now);
  // The boxes are looked at on every refresh, so a typed price counts from the next tick; they
  // are read here, once, for the captions, the ledger and the tip alike.
  const Prices prices = prices_.Read();
  const bool cost_moved = figures_.Show(octets, prices);
  ReadingSource source = meter_.CountedSource();
  // Kept by its name, shown by the name people know it by: the texts read that from the ledger.
  if (ledger_) {
    ledger_->NoteShownName(record.InterfaceName(), ShownName(record, services_.table.Naming()));
  }
  const LocalMoment moment = MomentFromOle(services_.clock.Now());
  // The network the metered interface is on, when the plan is sold for others.
  std::string outside_network;
  bool metered_counted = true;
  if (ledger_) {
    // A plan sold for networks has every reading under the network it passed.
    const Network network = CountNetworks(*second, record, prices, moment, now, metered_counted);
    // Its own network (no source knows another) is no network known: the plan covers the chosen
    // interface there, as before plans knew networks.
    if (!plan_.networks.empty() && network.id != record.InterfaceName()) {
      source.network = network.id;
      source.network_name = network.name;
      if (std::find(plan_.networks.begin(), plan_.networks.end(), network.id) ==
          plan_.networks.end()) {
        outside_network = network.name.empty() ? network.id : network.name;
      }
    }
  }
  // A tunnel inside a counted link is counted there, not again under its own name.
  if (ledger_ && metered_counted &&
      ledger_->WouldCount(record.InterfaceName(), octets.received, octets.sent, now, source)) {
    ledger_->Count(record.InterfaceName(), octets.received, octets.sent, prices.in, prices.out,
                   moment, now, source);
  }

  // With a plan the tip's period line and the warnings follow the ledger, so they are looked
  // at every tick; without one the tip is the cost alone. They are the chosen interface's,
  // also while another stands in for it: the plan is the chosen one's.
  const bool plan_shown = ledger_ && plan_.IsSet();
  const LocalDate today = DateFromOle(services_.clock.Today());
  std::optional<PeriodFigures> period;
  if (plan_shown) {
    period = CurrentPeriodFigures(ledger_->content(), PlanInterface(), plan_, today, prices.in,
                                  prices.out);
    notices_.GiveWarnings(*period, plan_, PlanInterface(), today, now);
  }
  if (figures_.TipDue(cost_moved, plan_shown)) {
    TrayIcon_.SetTip(notices_.Tip(figures_.Total(), period ? &*period : nullptr, plan_,
                                  FreeAt(plan_.tariff, moment.seconds), outside_network));
  }
  // Without an icon the tip waits in the record for the icon to be added again.
  if (tray_icon_shown_) services_.tray.Modify(TrayIcon_);
}

Network frmInterfaces::NetworkOf(const CInterface& record) const {
  const TableInterface row{record.InterfaceName(), ShownName(record, services_.table.Naming()),
                           record.InterfaceType()};
  return services_.networks != nullptr ? services_.networks->NetworkOf(row) : OwnNetwork(row);
}

Network frmInterfaces::CountNetworks(const CInterfaces& table, const CInterface& metered,
                                     const Prices& prices, const LocalMoment& moment,
                                     std::int64_t now_ms, bool& metered_counted) {
  metered_counted = true;
  constexpr std::uint32_t kIfTypeLoopback = 24;
  constexpr std::int64_t kRereadMs = 5000;
  if (services_.networks != nullptr && now_ms - networks_read_ms_ >= kRereadMs) {
    networks_read_ms_ = now_ms;
    services_.networks->Reread();
  }
  // The table's interfaces with their networks, in the table's order.
  std::vector<InterfaceNetwork> answers;
  std::vector<InterfaceLink> links;
  std::vector<const CInterface*> records;
  Network metered_network = NetworkOf(metered);
  for (const CInterfacePtr& item : table) {
    if (!item) continue;
    const std::string& name = item->InterfaceName();
    Network network = name == metered.InterfaceName() ? metered_network : NetworkOf(*item);
    const bool up = item->OperationalStatus() >= kOperConnected;
    const bool loopback = item->InterfaceType() == kIfTypeLoopback;
    // Offered to the plan's dialog; kept in the settings while a plan is set.
    if (up && !loopback) networks_seen_.Note(network, moment.date, plan_.IsSet());
    // Without networks named nothing else is counted: the tick copies no answers.
    if (plan_.networks.empty()) continue;
    answers.push_back({name, network});
    links.push_back({name, std::move(network), up, loopback});
    records.push_back(item.get());
  }
  if (plan_.networks.empty()) return metered_network;
  // Every interface the plan records but the metered one (counted already), and not a tunnel
  // whose traffic travels inside a counted link.
  const std::vector<std::string> counted = CountedInterfaces(links);
  metered_counted =
      std::find(counted.begin(), counted.end(), metered.InterfaceName()) != counted.end();
  for (const std::string& name : RecordedInterfaces(answers, plan_.networks, PlanInterface())) {
    const auto at = std::find_if(answers.begin(), answers.end(), [&](const InterfaceNetwork& a) {
      return a.interface_name == name;
    });
    if (name == metered.InterfaceName() || at == answers.end() ||
        std::find(counted.begin(), counted.end(), name) == counted.end()) {
      continue;
    }
    const CInterface& record = *records[static_cast<std::size_t>(at - answers.begin())];
    Meter& meter = network_meters_[name];
    const Octets octets = meter.Read(table, record, now_ms);
    ReadingSource source = meter.CountedSource();
    source.network = at->network.id;
    source.network_name = at->network.name;
    if (ledger_->WouldCount(name, octets.received, octets.sent, now_ms, source)) {
      ledger_->Count(name, octets.received, octets.sent, prices.in, prices.out, moment, now_ms,
                     source);
    }
  }
  return metered_network;
}

void frmInterfaces::cmdHide_Click() {
  UserActed();
  services_.window.SetWindowState(WindowState::kMinimized);
  if (tray_icon_shown_) services_.window.Hide();
}

void frmInterfaces::Form_MouseMove(int button, int /*shift*/, double /*x*/, double /*y*/) {
  if (unloaded_) return;
  // Only one button alone counts: the left restores, the right opens the menu.
  if (button == 1) {
    UserActed();
    RestoreAndRefresh();
  } else if (button == 2) {
    UserActed();
    PopupAndRefresh();
  }
}

void frmInterfaces::mPopRestore_Click() {
  UserActed();
  services_.window.SetWindowState(WindowState::kNormal);
  services_.window.SetForeground();
  services_.window.Show();
}

void frmInterfaces::mPopExit_Click() { Unload(); }

void frmInterfaces::Text1_LostFocus() {
  if (!unloaded_) prices_.FocusLeft(PriceSaving::Box::kIncoming);
}

void frmInterfaces::Text2_LostFocus() {
  if (!unloaded_) prices_.FocusLeft(PriceSaving::Box::kOutgoing);
}

void frmInterfaces::TrayNotification(TrayEvent event) {
  if (!loaded_ || unloaded_) return;
  switch (event) {
    case TrayEvent::kLeftClick:
    case TrayEvent::kLeftDoubleClick:
      UserActed();
      RestoreAndRefresh();
      break;
    case TrayEvent::kRightClick:
      UserActed();
      PopupAndRefresh();
      break;
    case TrayEvent::kPointerMoved:
      // The pointer resting on the icon shows its tip; the window stays as it is.
      break;
  }
}

void frmInterfaces::AnotherStart() {
  if (!loaded_ || unloaded_) return;
  UserActed();
  services_.window.SetWindowState(WindowState::kNormal);
  services_.window.Show();
  // Raised once shown: a hidden window cannot come to the front.
  services_.window.SetForeground();
  Command1_Click();
}

void frmInterfaces::LocaleChanged(const Locale& locale) {
  // The display and the notices read the locale through services_: the figures only need
  // formatting again.
  services_.locale = locale;
  figures_.Forget();
}

const std::string& frmInterfaces::PlanInterface() const {
  return choice_.ChosenName().empty() ? meter_.CountedName() : choice_.ChosenName();
}

void frmInterfaces::NotificationEnded(bool seen) {
  if (!loaded_ || unloaded_) return;
  Guarded([&] { notices_.NotificationEnded(seen, services_.clock.MonotonicMs()); });
}

void frmInterfaces::mPopPlan_Click() {
  if (!loaded_ || unloaded_) return;
  UserActed();
  if (ledger_) ledger_->Reload();
  services_.window.ShowPlanDialog(plan_dialog_);
}

PlanDialogView frmInterfaces::PlanDialog::View() {
  static const LedgerContent kNoLedger;
  const LedgerContent& content = form_.ledger_ ? form_.ledger_->content() : kNoLedger;
  const Locale& locale = form_.services_.locale;
  const Prices prices = form_.prices_.Current();
  PlanDialogView view = MakePlanDialogView(content, form_.PlanInterface(), form_.plan_,
                                           DateFromOle(form_.services_.clock.Today()), prices.in,
                                           prices.out, locale, form_.networks_seen_.List());
  if (form_.ledger_) {
    view.ledger_notice = LedgerTroubleText(form_.ledger_->status(), form_.ledger_->Path());
  }
  return view;
}

bool frmInterfaces::PlanDialog::Apply(const PlanFields& fields, std::string& error) {
  Plan plan;
  // The plan and its tariff together, or neither.
  if (!ParsePlanFields(fields, form_.services_.locale, plan, error)) return false;
  // A plan set for the first time with nothing ticked is sold for the network the metered
  // interface is on now, when a source knows one; on its own network (no source knows another)
  // it covers the chosen interface, as before plans knew networks.
  std::string current;
  if (const CInterfacePtr& record = form_.CurrentInterface_) {
    const Network network = form_.NetworkOf(*record);
    if (network.id != record->InterfaceName()) current = network.id;
  }
  NameFirstPlanNetwork(form_.plan_, plan, current);
  WritePlan(form_.services_.settings, plan);
  // The networks seen are kept from now on while the plan is set.
  if (plan.IsSet()) form_.networks_seen_.Keep();
  form_.plan_ = plan;
  if (form_.ledger_) form_.ledger_->SetPlan(plan);
  return true;
}

void frmInterfaces::PlanDialog::OpenLedgerFolder() {
  if (form_.ledger_) form_.services_.window.OpenFolder(form_.ledger_->Folder());
}

bool frmInterfaces::PlanDialog::Correct(const CorrectionFields& fields, std::string& error) {
  // Without a ledger there is no count of ours to correct.
  if (!form_.ledger_) {
    error = plan_dialog::kCorrectionNotKept;
    return false;
  }
  const Prices prices = form_.prices_.Current();
  const LocalDate today = DateFromOle(form_.services_.clock.Today());
  const PeriodFigures figures = CurrentPeriodFigures(
      form_.ledger_->content(), form_.PlanInterface(), form_.plan_, today, prices.in, prices.out);
  Correction correction;
  if (!ParseCorrection(fields, figures, form_.plan_, today, form_.services_.locale, correction,
                       error)) {
    return false;
  }
  // Only the copy of the program that keeps the ledger can note it.
  if (!form_.ledger_->AddCorrection(form_.PlanInterface(), correction)) {
    error = plan_dialog::kCorrectionNotKept;
    return false;
  }
  return true;
}

void frmInterfaces::PlanDialog::TakeBackCorrection(std::size_t index) {
  if (form_.ledger_) form_.ledger_->TakeBackCorrection(form_.PlanInterface(), index);
}

void frmInterfaces::TrayMenuClosed() {
  if (!loaded_ || unloaded_) return;
  UserActed();
  services_.window.SetWindowState(WindowState::kNormal);
  Command1_Click();
}

void frmInterfaces::TrayCreated() {
  if (!loaded_ || unloaded_) return;
  // The new notification area knows nothing of the icon: add it again, with the latest tip.
  AddTrayIcon();
  // The same broadcast comes when the display's scale changes and the icon is still there: the
  // add fails, and an icon that takes the tip is shown.
  if (!tray_icon_shown_) tray_icon_shown_ = services_.tray.Modify(TrayIcon_);
  // Shown at start-up only because there was no tray (a logon that starts the program before
  // the panel): now that the icon stands for it, the window goes as the hide button sends it.
  // The user taking the window up first keeps it: any action forwarded to the form (a click on
  // a button, the check box or the link, a pick in the chooser, a price typed, a drag with a
  // button held, a click on the icon, a menu item). The tick, the pointer merely passing, the
  // focus leaving a box and typing in the chooser's field (no handler of the form sees it) do
  // not count.
  if (tray_icon_shown_ && hide_when_icon_added_) {
    hide_when_icon_added_ = false;
    services_.window.SetWindowState(WindowState::kMinimized);
    services_.window.Hide();
  }
}

void frmInterfaces::RestoreAndRefresh() {
  services_.window.SetWindowState(WindowState::kNormal);
  services_.window.Show();
  Command1_Click();
}

void frmInterfaces::PopupAndRefresh() {
  services_.window.SetWindowState(WindowState::kNormal);
  // Modal: returns after the chosen item's handler has run.
  services_.window.PopupMenu();
  // "&Exit" unloaded the window while the menu was open: nothing more runs.
  if (unloaded_) return;
  Command1_Click();
}

}  // namespace ombrisk
