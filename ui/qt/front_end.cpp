#include "ui/qt/front_end.h"

#include <QCoreApplication>

#include "window/layout.h"
#include "window/tray_menu.h"

namespace ombrisk {
namespace {

std::function<void()> QuitOrDefault(const std::function<void()>& quit) {
  if (quit) return quit;
  return [] { QCoreApplication::exit(0); };
}

}  // namespace

FrontEndQt::FrontEndQt(const PlatformServices& services)
    : window_host_(window_, QuitOrDefault(services.quit)),
      form_(FormServices{services.table, message_box_, services.settings, services.logon_start,
                         services.app_facts, services.clock, window_host_, tray_host_,
                         services.locale, services.ledger_file, services.boot,
                         LedgerSaving::kInBackground, services.networks}) {
  window_.Bind(form_);
  window_host_.SetForm(form_);
  // A click on the icon while a message box or the menu is open waits for the user to close it.
  tray_host_.on_event = [this](TrayEvent event) {
    if (!InForwardedCall()) Forward([&] { form_.TrayNotification(event); });
    window_.FollowTrayIcon();
  };
  // The menu the desktop draws: its item and its close come as the desktop sends them, and, as
  // a click, wait for an open message box or menu to close.
  tray_host_.on_menu_item = [this](std::size_t index) {
    if (InForwardedCall() || form_.Unloaded()) return;
    Forward([&] { RunTrayMenuItem(form_, index); });
    window_.FollowTrayIcon();
  };
  tray_host_.on_menu_closed = [this] {
    if (!InForwardedCall()) Forward([&] { form_.TrayMenuClosed(); });
    window_.FollowTrayIcon();
  };
  // The word on a notification is kept even while a handler runs: the form only records it.
  tray_host_.on_notification_ended = [this](bool seen) { form_.NotificationEnded(seen); };
  tray_host_.on_tray_created = [this] {
    Forward([&] { form_.TrayCreated(); });
    window_.FollowTrayIcon();
  };

  // Timer2 runs from the window's creation to its end. A tick that comes while a handler runs
  // (inside its message box or menu) is dropped: a refresh never interrupts a handler, and a
  // failing read cannot open box after box inside the first one.
  timer_.setInterval(layout::kTimerIntervalMs);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (!InForwardedCall()) Forward([&] { form_.Timer2_Timer(); });
    // A tick may find the icon gone, or the tray back.
    window_.FollowTrayIcon();
  });
  timer_.start();
}

void FrontEndQt::Start() {
  started_ = true;
  Forward([this] { form_.Form_Load(); });
  window_.FollowTrayIcon();
}

FrontEndQt::~FrontEndQt() {
  // The plan's dialog holds the form's model: it lets go before the form goes.
  window_host_.ClosePlanDialog();
}

void FrontEndQt::CommitData() {
  // The form stores what its unload would, the ledger first, without unloading: the session may
  // go on, and its real end (aboutToQuit, a termination signal) unloads.
  if (!started_) return;
  Forward([this] { form_.CommitData(); });
}

}  // namespace ombrisk
