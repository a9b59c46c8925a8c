// "Adjust resistor value": gives one resistor of a stage a value of the user's own, typed
// or stepped through the standard series of the resistor tolerance.  The stage is then
// analysed with that value in place of the computed one.  The calculation window opens it
// on a click on a resistor.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tavrin::ui {

class TfmMain;

class TfmAdjRes : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Adjust resistor value";

  TfmAdjRes(TfmMain& main, int stage, int resistor, QWidget* parent = nullptr);

  // A click on resistor j of the stage's schematic: the window, modal.  True when the
  // resistor's assignment changed and the stage must be redrawn (Changed()).
  static bool Run(TfmMain& main, int stage, int resistor, QWidget* parent);

  // The spin: the next (+1) or previous (-1) value of the tolerance's series, the decade
  // carried; a text that is no value steps from the resistor's own value.
  void Step(int direction);
  // OK: no value ("xx.xx" or nothing) beeps and takes the assignment back; a text that is
  // no number beeps and stays; a value too low is refused with the engine's message;
  // otherwise the value is assigned and the window closes.  The entry as the window
  // opened changes nothing: it shows the value rounded, and taking that rounded value
  // would assign a resistor the user never touched.
  void OKBtnClick();
  void CancelBtnClick();

  // OK changed the resistor's assignment: the stage must be redrawn.
  bool Changed() const { return changed_; }

  // The entry as the window writes a value: unit letter, " ohm", and the inventory bullet
  // in front when the resistor inventory is enabled and the value is in stock.
  QString EntryText(double ohms) const;

 protected:
  // The arrow keys step the value like the spin buttons.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The value the spin steps from: the entry's, or the resistor's when the entry has none.
  double SpinValue() const;

  TfmMain& main_;
  int stage_;
  int resistor_;
  QLineEdit* ResEdit = nullptr;
  QLabel* stock_ = nullptr;
  QString openingText_;
  bool changed_ = false;
};

}  // namespace tavrin::ui
