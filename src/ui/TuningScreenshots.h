// The screenshot scenes of the tuning page: a lowpass stage ("tune-slp") and a lowpass
// notch whose steps loop back ("tune-notch", SLPN05).
#pragma once

#include <QString>
#include <QStringList>

namespace tavrin::ui {

class TfmMain;

QStringList TuningScenes();
// Designs the scene's filter in the main window's state, shows the stage on a tuning page
// of 800 x 600 and writes its PNG; false for another scene or a design that fails.
bool SaveTuningScene(TfmMain& main, const QString& scene, const QString& fileName);

}  // namespace tavrin::ui
