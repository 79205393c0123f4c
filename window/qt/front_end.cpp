#include "window/qt/front_end.h"

#include <string>

#include <QCoreApplication>

#include "persist/settings.h"
#include "window/layout.h"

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
                         services.locale, services.ledger_file, services.boot}),
      settings_(services.settings) {
  window_.Bind(form_);
  window_host_.SetForm(form_);
  // A click on the icon while a message box or the menu is open waits for the user to close it.
  tray_host_.on_event = [this](TrayEvent event) {
    if (!InForwardedCall()) Forward([&] { form_.TrayNotification(event); });
    window_.FollowTrayIcon();
  };
  // The menu the desktop draws: its item and its close come as the desktop sends them, and, as
  // a click, wait for an open message box or menu to close.
  tray_host_.on_menu_item = [this](TrayHostQt::MenuItem item) {
    if (InForwardedCall() || form_.Unloaded()) return;
    Forward([&] {
      switch (item) {
        case TrayHostQt::MenuItem::kRestore:
          form_.mPopRestore_Click();
          break;
        case TrayHostQt::MenuItem::kPlan:
          form_.mPopPlan_Click();
          break;
        case TrayHostQt::MenuItem::kExit:
          form_.mPopExit_Click();
          break;
      }
    });
    window_.FollowTrayIcon();
  };
  tray_host_.on_menu_closed = [this] {
    if (!InForwardedCall()) Forward([&] { form_.TrayMenuClosed(); });
    window_.FollowTrayIcon();
  };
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

void FrontEndQt::CommitData() {
  // What the form's unload stores, stored without unloading: the session may go on, and its
  // real end (aboutToQuit, a termination signal) unloads. A form that never loaded, or has
  // unloaded, has nothing to store.
  if (!started_ || form_.Unloaded()) return;
  Forward([this] {
    const auto write = [this](const settings::Setting& setting, const std::string& value) {
      settings_.WriteSetting(std::string(settings::kApp), std::string(setting.section),
                             std::string(setting.key), value);
    };
    write(settings::kInterf1, std::to_string(form_.Combo1.ListIndex()));
    write(settings::kText1, form_.Text1.Text());
    write(settings::kText2, form_.Text2.Text());
  });
}

}  // namespace ombrisk
