// The calculation window, "Calculate component values": where the filter becomes buildable.
// Each stage's schematic with its values, and the steps that vary, check and settle them:
// design variations, the gain plan, component data, op-amp remedies, values stepped or set
// by hand, standard capacitors and resistors, resistors of the user's own.  Every change is
// an engine operation on the design (circuits/CalculationWorkflow.h, Adjustment.h) followed
// by a redraw; the window keeps no values of its own.  A page of the main window, with the
// tuning instructions and the tolerance analyses on its side tabs.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "circuits/CalculationDisplay.h"
#include "circuits/CalculationWorkflow.h"
#include "circuits/Adjustment.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace tavrin::ui {

class CalcCanvas;
class TfmMain;
class TuningPage;

class TfmCalc : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Calculate component values";
  static constexpr const char* kComponentsTip = "Component characteristics come with the final response window";
  static constexpr const char* kCompensateTip = "Op-amp compensation comes with the final response window";
  static constexpr const char* kSensText =
      "Sensitivities, gain spread and temperature drift of the built filter will be shown here.";

  explicit TfmCalc(TfmMain& main, QWidget* parent = nullptr);

  // Shown by the workflow: computes the filter (from the capacitor memory when the design
  // changed or came from a file), selects stage 1 and the first step.
  void Open();
  // Redraws the stage and the step from the design, after a change made elsewhere (unit,
  // inventory, all-capacitors-standard from the menu, a recomputation).
  void Refresh();

  int CurrentStage() const { return stage_; }
  void ShowStage(int stage);
  // n counts the steps offered, from 1.
  void ShowStep(int n);
  int CurrentStepNumber() const { return step_; }
  circuits::CalcStep CurrentStep() const;
  const std::vector<circuits::CalcStep>& Steps() const { return steps_; }
  // "Step 3:" and the name of each step offered, as the list shows them.
  QString StepCaption() const;
  QStringList StepNames() const;

  CalcCanvas* Canvas() const { return canvas_; }
  TuningPage* Tuning() const { return tuning_; }
  circuits::ParameterDisplay ParameterMode() const { return parameterMode_; }
  circuits::ValueDisplay ValueMode() const { return valueMode_; }

  // The side pages: 0 Calc, 1 Tune, 2 Sens.
  void ShowSidePage(int page);
  // A picture of the page in view, for the clipboard.
  QPixmap CopyPicture();

  // What the clicks on the schematic do (the canvas's signals end here; tests call them).
  void CapacitorClicked(int j);
  void ResistorClicked(int j);
  void InfoMarkerClicked();

  // The main window is going: hiding no longer reports to it.
  void Detach() { detached_ = true; }

  // Buttons.
  void NextBtnClick();
  void BackBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* BuildCalcPage();
  QWidget* BuildStepPanel();
  QWidget* BuildActions();
  void RebuildStageTabs();
  void FillStepList();
  // The controls of the step's action group for the current stage.
  void UpdateStepControls();
  void Redraw();
  // After an engine operation: the design is changed, the stage redrawn.
  void Changed();
  void VariationToggled(bool c2Variable, bool on);
  void StepValuesClick(int direction);
  void ResetValuesClick();
  void AllCapsStandardToggled(bool on);
  void StandardRToggled(bool on);
  void StrategyChosen(int strategy);
  void GainInfoClick();
  circuits::AdjustChoice Choice() const;

  TfmMain& main_;
  int stage_ = 1;
  int step_ = 1;
  std::vector<circuits::CalcStep> steps_;
  circuits::ParameterDisplay parameterMode_ = circuits::ParameterDisplay::Design;
  circuits::ValueDisplay valueMode_ = circuits::ValueDisplay::InForce;
  bool updating_ = false;
  bool detached_ = false;

  QTabWidget* sideTabs_ = nullptr;
  QTabBar* stageTabs_ = nullptr;
  CalcCanvas* canvas_ = nullptr;
  TuningPage* tuning_ = nullptr;
  QListWidget* stepList_ = nullptr;
  QToolButton* stepBack_ = nullptr;
  QToolButton* stepForward_ = nullptr;
  QLabel* stepCaption_ = nullptr;
  QLabel* stepName_ = nullptr;
  QStackedWidget* actions_ = nullptr;
  QLabel* help_ = nullptr;
  QLabel* note_ = nullptr;

  QCheckBox* c2Variable_ = nullptr;
  QCheckBox* equalComponents_ = nullptr;
  QPushButton* gainInfo_ = nullptr;
  QRadioButton* allCapacitors_ = nullptr;
  QRadioButton* c2Only_ = nullptr;
  QRadioButton* rxRy_ = nullptr;
  QToolButton* valueUp_ = nullptr;
  QToolButton* valueDown_ = nullptr;
  QPushButton* reset_ = nullptr;
  QCheckBox* allCapsStandard_ = nullptr;
  QCheckBox* standardR_ = nullptr;
  QRadioButton* strategy1_ = nullptr;
  QRadioButton* strategy2_ = nullptr;
};

}  // namespace tavrin::ui
