// The plan's dialog on Qt: the plan's fields, the current period's figures, its days and the
// last twelve periods, from the core's model. Modal; returns when the user closes it.
#pragma once

#include <QDialog>

#include "window/plan_dialog.h"

class QLineEdit;

namespace ombrisk {

// The dialog over one view of the model, taken when it is built. Its widgets are named for
// whoever looks for them: "startDay", "fee", "includedMb", "budget", "period", "figures" (the
// figures' form), "days", "periods", "openFolder", "ok", "cancel".
class PlanDialogQt : public QDialog {
 public:
  explicit PlanDialogQt(PlanDialogModel& model, QWidget* parent = nullptr);

  // The fields as the user has them now.
  PlanFields Fields() const;

  // OK: the model takes the fields and the dialog closes, or the user is told why not and
  // goes on editing.
  void accept() override;

 private:
  PlanDialogModel& model_;
  QLineEdit* start_day_ = nullptr;
  QLineEdit* fee_ = nullptr;
  QLineEdit* included_mb_ = nullptr;
  QLineEdit* budget_ = nullptr;
};

void RunPlanDialog(PlanDialogModel& model);

}  // namespace ombrisk
