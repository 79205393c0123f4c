// The plan's dialog on Qt: the plan's fields, the current period's figures, its chart, its days
// and the last twelve periods, from the core's model. Not modal: the meter, the tray and the
// window go on while it is open, and it reads the model again every second for its figures,
// chart and tables.
// Its widgets stand where the core's layout table (window/plan_dialog_layout.h) puts them,
// dialog units scaled by the screen's dpi; made larger, the dialog gives the room to its tables.
#pragma once

#include <string_view>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "window/plan_dialog.h"

class QFormLayout;
class QLineEdit;

namespace ombrisk {

// The dialog over the model's view. Its widgets are named as in the layout table for whoever
// looks for them: "startDay", "fee", "includedMb", "budget" and their labels, "period",
// "figures" (the figures' form), "ledgerNotice", "chart" (a PeriodChartWidget), "daysTitle",
// "days", "periodsTitle", "periods", "openFolder", "ok", "cancel".
class PlanDialogQt : public QDialog {
 public:
  static constexpr int kRefreshIntervalMs = 1000;

  explicit PlanDialogQt(PlanDialogModel& model, QWidget* parent = nullptr);

  // The fields as the user has them now.
  PlanFields Fields() const;

  // OK: the model takes the fields and the dialog closes, or the user is told why not and
  // goes on editing.
  void accept() override;

  // Reads the model's view again and shows its period, figures, notice and tables. The fields
  // stay as the user has them: they may be half edited.
  void Refresh();
  // The model is going away (the program ends): the dialog calls it no more.
  void Detach();
  // Runs Refresh while the dialog is shown.
  const QTimer& RefreshTimer() const { return refresh_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowFigures(const PlanDialogView& view);
  // Every widget where the layout table puts it for the figures and the notice shown now, in
  // the dialog's size now.
  void Place();
  // The widget of the layout control of that name, or nullptr.
  QWidget* Widget(std::string_view name) const;
  QLineEdit* FirstField() const;

  PlanDialogModel* model_;
  std::vector<QWidget*> widgets_;  // one a control of the layout table, in its order
  QWidget* figures_box_ = nullptr;
  QFormLayout* figures_ = nullptr;
  bool notice_shown_ = false;
  QTimer refresh_;
};

}  // namespace ombrisk
