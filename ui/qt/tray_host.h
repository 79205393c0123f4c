// The tray host on Qt: a QSystemTrayIcon (StatusNotifierItem or XEmbed, as the desktop offers)
// with the program's icon, added, modified and deleted from the form's TrayIcon record. Its
// clicks go to the form decoded: a left click, a double click, a right click. When no
// notification area exists, Add says so, and the host watches cheaply (one check a second, and
// only while the icon is missing) for one to appear, then tells the form.
//
// A StatusNotifierItem host draws the icon's menu itself, from the menu the icon publishes
// over D-Bus, and may never pass the right click on: there the icon carries the menu's two
// items, whose choice and close go to the form as they come. An XEmbed tray passes the click,
// and the form opens its own pop-up menu at the pointer.
//
// A notification goes to the desktop's notification service where the session has one (each
// one kept apart, shown for its time), else to the icon's balloon, which the next would
// replace; the host says when either is done with (on_notification_ended): the service took it
// (seen) or refused it (then the balloon is shown), the balloon stayed kBalloonMs or was
// clicked (seen), or it went before its time: another balloon, the icon gone (not seen).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include "window/hosts.h"
#include "window/tray_icon.h"

namespace ombrisk {

class TrayHostQt final : public TrayHost {
 public:
  static constexpr int kWatchIntervalMs = 1000;
  // How long the icon's balloon stays, and counts as seen once it has stayed.
  static constexpr int kBalloonMs = 10'000;

  TrayHostQt();
  ~TrayHostQt() override;
  TrayHostQt(const TrayHostQt&) = delete;
  TrayHostQt& operator=(const TrayHostQt&) = delete;

  // What happened over the icon.
  std::function<void(TrayEvent)> on_event;
  // A notification area appeared after Add found none.
  std::function<void()> on_tray_created;
  // Whether a notification area exists; QSystemTrayIcon's answer unless a test says otherwise.
  std::function<bool()> tray_available;

  // An item chosen in the menu the desktop draws: its position in TrayMenuItems().
  std::function<void(std::size_t)> on_menu_item;
  // The menu the desktop draws closed, an item chosen or not.
  std::function<void()> on_menu_closed;
  // Whether the icon goes to a StatusNotifierItem host, which draws the icon's menu; asked once,
  // when the icon is first added, as Qt decides once which kind of tray it talks to. The
  // session bus's answer unless a test says otherwise.
  std::function<bool()> desktop_draws_menu;

  // How the last notification Notify answered kShowing for ended: seen, or not.
  std::function<void(bool seen)> on_notification_ended;
  // Hands a notification to the desktop's notification service: false when the session has
  // none; else `answered` is called later with whether the service took it. The session bus's
  // org.freedesktop.Notifications unless a test says otherwise.
  using ServiceAnswer = std::function<void(bool taken)>;
  std::function<bool(const QString& title, const QString& text, ServiceAnswer answered)>
      send_to_service;
  // How long a balloon stays (a test makes it short).
  int balloon_ms = kBalloonMs;

  bool Add(const TrayIcon& icon) override;
  bool Modify(const TrayIcon& icon) override;
  void Delete(const TrayIcon& icon) override;
  // The desktop's notification service (org.freedesktop.Notifications) where the session has
  // one, else the icon's own balloon; nothing while no icon is shown. kShowing once the call
  // to the service is sent or the balloon shown: on_notification_ended follows.
  NotifyResult Notify(const std::string& title, const std::string& text) override;

  // The icon while it is shown, else nullptr.
  QSystemTrayIcon* Icon() const { return icon_.get(); }
  // The menu the icon publishes, or nullptr where the form's pop-up menu is used.
  QMenu* PublishedMenu() const { return icon_ ? icon_->contextMenu() : nullptr; }
  bool Watching() const { return watch_.isActive(); }
  // A balloon of ours is on screen, waiting for its time.
  bool BalloonShown() const { return balloon_.isActive(); }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason) const;
  void Watch();
  void BuildMenu();
  void ShowBalloon(const QString& title, const QString& text);
  // The service's answer on the notification waiting for it.
  void ServiceAnswered(unsigned serial, bool taken, const QString& title, const QString& text);
  // The notification on screen or with the service is done with.
  void Ended(bool seen);

  QMenu menu_;  // before the icon that may hold it
  std::unique_ptr<QSystemTrayIcon> icon_;
  int draws_menu_ = -1;  // not asked yet
  QString tip_;
  decltype(TrayIcon::szTip) tip_field_{};  // the record's field that tip_ was made from
  QTimer watch_;
  QTimer balloon_;  // running while our balloon is on screen
  bool waiting_for_service_ = false;
  unsigned serial_ = 0;  // the notification last handed over: an older one's answer is stale
  // Outlives no answer from the service: its answers come to this, gone with the host.
  QObject answers_;
};

}  // namespace ombrisk
