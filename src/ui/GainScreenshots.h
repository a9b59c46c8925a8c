// The screenshot scenes of the gain windows: an elliptic bandpass of four stages (two
// lowpass notches, two highpass notches, the first one's circuit forcing its gain) built
// for an overall gain of 10, its "Filter Gain" summary, and "Adjust stage gains" over it
// with a gain being typed.
#pragma once

#include <QString>
#include <QStringList>

namespace tavrin::ui {

class TfmMain;

// "gain" and "gain-adjust".
QStringList GainScenes();
// Sets the scene up in the main window and writes its PNG; false for another scene or a
// file that cannot be written.
bool SaveGainScene(TfmMain& main, const QString& scene, const QString& fileName);

}  // namespace tavrin::ui
