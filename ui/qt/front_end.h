// The Linux front end put together: the window built from the layout, the window and tray
// hosts, the message box, the form, and the timer that drives it. main() hands it the
// platform's services; the tests hand it fakes.
#pragma once

#include <functional>

#include <QTimer>

#include "ledger/ledger_file.h"
#include "persist/app_facts.h"
#include "persist/logon_start.h"
#include "persist/settings_store.h"
#include "stats/if_table_query.h"
#include "text/locale.h"
#include "ui/qt/form_window.h"
#include "ui/qt/tray_host.h"
#include "ui/qt/window_host.h"
#include "window/clock.h"
#include "window/frm_interfaces.h"

namespace ombrisk {

// What the front end takes from outside; all of it outlives the front end.
struct PlatformServices {
  IfTableQuery& table;
  SettingsStore& settings;
  LogonStart& logon_start;
  const AppFacts& app_facts;
  const Clock& clock;
  Locale locale;
  // Ends the program once the form has unloaded; empty: leave the event loop with status 0.
  std::function<void()> quit;
  // The ledger's file and the boot; null: no ledger.
  LedgerFile* ledger_file = nullptr;
  const BootIdentity* boot = nullptr;
  // Which network each interface is on; null: each interface is its own network.
  NetworkSource* networks = nullptr;
};

class FrontEndQt {
 public:
  explicit FrontEndQt(const PlatformServices& services);
  ~FrontEndQt();
  FrontEndQt(const FrontEndQt&) = delete;
  FrontEndQt& operator=(const FrontEndQt&) = delete;

  // Loads the form: the start-up sequence, which leaves the window hidden behind its tray icon
  // (or shown, when there is no notification area).
  void Start();
  // The session manager asks for the program's data (a session save, or a logout that may yet
  // be cancelled): the form writes the ledger, then its settings, and the program goes on.
  void CommitData();

  frmInterfaces& Form() { return form_; }
  FormWindow& Window() { return window_; }
  WindowHostQt& WindowHost() { return window_host_; }
  TrayHostQt& Tray() { return tray_host_; }
  QTimer& Timer2() { return timer_; }

 private:
  FormWindow window_;
  MessageBoxQt message_box_;
  WindowHostQt window_host_;
  TrayHostQt tray_host_;
  frmInterfaces form_;
  QTimer timer_;
  bool started_ = false;
};

}  // namespace ombrisk
