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
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "window/hosts.h"
#include "window/tray_icon.h"

namespace ombrisk {

class TrayHostQt final : public TrayHost {
 public:
  static constexpr int kWatchIntervalMs = 1000;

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

  bool Add(const TrayIcon& icon) override;
  bool Modify(const TrayIcon& icon) override;
  void Delete(const TrayIcon& icon) override;
  // The desktop's notification service (org.freedesktop.Notifications) where the session has
  // one, else the icon's own balloon; nothing while no icon is shown. True once the call to
  // the service is sent or the balloon shown.
  bool Notify(const std::string& title, const std::string& text) override;

  // The icon while it is shown, else nullptr.
  QSystemTrayIcon* Icon() const { return icon_.get(); }
  // The menu the icon publishes, or nullptr where the form's pop-up menu is used.
  QMenu* PublishedMenu() const { return icon_ ? icon_->contextMenu() : nullptr; }
  bool Watching() const { return watch_.isActive(); }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason) const;
  void Watch();
  void BuildMenu();

  QMenu menu_;  // before the icon that may hold it
  std::unique_ptr<QSystemTrayIcon> icon_;
  int draws_menu_ = -1;  // not asked yet
  QString tip_;
  decltype(TrayIcon::szTip) tip_field_{};  // the record's field that tip_ was made from
  QTimer watch_;
};

}  // namespace ombrisk
