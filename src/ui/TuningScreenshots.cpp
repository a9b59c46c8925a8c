#include "ui/TuningScreenshots.h"

#include <QApplication>
#include <QWidget>
#include <string>

#include "circuits/BuiltFilter.h"
#include "stages/Workflow.h"
#include "ui/TfmCalc.h"
#include "ui/TfmMain.h"
#include "ui/TfmParEnt.h"
#include "ui/TuningPage.h"

namespace tavrin::ui {

namespace {

// A lowpass of 40 dB from 1.5 kHz on (the entry window's other defaults), taken through
// automatic pairing and cascading to a built filter with the circuit named for each type.
bool BuildLowpass(TfmMain& main, core::Approximation approximation, const char* secondOrderCircuit) {
  main.StartDesign(core::FilterKind::Lowpass);
  TfmParEnt& entry = *main.RequirementsWindow();
  entry.findChild<QWidget*>(QStringLiteral("NumEdit2"))->setProperty("text", QStringLiteral("40"));
  entry.findChild<QWidget*>(QStringLiteral("NumEdit4"))->setProperty("text", QStringLiteral("1.5"));
  entry.CalcBtnClick();
  core::DesignState& s = main.State();
  s.pairingAutomatic = s.cascadingAutomatic = true;
  stages::NextFromIdealGraphs(s, static_cast<int>(approximation));
  circuits::FilterBuildOptions options;
  for (int k = 1; k <= s.stageCount; ++k) {
    const int type = s.stages[static_cast<std::size_t>(k)].type & 0x7F;
    options.circuits.push_back(type == core::ptFLP ? "FLP01" : secondOrderCircuit);
  }
  if (circuits::BuildFilter(s, options).has_value()) return false;
  s.designStep = 7;
  main.UpdateCommandStates();
  return true;
}

}  // namespace

QStringList TuningScenes() {
  return {QStringLiteral("tune-slp"), QStringLiteral("tune-notch")};
}

bool SaveTuningScene(TfmMain& main, const QString& scene, const QString& fileName) {
  const bool slp = scene == QLatin1String("tune-slp");
  if (!slp && scene != QLatin1String("tune-notch")) return false;
  // Chebyshev: a first-order stage and three Sallen-Key lowpass stages, the second with a
  // peak; elliptic: a first-order stage and two lowpass notches.
  if (!BuildLowpass(main, slp ? core::Approximation::Chebyshev : core::Approximation::Elliptic,
                    slp ? "SLP02" : "SLPN05"))
    return false;
  // The page as the user finds it: the calculation window's Tune tab, at the stage.
  main.ShowCalculation();
  TfmCalc& calc = *main.CalculationWindow();
  calc.ShowStage(2);
  calc.ShowSidePage(1);
  calc.Tuning()->ShowStage(2);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return main.grab().save(fileName, "PNG");
}

}  // namespace tavrin::ui
