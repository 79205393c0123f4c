// The program's one window on Linux: Qt widgets built from the layout table, each mirroring its
// control model on the form. Only what the user does goes back to the form (a pick in the
// chooser, typing, a click, a price edited, a drag over the window), so a change made by the
// form never comes back to it as an event.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <QFont>
#include <QWidget>

#include "window/control_binding.h"
#include "window/layout.h"

namespace ombrisk {

class frmInterfaces;

class FormWindow : public QWidget {
 public:
  FormWindow();

  // Mirrors the form's controls into the widgets and forwards the user's actions to it. The
  // form outlives the window's use of it.
  void Bind(frmInterfaces& form);

  // The widget of the layout control of that name ("Combo1", "Label1(1)"), or nullptr. The
  // controls are made when first needed: when the window is first shown, or asked for one. A
  // program that starts hidden in the tray makes none (a line edit alone loads the fonts, their
  // shaping and their configuration).
  QWidget* Control(std::string_view name);
  // Twips to this window's pixels.
  int ToPixelsX(int twips) const;
  int ToPixelsY(int twips) const;

  // Shows the window, centred on the screen the first time.
  void ShowWindow();
  // Gives the window a taskbar button while the form shows no tray icon (hidden or minimised,
  // the window is reached through one or the other), and takes it away while one is shown.
  void FollowTrayIcon();
  // The form has unloaded: close without asking it again.
  void CloseForQuit();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void EnsureBuilt();
  void Build();
  void BindWidgets(frmInterfaces& form);
  QWidget* Find(std::string_view name) const;

  frmInterfaces* form_ = nullptr;
  bool built_ = false;
  bool quitting_ = false;
  bool shown_before_ = false;
  bool skip_taskbar_ = true;
  std::map<std::string, QWidget*, std::less<>> controls_;
  ListMirror chooser_list_;
};

// The font of the window and of the program's dialogs: Arial 8, the dialog font of the layout.
QFont DialogFont();
// A font of the layout's as Qt draws it.
QFont ToQFont(const layout::Font& layout_font);

// Runs a call into the form from a Qt event. Qt cannot carry an exception through its event
// loop, so one that escapes a handler is reported on standard error here and the program goes on.
void Forward(const std::function<void()>& call);

// True while a call into the form runs. A message box or the pop-up menu runs a nested event
// loop inside such a call; the timer and the tray's events that arrive there are dropped, so no
// tick stacks a second box on the first and no handler runs inside another one.
bool InForwardedCall();

}  // namespace ombrisk
