/*
 * Builds one fixed elliptic bandpass design straight through the engine, without the requirement
 * windows, then opens the gain summary on it and saves its grab, or also opens the stage-gain
 * adjuster and saves both composed into one picture. BuildSceneDesign fills the entries, runs
 * Calculate, makes the elliptic slot current, sets the stage criteria, pairs and cascades, and
 * builds with four fixed circuits. Any failed step makes SaveGainScene return false with no file
 * written.
 */
#include "ui/GainScreenshots.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <algorithm>

#include "approx/Calculate.h"
#include "approx/SpecEntry.h"
#include "circuits/BuiltFilter.h"
#include "core/Settings.h"
#include "stages/Cascading.h"
#include "ui/TfmGain.h"
#include "ui/TfmMain.h"
#include "ui/Tfmgainad.h"

namespace tavrin::ui {

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The design of the scenes, taken through the engine as the calculation window finds it.
bool BuildSceneDesign(TfmMain& main) {
  main.StartDesign(core::FilterKind::Bandpass);
  core::DesignState& s = main.State();
  approx::CalculateRequest request;
  request.entries = approx::DefaultEntries(core::FilterKind::Bandpass, core::FrequencyUnit::Hz, false);
  request.entries.apb = "0.5";
  request.entries.asb = "40";
  request.entries.pass = "1";
  request.entries.stop = "2";
  request.entries.center = "5";
  request.entries.gain = "10";
  request.entries.gainUnit = approx::GainUnit::VoltsPerVolt;
  request.entries.passUnit = request.entries.stopUnit = request.entries.centerUnit = approx::EntryUnit::kHz;
  if (main.AppPaths()) request.besselTable = main.AppPaths()->programData / "BessRoot.dat";
  // Any status other than Completed, or an elliptic slot without a result, stops the scene before
  // anything is shown.
  if (approx::Calculate(s, request).status != approx::CalculateStatus::Completed) return false;
  const int elliptic = static_cast<int>(core::Approximation::Elliptic);
  if (!core::SlotHasResult(s, elliptic)) return false;
  core::SetCurrentSlot(s, elliptic);
  s.chosenSlot = static_cast<std::int16_t>(elliptic);
  s.firstStageCriteria = core::DecodeCriteria("11121314", "11121314");
  s.lastStageCriteria = core::DecodeCriteria("01010101", "01010101");
  stages::PairAndCascade(s);
  circuits::FilterBuildOptions options;
  options.circuits = {"SLPN04", "SLPN08", "SHPN07", "SHPN07"};
  if (circuits::BuildFilter(s, options)) return false;
  // With the windows bypassed, the design step is set directly and the main window's command
  // states are refreshed from it.
  s.designStep = 7;
  main.UpdateCommandStates();
  return true;
}

// The adjustment window drawn where it opens, over the summary's buttons, so the grid it
// changes stays in view.
QPixmap Over(const QPixmap& below, const QPixmap& above) {
  // For a 600x400 summary and a 300x200 window: x = 150 + 60 = 210, y = 356, and the picture
  // becomes 600 by max(400, 356 + 200 + 6) = 562, growing downward to hold the window. The max
  // keeps x at 60 or more when the window is wider.
  const QPoint at(std::max(0, below.width() - above.width()) / 2 + 60, below.height() - 44);
  QPixmap picture(std::max(below.width(), at.x() + above.width() + 6),
                  std::max(below.height(), at.y() + above.height() + 6));
  // The grey shows wherever the picture reaches past the summary grab.
  picture.fill(QColor(236, 236, 236));
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, below);
  // A translucent black rectangle 4 pixels down and right, drawn first, makes a shadow; the
  // 6-pixel margin leaves room for it.
  painter.fillRect(QRect(at + QPoint(4, 4), above.size()), QColor(0, 0, 0, 60));
  painter.drawPixmap(at, above);
  painter.setPen(QColor(90, 90, 90));
  painter.drawRect(QRect(at, above.size()).adjusted(0, 0, -1, -1));
  painter.end();
  return picture;
}

}  // namespace

QStringList GainScenes() {
  return {QStringLiteral("gain"), QStringLiteral("gain-adjust")};
}

bool SaveGainScene(TfmMain& main, const QString& scene, const QString& fileName) {
  if (!GainScenes().contains(scene)) return false;
  if (!BuildSceneDesign(main)) return false;
  TfmGain gain(main, 1, &main);
  gain.show();
  Settle();
  if (scene == QLatin1String("gain")) return gain.grab().save(fileName, "PNG");

  gain.AdjustGainsClick();
  Tfmgainad* adjust = gain.Adjuster();
  // Without an adjuster window there is nothing to grab, so no file is written.
  if (!adjust) return false;
  Settle();
  // The second tab (stage 3) with a gain being typed: Accept waits, OK is held back.
  if (auto* tabs = adjust->findChild<QTabBar*>(QStringLiteral("GainTabs")); tabs && tabs->count() > 1)
    tabs->setCurrentIndex(1);
  // setText does not emit textEdited, so EntryEdited is called by hand to make the window react as
  // to typing.
  if (auto* entry = adjust->findChild<QLineEdit*>(QStringLiteral("GainEdit"))) {
    entry->setText(QStringLiteral("2.5"));
    adjust->EntryEdited();
  }
  Settle();
  const bool saved = Over(gain.grab(), adjust->grab()).save(fileName, "PNG");
  // The adjuster is closed once grabbed; the summary, a local, goes when the function returns.
  adjust->close();
  return saved;
}

}  // namespace tavrin::ui
