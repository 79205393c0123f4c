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

QtFrontEnd::QtFrontEnd(const PlatformServices& services)
    : window_host_(window_, QuitOrDefault(services.quit)),
      form_(FormServices{services.table, message_box_, services.settings, services.logon_start,
                         services.app_facts, services.clock, window_host_, tray_host_,
                         services.locale}) {
  window_.Bind(form_);
  window_host_.SetForm(form_);
  tray_host_.on_event = [this](TrayEvent event) {
    Forward([&] { form_.TrayNotification(event); });
  };
  tray_host_.on_tray_created = [this] { Forward([&] { form_.TrayCreated(); }); };

  // Timer2 runs from the window's creation to its end; a tick never interrupts a handler, as
  // everything runs on this one thread.
  timer_.setInterval(layout::kTimerIntervalMs);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Forward([&] { form_.Timer2_Timer(); }); });
  timer_.start();
}

void QtFrontEnd::Start() {
  Forward([this] { form_.Form_Load(); });
}

}  // namespace ombrisk
