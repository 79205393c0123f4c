#include "window/win32/plan_dialog.h"

namespace ombrisk::win32 {

void RunPlanDialog(HWND /*owner*/, PlanDialogModel& /*model*/) {}

}  // namespace ombrisk::win32
