#include "ui/ValueDialogScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <string>
#include <vector>

#include "circuits/BuiltFilter.h"
#include "circuits/Catalogue.h"
#include "stages/Workflow.h"
#include "ui/TfmAdjCap.h"
#include "ui/TfmAdjRes.h"
#include "ui/TfmInvent.h"
#include "ui/TfmMain.h"
#include "ui/TfmParEnt.h"

namespace tavrin::ui {

namespace {

bool Save(QWidget& widget, const QString& file) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return widget.grab().save(file, "PNG");
}

void Click(QWidget& window, const char* name) {
  if (auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name))) button->click();
}

// An elliptic bandpass of order 8 (1 kHz wide around 5 kHz, 40 dB beyond 2 kHz): two lowpass
// notch stages built as Mikhael-Bhattacharyya circuits and two highpass notch stages as
// twin-T circuits, components calculated.
bool BuildBandpass(TfmMain& main) {
  main.StartDesign(core::FilterKind::Bandpass);
  TfmParEnt& entry = *main.RequirementsWindow();
  const std::vector<std::pair<const char*, const char*>> fields = {
      {"NumEdit1", "0.5"}, {"NumEdit2", "40"}, {"NumEdit3", "1"}, {"NumEdit4", "2"}, {"NumEdit5", "5"}};
  for (const auto& [name, text] : fields)
    entry.findChild<QWidget*>(QString::fromLatin1(name))->setProperty("text", QString::fromLatin1(text));
  entry.CalcBtnClick();
  core::DesignState& s = main.State();
  s.pairingAutomatic = s.cascadingAutomatic = true;
  stages::NextFromIdealGraphs(s, static_cast<int>(core::Approximation::Elliptic));
  circuits::FilterBuildOptions options;
  for (int st = 1; st <= s.stageCount; ++st)
    options.circuits.push_back(
        (s.stages[static_cast<std::size_t>(st)].type & 0x7F) == core::ptSHPN ? "SHPN04" : "SLPN08");
  if (circuits::BuildFilter(s, options)) return false;
  s.designStep = 7;
  main.UpdateCommandStates();
  return true;
}

}  // namespace

QStringList ValueDialogScenes() {
  return {QStringLiteral("adjust-capacitor"), QStringLiteral("adjust-resistor"), QStringLiteral("inventory")};
}

bool SaveValueDialogScene(TfmMain& main, const QString& scene, const QString& file) {
  if (scene == QLatin1String("inventory")) {
    // The 5 % series with a few values out of stock; the copy is never put in force.
    TfmInvent window(main, circuits::InventoryBlock::E24, &main);
    window.show();
    window.ToggleCell(0, 3);
    window.ToggleCell(1, 5);
    window.ToggleCell(3, 0);
    window.ToggleCell(4, 8);
    window.ToggleCell(2, 1);
    window.ToggleCell(5, 7);
    if (auto* grid = window.findChild<QTableWidget*>(QStringLiteral("Grid"))) grid->setCurrentCell(1, 4);
    return Save(window, file);
  }
  if (scene != QLatin1String("adjust-capacitor") && scene != QLatin1String("adjust-resistor")) return false;
  if (!BuildBandpass(main)) return false;
  if (scene == QLatin1String("adjust-capacitor")) {
    // The twin-T's C3 is twice its C1, seldom an E12 value: "Stnd" offers the nearest one.
    int twinT = 1;
    for (int st = main.State().stageCount; st >= 1; --st)
      if ((main.State().stages[static_cast<std::size_t>(st)].type & 0x7F) == core::ptSHPN) twinT = st;
    TfmAdjCap dialog(main, twinT, 3, &main);
    dialog.show();
    Click(dialog, "StndBtn");
    return Save(dialog, file);
  }
  // With the resistor inventory on, a value in stock carries its bullet.  The user's own
  // setting comes back afterwards: a picture must not change what the settings file keeps.
  const bool inventoryWasOn = main.State().useResInventory;
  main.State().useResInventory = true;
  bool saved = false;
  {
    TfmAdjRes dialog(main, 1, 3, &main);
    dialog.show();
    Click(dialog, "ResUpBtn");
    saved = Save(dialog, file);
  }
  main.State().useResInventory = inventoryWasOn;
  return saved;
}

}  // namespace tavrin::ui
