// The window host and the message box on Qt: show, hide, minimise and raise the window, the
// modal pop-up menu "&SysTray" at the pointer, the plan's dialog (not modal, one at a time), the
// end of the program, the maker's site handed to the desktop (no shell, no command line), and a
// QMessageBox with one OK button.
#pragma once

#include <functional>
#include <string>

#include <QPointer>

#include "base/message_box.h"
#include "ui/qt/plan_dialog.h"
#include "window/hosts.h"

namespace ombrisk {

class FormWindow;
class frmInterfaces;

class WindowHostQt final : public WindowHost {
 public:
  // `quit` ends the program once the form has unloaded; the program's own leaves the event
  // loop with status 0.
  WindowHostQt(FormWindow& window, std::function<void()> quit);
  ~WindowHostQt() override;
  WindowHostQt(const WindowHostQt&) = delete;
  WindowHostQt& operator=(const WindowHostQt&) = delete;
  // The form whose menu handlers the pop-up menu runs.
  void SetForm(frmInterfaces& form) { form_ = &form; }

  void Show() override;
  void Hide() override;
  void SetWindowState(WindowState state) override;
  void SetForeground() override;
  void PopupMenu() override;
  void Quit() override;
  void OpenWebSite(const std::string& url) override;
  // Opens the plan's dialog and returns at once; one already open is refreshed and raised.
  void ShowPlanDialog(PlanDialogModel& model) override;
  void OpenFolder(const std::string& path) override;

  // The plan's dialog while it is open, else nullptr.
  PlanDialogQt* PlanDialog() const { return plan_dialog_; }
  // Closes the plan's dialog, if open, and lets go of its model: the model goes with the form.
  void ClosePlanDialog();

 private:
  FormWindow& window_;
  frmInterfaces* form_ = nullptr;
  std::function<void()> quit_;
  // The state a hidden window is given when it is next shown.
  WindowState state_when_shown_ = WindowState::kNormal;
  QPointer<PlanDialogQt> plan_dialog_;
};

class MessageBoxQt final : public MessageBox {
 public:
  void Show(const std::string& text, const std::string& caption) override;
};

}  // namespace ombrisk
