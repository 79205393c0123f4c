#include "window/qt/plan_dialog_qt.h"

namespace ombrisk {

void RunPlanDialog(PlanDialogModel& /*model*/) {}

}  // namespace ombrisk
