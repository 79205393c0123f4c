// The tray icon's menu, said once: its items in order, each with its caption and the form's
// handler that choosing it runs. The pop-up menus of both front ends and the menu the icon
// publishes to a StatusNotifierItem host are all built from this table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace ombrisk {

class frmInterfaces;

struct TrayMenuItem {
  std::string_view caption;  // with its access key: "&Restore"
  void (frmInterfaces::*handler)();
};

// "&Restore", "&Plan...", "&Exit".
std::span<const TrayMenuItem> TrayMenuItems();

// Runs the handler of the item at `index`; an index outside the menu runs nothing.
void RunTrayMenuItem(frmInterfaces& form, std::size_t index);

}  // namespace ombrisk
