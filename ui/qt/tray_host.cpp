#include "ui/qt/tray_host.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QVariant>

#include "base/app_title.h"
#include "ui/qt/notification_body.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/qt_text.h"
#include "window/layout.h"
#include "window/tray_icon.h"
#include "window/tray_menu.h"

namespace ombrisk {
namespace {

// How long a notification waits for the server to say whether it renders markup.
constexpr int kCapabilitiesMs = 1000;

// The question Qt asks before it picks D-Bus over XEmbed for a tray icon: does the session
// bus have a StatusNotifierItem host?
bool StatusNotifierHostRegistered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  const QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                               QStringLiteral("/StatusNotifierWatcher"),
                               QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
  return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace

TrayHostQt::TrayHostQt()
    : tray_available([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      desktop_draws_menu(StatusNotifierHostRegistered) {
  watch_.setInterval(kWatchIntervalMs);
  QObject::connect(&watch_, &QTimer::timeout, [this] { Watch(); });
  BuildMenu();
}

void TrayHostQt::BuildMenu() {
  menu_.setTitle(ToQString(layout::kMenuCaption));
  const std::span<const TrayMenuItem> items = TrayMenuItems();
  for (std::size_t index = 0; index < items.size(); ++index) {
    QAction* action = menu_.addAction(ToQString(items[index].caption));
    QObject::connect(action, &QAction::triggered, [this, index] {
      if (on_menu_item) on_menu_item(index);
    });
  }
  QObject::connect(&menu_, &QMenu::aboutToHide, [this] {
    if (on_menu_closed) on_menu_closed();
  });
}

TrayHostQt::~TrayHostQt() = default;

bool TrayHostQt::Add(const TrayIcon& icon) {
  if (!tray_available()) {
    // Nothing to show the icon in yet: look again now and then.
    watch_.start();
    return false;
  }
  watch_.stop();
  tip_field_ = icon.szTip;
  tip_ = ToQString(icon.Tip());
  if (!icon_) {
    icon_ = std::make_unique<QSystemTrayIcon>(ProgramIcon());
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
    if (draws_menu_ < 0) draws_menu_ = desktop_draws_menu() ? 1 : 0;
    if (draws_menu_ == 1) icon_->setContextMenu(&menu_);
  }
  icon_->setToolTip(tip_);
  icon_->show();
  return true;
}

bool TrayHostQt::Modify(const TrayIcon& icon) {
  if (!icon_) return false;
  // The tip changes five times a second only while the cost does; the same text is neither
  // converted nor sent to the notification area again.
  if (icon.szTip == tip_field_) return true;
  tip_field_ = icon.szTip;
  QString tip = ToQString(icon.Tip());
  if (tip == tip_) return true;
  tip_ = std::move(tip);
  icon_->setToolTip(tip_);
  return true;
}

void TrayHostQt::Delete(const TrayIcon& /*icon*/) {
  watch_.stop();
  if (!icon_) return;
  icon_->hide();
  icon_.reset();
}

bool TrayHostQt::Notify(const std::string& title, const std::string& text) {
  if (!icon_) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
                                 QStringLiteral("/org/freedesktop/Notifications"),
                                 QStringLiteral("org.freedesktop.Notifications"), bus);
    if (notifications.isValid()) {
      // Whether the server renders markup in bodies, asked each time (the session's server may
      // have been replaced), with a bounded wait as for the interface's own look-up above. No
      // answer counts as markup, as most servers render it: entities on a plain server only
      // mar the text, where markup misread could hide part of it.
      notifications.setTimeout(kCapabilitiesMs);
      const QDBusReply<QStringList> capabilities =
          notifications.call(QStringLiteral("GetCapabilities"));
      const QStringList known = capabilities.isValid() ? capabilities.value()
                                                       : QStringList{QStringLiteral("body-markup")};
      // app_name (the title the server shows), replaces_id, app_icon (the icon theme's name),
      // summary, body, actions, hints, expire_timeout (-1: the server's own).
      const QDBusPendingCall call = notifications.asyncCall(
          QStringLiteral("Notify"), QString::fromUtf8(kAppTitle), 0U, QStringLiteral("ombrisk"),
          ToQString(title), NotificationBody(text, known), QStringList(), QVariantMap(), -1);
      // A call that could not be sent has its error already; the service's answer is not
      // waited for.
      if (!(call.isFinished() && call.isError())) return true;
    }
  }
  icon_->showMessage(ToQString(title), BalloonBody(text), ProgramIcon());
  return true;
}

void TrayHostQt::Activated(QSystemTrayIcon::ActivationReason reason) const {
  if (!on_event) return;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      on_event(TrayEvent::kLeftClick);
      break;
    case QSystemTrayIcon::DoubleClick:
      on_event(TrayEvent::kLeftDoubleClick);
      break;
    case QSystemTrayIcon::Context:
      // Where the icon carries its menu, the desktop shows it.
      if (PublishedMenu() == nullptr) on_event(TrayEvent::kRightClick);
      break;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
      break;  // no path of the form's starts from these
  }
}

void TrayHostQt::Watch() {
  if (!tray_available()) return;
  watch_.stop();
  if (on_tray_created) on_tray_created();
}

}  // namespace ombrisk
