// The plan's dialog on Qt: the plan's fields, the current period's figures, its days and the
// last twelve periods, from the core's model. Modal; returns when the user closes it.
#pragma once

#include "window/plan_dialog.h"

namespace ombrisk {

void RunPlanDialog(PlanDialogModel& model);

}  // namespace ombrisk
