// "Filter Gain": how the filter's overall gain came out and how it is shared among the
// stages.  The panel compares the specified overall gain with the one the circuits give;
// the grid lists per stage the optimal gain, the gain a circuit forces, the gain it gives
// and a bar of the signal level at its output.  Stage gains are fixed by hand in
// "Adjust stage gains" (Tfmgainad).  Every number comes from the engine.
#pragma once

#include <QDialog>
#include <QString>
#include <QTableWidget>

class QLabel;
class QPushButton;

namespace tavrin::ui {

class TfmMain;
class Tfmgainad;

// The stage grid: five columns at fixed shares of its width, four stage rows in view and a
// scroll bar beyond them, the last column a level bar.
class GainGrid : public QTableWidget {
  Q_OBJECT

 public:
  enum Column { StageColumn = 0, OptimalColumn, ConstraintColumn, ActualColumn, LevelColumn, ColumnCount };
  static constexpr int kVisibleRows = 4;
  static constexpr int kOptimalGrey = 128;

  explicit GainGrid(QWidget* parent = nullptr);

  // The white box and the blue bar inside it for a cell and a level in percent.
  static QRectF FrameRect(const QRectF& cell);
  static QRectF BarRect(const QRectF& cell, double levelPercent);

  // Column shares in percent of the grid's width.
  static int SharePercent(int column);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SpreadColumns();
};

class TfmGain : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Filter Gain";
  static constexpr const char* kHelpPage = "gain.html";

  // Recomputes the filter (capacitors from their memory) and every stage's gain as built;
  // currentStage is the stage the calculation window shows.
  TfmGain(TfmMain& main, int currentStage, QWidget* parent = nullptr);

  GainGrid* Grid() const { return grid_; }
  // A cell's text as shown (stage rows 1..N; the level column holds no text).
  QString CellText(int stage, int column) const;
  // The stage's level in percent, as the bar draws it.
  double LevelOf(int stage) const;
  // The open "Adjust stage gains" window, or null.
  Tfmgainad* Adjuster() const { return adjuster_; }

  // Handlers of the buttons.
  void AdjustGainsClick();
  void HelpClick();
  // The panel and the grid drawn again from the design.
  void Refresh();

 signals:
  // Stage gains were fixed and the filter recomputed: the calculation window redraws.
  void stagesRecomputed();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPanel();
  void FillGrid();
  void AdjusterFinished(int result);

  TfmMain& main_;
  QLabel* specifiedDb_ = nullptr;
  QLabel* specifiedVv_ = nullptr;
  QLabel* actualDb_ = nullptr;
  QLabel* actualVv_ = nullptr;
  GainGrid* grid_ = nullptr;
  QPushButton* adjust_ = nullptr;
  Tfmgainad* adjuster_ = nullptr;
};

}  // namespace tavrin::ui
