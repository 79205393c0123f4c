#include "ui/qt/window_host.h"

#include <utility>

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include "base/app_title.h"
#include "ui/qt/form_window.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/qt_text.h"
#include "window/frm_interfaces.h"
#include "window/layout.h"
#include "window/tray_menu.h"

namespace ombrisk {

WindowHostQt::WindowHostQt(FormWindow& window, std::function<void()> quit)
    : window_(window), quit_(std::move(quit)) {}

// A dialog still open here was never closed by the program's end (a front end torn down without
// an unload): it goes now, calling nothing.
WindowHostQt::~WindowHostQt() { delete plan_dialog_.data(); }

namespace {

void ApplyState(QWidget& window, WindowState state) {
  Qt::WindowStates states = window.windowState();
  if (state == WindowState::kMinimized) {
    states |= Qt::WindowMinimized;
  } else {
    states &= ~Qt::WindowMinimized;
  }
  window.setWindowState(states);
}

}  // namespace

// Qt's X11 window maps itself when it leaves the minimised state, shown or not: a hidden window
// told to be normal again would come up as an empty frame with a taskbar entry, behind the back
// of a program that thinks it hidden (the pop-up menu sets the state before it opens). So a
// hidden window's state is only remembered, for the next show, and a window is never hidden
// while Qt holds it minimised.
void WindowHostQt::Show() {
  window_.ShowWindow();
  if (state_when_shown_ == WindowState::kMinimized) ApplyState(window_, WindowState::kMinimized);
  state_when_shown_ = WindowState::kNormal;
}

void WindowHostQt::Hide() {
  // Still mapped, the window returns to normal without anything new on the screen: the hide
  // that follows is what the user sees.
  if (window_.isVisible() && window_.isMinimized()) ApplyState(window_, WindowState::kNormal);
  window_.hide();
}

void WindowHostQt::SetWindowState(WindowState state) {
  if (window_.isVisible()) {
    ApplyState(window_, state);
  } else {
    state_when_shown_ = state;
  }
}

void WindowHostQt::SetForeground() {
  window_.raise();
  window_.activateWindow();
}

void WindowHostQt::PopupMenu() {
  QMenu menu(ToQString(layout::kMenuCaption));
  for (const TrayMenuItem& item : TrayMenuItems()) menu.addAction(ToQString(item.caption));
  // exec returns once the menu has closed; the chosen item's handler runs before this call
  // returns, as the form expects.
  QAction* chosen = menu.exec(QCursor::pos());
  if (form_ == nullptr || chosen == nullptr) return;
  const auto index = static_cast<std::size_t>(menu.actions().indexOf(chosen));
  Forward([this, index] { RunTrayMenuItem(*form_, index); });
}

void WindowHostQt::Quit() {
  ClosePlanDialog();
  window_.CloseForQuit();
  if (quit_) quit_();
}

void WindowHostQt::OpenWebSite(const std::string& url) {
  // The desktop's handler for the link opens it; no shell sees the text.
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void WindowHostQt::ShowPlanDialog(PlanDialogModel& model) {
  if (plan_dialog_ != nullptr) {
    // "&Plan..." again: the open dialog comes to the front with today's figures; the user's
    // fields stay as they are.
    plan_dialog_->Refresh();
  } else {
    // The dialog is the toolkit's to delete once closed (WA_DeleteOnClose); the pointer here
    // lets go of it as it closes, so that a second one can open while the first is not yet gone.
    auto* dialog = new PlanDialogQt(model);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog] {
      if (plan_dialog_ == dialog) plan_dialog_ = nullptr;
    });
    plan_dialog_ = dialog;
  }
  plan_dialog_->show();
  plan_dialog_->raise();
  plan_dialog_->activateWindow();
}

void WindowHostQt::ClosePlanDialog() {
  if (plan_dialog_ == nullptr) return;
  PlanDialogQt* dialog = plan_dialog_;
  plan_dialog_ = nullptr;
  dialog->Detach();
  dialog->hide();
  // Later: this may run inside one of the dialog's own calls (its message box is open).
  dialog->deleteLater();
}

void WindowHostQt::OpenFolder(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void MessageBoxQt::Show(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::NoIcon,
                  caption.empty() ? QString::fromUtf8(kAppTitle) : ToQString(caption),
                  ToQString(text), QMessageBox::Ok);
  box.setWindowIcon(ProgramIcon());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace ombrisk
