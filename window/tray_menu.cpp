/*
 * Keeps one constant table that both supplies the menu's items and dispatches a choice by
 * position.
 */
#include "window/tray_menu.h"

#include <array>

#include "window/frm_interfaces.h"
#include "window/layout.h"

namespace ombrisk {
namespace {

constexpr std::array<TrayMenuItem, 3> kItems{{
    {layout::kMenuRestore, &frmInterfaces::mPopRestore_Click},
    {layout::kMenuPlan, &frmInterfaces::mPopPlan_Click},
    {layout::kMenuExit, &frmInterfaces::mPopExit_Click},
}};

}  // namespace

// The table has static storage, so the span stays valid.
std::span<const TrayMenuItem> TrayMenuItems() { return kItems; }

void RunTrayMenuItem(frmInterfaces& form, std::size_t index) {
  // A -1 passed as the unsigned index becomes huge and runs nothing.
  if (index < kItems.size()) (form.*kItems[index].handler)();
}

}  // namespace ombrisk
