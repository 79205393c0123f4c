// The plan's dialogs the Qt tier's tests find on the screen: the dialog is not modal, so a test
// looks among the top-level widgets for it.
#pragma once

#include <vector>

#include <QApplication>
#include <QWidget>

#include "ui/qt/plan_dialog.h"

namespace ombrisk::testing {

// The plan's dialogs shown now, in the order of the top-level widgets.
inline std::vector<PlanDialogQt*> ShownPlanDialogs() {
  std::vector<PlanDialogQt*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = dynamic_cast<PlanDialogQt*>(widget);
    if (dialog != nullptr && dialog->isVisible()) shown.push_back(dialog);
  }
  return shown;
}

}  // namespace ombrisk::testing
