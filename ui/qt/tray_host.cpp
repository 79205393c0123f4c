#include "ui/qt/tray_host.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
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

// The session's org.freedesktop.Notifications: false without one, else the call is sent and
// its answer comes to `answered`, unless `context` is gone by then.
bool SendToNotificationService(QObject* context, const QString& title, const QString& text,
                               const TrayHostQt::ServiceAnswer& answered) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
                               QStringLiteral("/org/freedesktop/Notifications"),
                               QStringLiteral("org.freedesktop.Notifications"), bus);
  if (!notifications.isValid()) return false;
  // Whether the server renders markup in bodies, asked each time (the session's server may have
  // been replaced), with a bounded wait. No answer counts as markup, as most servers render it:
  // entities on a plain server only mar the text, where markup misread could hide part of it.
  notifications.setTimeout(kCapabilitiesMs);
  const QDBusReply<QStringList> capabilities =
      notifications.call(QStringLiteral("GetCapabilities"));
  const QStringList known =
      capabilities.isValid() ? capabilities.value() : QStringList{QStringLiteral("body-markup")};
  const QByteArray utf8 = text.toUtf8();
  // app_name (the title the server shows), replaces_id (0: a notification of its own, never
  // one before it replaced), app_icon (the icon theme's name), summary, body, actions, hints,
  // expire_timeout (-1: the server's own).
  const QDBusPendingCall call = notifications.asyncCall(
      QStringLiteral("Notify"), QString::fromUtf8(kAppTitle), 0U, QStringLiteral("ombrisk"), title,
      NotificationBody(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                       known),
      QStringList(), QVariantMap(), -1);
  // A call that could not be sent has its error already.
  if (call.isFinished() && call.isError()) return false;
  auto* watcher = new QDBusPendingCallWatcher(call, context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [watcher, answered](QDBusPendingCallWatcher* /*finished*/) {
                     watcher->deleteLater();
                     answered(!watcher->isError());
                   });
  return true;
}

}  // namespace

TrayHostQt::TrayHostQt()
    : tray_available([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      desktop_draws_menu(StatusNotifierHostRegistered),
      send_to_service(
          [this](const QString& title, const QString& text, const ServiceAnswer& answered) {
            return SendToNotificationService(&answers_, title, text, answered);
          }) {
  watch_.setInterval(kWatchIntervalMs);
  QObject::connect(&watch_, &QTimer::timeout, [this] { Watch(); });
  balloon_.setSingleShot(true);
  QObject::connect(&balloon_, &QTimer::timeout, [this] { Ended(true); });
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
    // The user clicked the balloon: read.
    QObject::connect(icon_.get(), &QSystemTrayIcon::messageClicked, [this] {
      if (BalloonShown()) Ended(true);
    });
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
  // The balloon goes with its icon before its time.
  if (BalloonShown()) Ended(false);
  if (!icon_) return;
  icon_->hide();
  icon_.reset();
}

NotifyResult TrayHostQt::Notify(const std::string& title, const std::string& text) {
  if (!icon_) return NotifyResult::kNotShown;
  // Replaced before its time: the one on screen does not count as seen.
  if (BalloonShown()) Ended(false);
  waiting_for_service_ = false;
  const unsigned serial = ++serial_;
  const QString summary = ToQString(title);
  const QString body = ToQString(text);
  if (send_to_service && send_to_service(summary, body, [this, serial, summary, body](bool taken) {
        ServiceAnswered(serial, taken, summary, body);
      })) {
    waiting_for_service_ = true;
    return NotifyResult::kShowing;
  }
  ShowBalloon(summary, body);
  return NotifyResult::kShowing;
}

void TrayHostQt::ServiceAnswered(unsigned serial, bool taken, const QString& title,
                                 const QString& text) {
  if (!waiting_for_service_ || serial != serial_) return;
  waiting_for_service_ = false;
  if (taken) {
    Ended(true);
  } else if (icon_) {
    ShowBalloon(title, text);  // the service refused it: the icon's balloon instead
  } else {
    Ended(false);
  }
}

void TrayHostQt::ShowBalloon(const QString& title, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  icon_->showMessage(
      title, BalloonBody(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))),
      ProgramIcon(), balloon_ms);
  balloon_.start(balloon_ms);
}

void TrayHostQt::Ended(bool seen) {
  balloon_.stop();
  if (on_notification_ended) on_notification_ended(seen);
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
