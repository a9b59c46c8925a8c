// The screenshot scenes of the value windows: "adjust-capacitor" and "adjust-resistor" (the
// two dialogs over a built elliptic bandpass) and "inventory" (the 5 % resistor stock with
// some values taken out).
#pragma once

#include <QString>
#include <QStringList>

namespace tavrin::ui {

class TfmMain;

QStringList ValueDialogScenes();
// Sets the scene up over the (shown) main window and writes its PNG; false for a scene of
// another window or a file that cannot be written.
bool SaveValueDialogScene(TfmMain& main, const QString& scene, const QString& file);

}  // namespace tavrin::ui
