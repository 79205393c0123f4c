// The program's one window, without a toolkit: its controls, its window-level state, and every
// handler and sequence. The front ends build widgets from the layout table, mirror the control
// models below, forward user actions and events to the handlers, and implement the hosts. The
// work behind the handlers lives in units of its own: which interface is metered
// (InterfaceChoice) and its counts (Meter), the price boxes' saving (PriceSaving), the figures'
// captions (FigureDisplay), and the plan's tip line, warnings and the ledger's notices
// (PlanNotices).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/message_box.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_store.h"
#include "ledger/plan.h"
#include "persist/app_facts.h"
#include "persist/logon_start.h"
#include "persist/settings.h"
#include "persist/settings_store.h"
#include "stats/c_ip_helper.h"
#include "stats/if_table_query.h"
#include "stats/meter.h"
#include "stats/network_source.h"
#include "text/locale.h"
#include "window/clock.h"
#include "window/controls.h"
#include "window/figure_display.h"
#include "window/hosts.h"
#include "window/interface_choice.h"
#include "window/networks_seen.h"
#include "window/plan_dialog.h"
#include "window/plan_notices.h"
#include "window/prices.h"
#include "window/tray_icon.h"

namespace ombrisk {

// What the form needs from the outside world; all of it outlives the form.
struct FormServices {
  IfTableQuery& table;
  MessageBox& message_box;
  SettingsStore& settings;
  LogonStart& logon_start;
  const AppFacts& app_facts;
  const Clock& clock;
  WindowHost& window;
  TrayHost& tray;
  Locale locale;
  // The ledger's file and the boot it is read under; without them the program keeps no ledger
  // (and shows no plan).
  LedgerFile* ledger_file = nullptr;
  const BootIdentity* boot = nullptr;
  // Where the ledger's saves run: off the window's thread, but in tests of the form's sequences.
  LedgerSaving ledger_saving = LedgerSaving::kInBackground;
  // Which network each interface is on; null: each interface is its own network.
  NetworkSource* networks = nullptr;
};

class frmInterfaces {
 public:
  explicit frmInterfaces(FormServices services);
  ~frmInterfaces() = default;
  frmInterfaces(const frmInterfaces&) = delete;
  frmInterfaces& operator=(const frmInterfaces&) = delete;

  // Controls, named as in the layout table.
  ComboBox Combo1;
  Label Label3;
  Label Label4;
  Label Label8;
  Label Label7;
  TextBox Text1;
  TextBox Text2;
  CheckBox Check_autoStart;
  std::array<Label, 1> lblMoney1;
  std::array<Label, 2> Label1;

  // Window events.
  // The start-up sequence. It ends by hiding the window when the tray icon could be added and
  // by showing it when not, so the window is never out of reach; the front end shows nothing
  // by itself. A window shown only for want of a tray hides when the icon is added later
  // (TrayCreated), unless the user has taken it up in the meantime.
  void Form_Load();
  // Unloads the window: the shutdown sequence runs once, then the host ends the program.
  // Closing the window, "&Exit", a termination signal and the end of the session all come here.
  void Unload();
  // The session manager asks for the program's data (a session save, a logout that may yet be
  // cancelled): the ledger is written first, then the settings the unload writes; the program
  // goes on. Nothing before load or after unload.
  void CommitData();
  void Form_MouseMove(int button, int shift, double x, double y);

  // Control events.
  // Stores a typed price once typing has paused, then refreshes the display.
  void Timer2_Timer();
  void Command1_Click();
  void Combo1_Click();
  void Label1_Click(int index);
  void Check_autoStart_Click();
  // Minimises and hides the window. While no tray icon is shown it only minimises: hidden,
  // the window could not be brought back by any means.
  void cmdHide_Click();
  void mPopRestore_Click();
  void mPopExit_Click();
  // The focus left a price box: a price typed into it and not stored yet is stored now.
  void Text1_LostFocus();
  void Text2_LostFocus();

  // The tray icon's notifications, decoded by the front end: a left click or double click
  // restores the window (normal, shown, refreshed), a right click opens the pop-up menu and
  // then refreshes unless "&Exit" unloaded the window, and a mere pointer movement does
  // nothing, so resting the pointer on the icon only shows the tip.
  void TrayNotification(TrayEvent event);
  // The desktop drew the icon's menu itself and closed it, an item chosen or not (the chosen
  // item's handler has run, or runs next): what follows the pop-up menu runs, the window's
  // state normal and the list refreshed, unless "&Exit" unloaded the window.
  void TrayMenuClosed();
  // "&Plan...": the plan's dialog, over the ledger as it stands.
  void mPopPlan_Click();
  // A notification area appeared (a late tray at logon, a restarted shell): add the icon again.
  void TrayCreated();
  // The tray's word on the balloon it answered kShowing for: seen (it stayed its time or was
  // clicked), or gone before its time (replaced, its icon gone), to be shown again. The next
  // notification waits for this. It may come while another handler runs: it only records.
  void NotificationEnded(bool seen);
  // The user's regional settings changed: the captions and the tip are written with the new
  // decimal separator (and dates with the new form) from the next refresh on, without a
  // restart. A price keeps the separator it was typed with; one typed from now on is read with
  // the new one.
  void LocaleChanged(const Locale& locale);
  // The program was started again while this copy runs (one copy per session): the window is
  // restored as a left click on the icon restores it, then brought to the front, since the
  // user is looking for it. Nothing before load or after unload.
  void AnotherStart();

  // How long typing must pause before a typed price is stored: a keystroke replaces no file.
  static constexpr std::int64_t kPricePauseMs = PriceSaving::kPauseMs;

  void UpdateInterfaceInfo2(std::int16_t intIndex);

  // Window-level state, readable for the front ends and the tests.
  const CIpHelper* IpHelper() const { return IpHelper_.get(); }
  const CInterfacePtr& CurrentInterface() const { return CurrentInterface_; }
  bool AutoStartOn() const { return AutoStartOn_; }
  OleDate FirstRunDate() const { return FirstRunDate_; }
  const TrayIcon& GetTrayIcon() const { return TrayIcon_; }
  bool TrayIconShown() const { return tray_icon_shown_; }
  bool Unloaded() const { return unloaded_; }
  // The name of the interface the user chose, metered whenever it is in the table; empty until
  // one is known by name (settings of an older version, before the user picks an entry).
  const std::string& ChosenName() const { return choice_.ChosenName(); }
  const Plan& CurrentPlan() const { return plan_; }
  // The ledger, while the program keeps one.
  const LedgerStore* Ledger() const { return ledger_.get(); }

 private:
  void Form_Unload();
  // The chooser's position and both prices as they stand, at the end of a session.
  void StoreChoiceAndPrices();
  void FillChooser();
  void RestoreIndex();
  void AddTrayIcon();
  void RestoreAndRefresh();
  void PopupAndRefresh();
  // One read of the table through the current reader, which lives until the read ends.
  CInterfacesPtr ReadInterfaces();

  // The user did something to the window: start-up's showing is no longer the only reason it
  // is shown.
  void UserActed() { hide_when_icon_added_ = false; }
  // The name the plan's figures are for: the chosen interface, whatever stands in for it; the
  // metered one while none is known by name (settings of an older version).
  const std::string& PlanInterface() const;
  // The network `record` is on, as the source says (each interface its own without one).
  Network NetworkOf(const CInterface& record) const;
  // With a plan that names networks: the networks of the table's interfaces noted, and the
  // interfaces on the plan's networks other than the metered one counted into the ledger, a
  // tunnel whose traffic travels inside a counted link left out. Returns the metered one's
  // network, for its own reading; `metered_counted` false: the metered one is such a tunnel (its
  // traffic is its carrier's, counted there).
  Network CountNetworks(const CInterfaces& table, const CInterface& metered, const Prices& prices,
                        const LocalMoment& moment, std::int64_t now_ms, bool& metered_counted);

  // What the plan's dialog asks of the form.
  class PlanDialog final : public PlanDialogModel {
   public:
    explicit PlanDialog(frmInterfaces& form) : form_(form) {}
    PlanDialogView View() override;
    bool Apply(const PlanFields& fields, std::string& error) override;
    void OpenLedgerFolder() override;
    bool Correct(const CorrectionFields& fields, std::string& error) override;
    void TakeBackCorrection(std::size_t index) override;

   private:
    frmInterfaces& form_;
  };

  FormServices services_;
  // Shared so that a read keeps its reader alive whatever runs while the reader's message box
  // is open.
  std::shared_ptr<CIpHelper> IpHelper_;
  CInterfacePtr CurrentInterface_;
  InterfaceChoice choice_;
  Meter meter_;
  // The interfaces on the plan's networks besides the metered one, each with its own counts.
  std::map<std::string, Meter> network_meters_;
  NetworksSeen networks_seen_;
  std::int64_t networks_read_ms_ = -1'000'000;  // when the network source was last asked to read
  PriceSaving prices_;
  FigureDisplay figures_;
  bool AutoStartOn_ = false;
  OleDate FirstRunDate_ = 0.0;
  TrayIcon TrayIcon_;
  bool tray_icon_shown_ = false;
  // Shown at start-up only because no tray took the icon, and untouched since.
  bool hide_when_icon_added_ = false;
  std::unique_ptr<LedgerStore> ledger_;
  Plan plan_;
  PlanNotices notices_;
  PlanDialog plan_dialog_{*this};
  bool loaded_ = false;
  bool unloaded_ = false;
  // A read is running: the reader's message box is open and the toolkit's loop may call in.
  bool reading_ = false;
};

}  // namespace ombrisk
