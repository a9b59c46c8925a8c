// The screenshot scenes of the calculation window: a four-stage elliptic bandpass carried
// through the windows to its components, on the steps a user spends most time in.
#pragma once

#include <QString>
#include <QStringList>

namespace tavrin::ui {

class TfmMain;

QStringList CalculationScenes();
// A four-stage elliptic bandpass (0.5 dB over 1 kHz, 40 dB outside 2 kHz, at 5 kHz), paired and cascaded automatically,
// every stage given its best-rated circuit by Select, and the calculation window opened.
void OpenCalculationScene(TfmMain& main);
bool SaveCalculationScene(TfmMain& main, const QString& scene, const QString& fileName, bool& handled);

}  // namespace tavrin::ui
