// The plan's dialog on Qt: the plan's fields, the current period's figures, its days and the
// last twelve periods, from the core's model. Not modal: the meter, the tray and the window go
// on while it is open, and it reads the model again every second for its figures and tables.
#pragma once

#include <QDialog>
#include <QTimer>

#include "window/plan_dialog.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace ombrisk {

// The dialog over the model's view. Its widgets are named for whoever looks for them:
// "startDay", "fee", "includedMb", "budget", "period", "figures" (the figures' form),
// "ledgerNotice", "days", "periods", "openFolder", "ok", "cancel".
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

 private:
  void ShowFigures(const PlanDialogView& view);

  PlanDialogModel* model_;
  QLineEdit* start_day_ = nullptr;
  QLineEdit* fee_ = nullptr;
  QLineEdit* included_mb_ = nullptr;
  QLineEdit* budget_ = nullptr;
  QLabel* period_ = nullptr;
  QWidget* figures_box_ = nullptr;
  QFormLayout* figures_ = nullptr;
  QLabel* notice_ = nullptr;
  QTableWidget* days_ = nullptr;
  QTableWidget* periods_ = nullptr;
  QTimer refresh_;
};

}  // namespace ombrisk
