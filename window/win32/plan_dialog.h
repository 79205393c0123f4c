// The plan's dialog on Windows: the plan's fields, the current period's figures, its days and
// the last twelve periods, from the core's model. Modal over `owner`; returns when the user
// closes it.
#pragma once

#include <windows.h>

#include "window/plan_dialog.h"

namespace ombrisk::win32 {

void RunPlanDialog(HWND owner, PlanDialogModel& model);

}  // namespace ombrisk::win32
