// "Adjust Capacitor": one capacitor of a stage set to a value of the user's choosing within
// 12 percent of its exact value, the resistors re-solved by the engine so the stage keeps
// its wp and Qp.  The calculation window opens it on a click on a capacitor.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace tavrin::ui {

class TfmMain;

class TfmAdjCap : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Adjust Capacitor";

  TfmAdjCap(TfmMain& main, int stage, int capacitor, QWidget* parent = nullptr);

  // A click on capacitor j of the stage's schematic: a circuit that cannot take the
  // capacitor alone says so and no window opens; otherwise the window, modal.  An
  // adjustment that ran is kept in the stage's capacitor memory.  True when the stage
  // changed and must be redrawn.
  static bool Run(TfmMain& main, int stage, int capacitor, QWidget* parent);

  // "Stnd": the nearest E12 value into the entry, when it lies in the range.
  void StndBtnClick();
  // OK: a refused entry keeps the window open with the engine's message; otherwise the
  // adjustment runs and the window closes, accepted when the new value was kept.
  void OKBtnClick();
  void CancelBtnClick();

  // OK ran the adjustment, kept or undone: the stage's values may have changed.
  bool Ran() const { return ran_; }

 private:
  TfmMain& main_;
  int stage_;
  int capacitor_;
  bool ran_ = false;
  QLineEdit* CapEdit = nullptr;
};

}  // namespace tavrin::ui
