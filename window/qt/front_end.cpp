#include "window/qt/front_end.h"

#include <QCoreApplication>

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
                         services.locale}) {
  window_.Bind(form_);
  window_host_.SetForm(form_);
  // A click on the icon while a message box or the menu is open waits for the user to close it.
  tray_host_.on_event = [this](TrayEvent event) {
    if (!InForwardedCall()) Forward([&] { form_.TrayNotification(event); });
  };
  tray_host_.on_tray_created = [this] { Forward([&] { form_.TrayCreated(); }); };

  // Timer2 runs from the window's creation to its end. A tick that comes while a handler runs
  // (inside its message box or menu) is dropped: a refresh never interrupts a handler, and a
  // failing read cannot open box after box inside the first one.
  timer_.setInterval(layout::kTimerIntervalMs);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (!InForwardedCall()) Forward([&] { form_.Timer2_Timer(); });
  });
  timer_.start();
}

void FrontEndQt::Start() {
  Forward([this] { form_.Form_Load(); });
}

}  // namespace ombrisk
