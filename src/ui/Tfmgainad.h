// "Adjust stage gains": the user fixes the gain of single stages.  One tab per stage whose
// gain can be chosen (a stage whose circuit forces its gain has none unless it was fixed
// before); "Accept" fixes the typed gain, "Reset" gives the stage back to the
// distribution, OK recomputes the filter for the fixed gains.
#pragma once

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace tavrin::ui {

class TfmMain;

class Tfmgainad : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Adjust stage gains";
  static constexpr const char* kHelpPage = "gain.html";

  explicit Tfmgainad(TfmMain& main, QWidget* parent = nullptr);

  // The stage of every tab, in tab order.
  const std::vector<int>& TabStages() const { return stages_; }
  // The stage of the selected tab; 0 when no stage can be adjusted.
  int CurrentStage() const;

  // Handlers.
  void TabClick(int index);
  void EntryEdited();
  void AcceptClick();
  void ResetClick();
  void OkClick();
  void HelpClick();

 private:
  void ShowStage();
  void ShowNote();

  TfmMain& main_;
  std::vector<int> stages_;
  QTabBar* tabs_ = nullptr;
  QLineEdit* entry_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* accept_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace tavrin::ui
