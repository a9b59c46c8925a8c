/*
 * Drives the real windows, as a user would, into two calculation-window scenes and saves a PNG
 * grab of the main window. OpenCalculationScene turns on the two automatic actions, types the
 * requirements, calculates, picks the elliptic approximation, gives each stage its best-rated
 * candidate and moves on to the calculation window. SaveCalculationScene then chooses the stage
 * and step shown. Buttons, actions and edits are found by object name, so a renamed one is skipped
 * without error.
 */
#include "ui/CalcScreenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>

#include "circuits/Ratings.h"
#include "ui/CalcCanvas.h"
#include "ui/TfmCalc.h"
#include "ui/TfmCirSel.h"
#include "ui/TfmGraph.h"
#include "ui/TfmMain.h"
#include "ui/TfmParEnt.h"

namespace tavrin::ui {

namespace {

// Five passes of the event loop let the repaints and layouts queued by the preceding clicks run
// before the next step or grab.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void Click(QWidget& window, const char* name) {
  if (auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name))) button->click();
}

bool Save(QWidget& widget, const QString& fileName) {
  Settle();
  return widget.grab().save(fileName, "PNG");
}

}  // namespace

QStringList CalculationScenes() {
  return {QStringLiteral("calculation"), QStringLiteral("calculation-exactc")};
}

void OpenCalculationScene(TfmMain& main) {
  for (const char* name : {"Automatic1", "Automatic2"})
    if (auto* action = main.findChild<QAction*>(QString::fromLatin1(name))) action->trigger();
  main.StartDesign(core::FilterKind::Bandpass);
  // 0.5 dB over 1 kHz, 40 dB outside 2 kHz, centred on 5 kHz: four notch stages.
  const std::pair<const char*, const char*> entries[] = {
      {"NumEdit1", "0.5"}, {"NumEdit2", "40"}, {"NumEdit3", "1"}, {"NumEdit4", "2"}, {"NumEdit5", "5"}};
  for (const auto& [name, text] : entries)
    if (auto* edit = main.RequirementsWindow()->findChild<QWidget*>(QString::fromLatin1(name)))
      edit->setProperty("text", QString::fromLatin1(text));
  main.RequirementsWindow()->CalcBtnClick();
  main.RequirementsWindow()->BitBtn1Click();
  TfmGraph& graphs = *main.GraphsWindow();
  graphs.ApproximationClick(static_cast<int>(core::Approximation::Elliptic));
  Click(graphs, "NextBtn");
  TfmCirSel& selection = *main.CircuitSelectionWindow();
  for (int s = 1; s <= main.State().stageCount; ++s) {
    selection.ShowStage(s);
    // A BestCandidate result below 1 is shown as candidate 1.
    selection.ShowCandidate(std::max(1, circuits::BestCandidate(main.State(), s)));
    Click(selection, "SelectBtn");
  }
  Click(selection, "NextBtn");
  Settle();
}

bool SaveCalculationScene(TfmMain& main, const QString& scene, const QString& fileName, bool& handled) {
  // handled tells the caller the scene belongs here; false with handled set means the PNG could
  // not be written.
  handled = CalculationScenes().contains(scene);
  if (!handled) return false;
  OpenCalculationScene(main);
  TfmCalc& calc = *main.CalculationWindow();
  if (scene == QLatin1String("calculation")) {
    // Stage 2 one E12 step up, on the step that did it.
    calc.ShowStage(2);
    const auto& steps = calc.Steps();
    // Every step equal to AdjustValues is shown in turn, so the last one stays on screen; ShowStep
    // is given the index plus one.
    for (std::size_t i = 0; i < steps.size(); ++i)
      if (steps[i] == circuits::CalcStep::AdjustValues) calc.ShowStep(static_cast<int>(i) + 1);
    Click(calc, "ValueUpBtn");
    return Save(main, fileName);
  }
  // Every capacitor standard; the parameter box tells what that does to the stage.
  const auto& steps = calc.Steps();
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i] == circuits::CalcStep::ExactCValues) calc.ShowStep(static_cast<int>(i) + 1);
  Click(calc, "AllCapsStandardChk");
  calc.ShowStage(3);
  // Emitting the signal runs whatever is connected to it, as a click on the box would, without a
  // mouse event.
  emit calc.Canvas()->parameterBoxClicked();
  return Save(main, fileName);
}

}  // namespace tavrin::ui
