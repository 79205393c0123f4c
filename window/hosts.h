// What the form asks of the window toolkit, in words that name no toolkit: the front ends
// (Qt on Linux, Win32 on Windows) implement these so that the form's logic runs and is
// tested without a display.
#pragma once

#include <cstdint>
#include <string>

namespace ombrisk {

struct TrayIcon;
class PlanDialogModel;

enum class WindowState : int { kNormal = 0, kMinimized = 1 };

// What became of a notification handed to the tray.
enum class NotifyResult {
  kNotShown,  // nothing could show it: no icon, no notification service
  // Seen as far as the program can know: a notification service took it, which keeps each
  // notification apart and shows it for its time.
  kSeen,
  // On screen as the icon's balloon, which a later one would replace: it counts as seen once
  // the host says it stayed its time or was clicked.
  kShowing,
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void Show() = 0;  // not modal
  virtual void Hide() = 0;
  virtual void SetWindowState(WindowState state) = 0;
  virtual void SetForeground() = 0;
  // Opens the pop-up menu "&SysTray" at the pointer and returns once it has closed, after the
  // chosen item's handler (mPopRestore_Click / mPopPlan_Click / mPopExit_Click on the form)
  // has run.
  virtual void PopupMenu() = 0;
  // Shows the plan's dialog and returns at once: the program goes on while it is open, and the
  // dialog calls the model until it closes or Quit closes it. Called again while it is open,
  // brings the open one to the front.
  virtual void ShowPlanDialog(PlanDialogModel& model) = 0;
  // Opens a folder of the user's in the desktop's file manager. No shell sees the path.
  virtual void OpenFolder(const std::string& path) = 0;
  // The form has run its shutdown sequence: destroy the window and end the program.
  virtual void Quit() = 0;
  // Opens the maker's web site. No shell: the front end hands the link to the desktop.
  virtual void OpenWebSite(const std::string& url) = 0;
  // The platform's handles for the tray record (0 where the platform has none).
  virtual std::uintptr_t WindowHandle() const { return 0; }
  virtual std::uintptr_t IconHandle() const { return 0; }
};

class TrayHost {
 public:
  virtual ~TrayHost() = default;
  // Returns whether the icon could be shown (a notification area exists and took it).
  virtual bool Add(const TrayIcon& icon) = 0;
  // Returns whether the icon took it (it exists in the notification area).
  virtual bool Modify(const TrayIcon& icon) = 0;
  virtual void Delete(const TrayIcon& icon) = 0;
  // A notification from the icon: the desktop's notification service or the icon's balloon.
  // Nothing is shown while no icon is. A host that answers kShowing tells the form later how
  // the notification ended (frmInterfaces::NotificationEnded), and is given no other one
  // until then.
  virtual NotifyResult Notify(const std::string& title, const std::string& text) = 0;
};

// What happened over the tray icon, as the front end decodes it.
enum class TrayEvent { kPointerMoved, kLeftClick, kLeftDoubleClick, kRightClick };

}  // namespace ombrisk
