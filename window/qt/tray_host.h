// The tray host on Qt: a QSystemTrayIcon (StatusNotifierItem or XEmbed, as the desktop offers)
// with the program's icon, added, modified and deleted from the form's TrayIcon record. Its
// clicks go to the form decoded: a left click, a double click, a right click. When no
// notification area exists, Add says so, and the host watches cheaply (one check a second, and
// only while the icon is missing) for one to appear, then tells the form.
#pragma once

#include <functional>
#include <memory>

#include <QSystemTrayIcon>
#include <QTimer>

#include "window/hosts.h"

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

  bool Add(const TrayIcon& icon) override;
  bool Modify(const TrayIcon& icon) override;
  void Delete(const TrayIcon& icon) override;

  // The icon while it is shown, else nullptr.
  QSystemTrayIcon* Icon() const { return icon_.get(); }
  bool Watching() const { return watch_.isActive(); }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason) const;
  void Watch();

  std::unique_ptr<QSystemTrayIcon> icon_;
  QString tip_;
  QTimer watch_;
};

}  // namespace ombrisk
