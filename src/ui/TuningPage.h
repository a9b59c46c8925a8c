// The "Tune" page of the calculation window: for the stage chosen on its own stage tabs,
// the tuning sequence and stage parameters, a sketch of the stage's gain and the trimming
// instructions filled in with the stage's theoretical gains, frequencies and phases.
#pragma once

#include <QRectF>
#include <QStringList>
#include <QWidget>

class QPainter;
class QScrollArea;
class QTabBar;

namespace tavrin::ui {

class TfmMain;
class TuningCanvas;

class TuningPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kHelpPage = "calculation-tune.html";

  explicit TuningPage(TfmMain& main, QWidget* parent = nullptr);

  // Shows stage s (1..stageCount) and selects its tab; other numbers are ignored.
  void ShowStage(int stage);
  int CurrentStage() const { return stage_; }
  // Rebuilds the tabs and the drawing from the design (after a change of the frequency
  // unit, a recomputation, another circuit).
  void Refresh();

  // Draws a stage's page into `rect` on any painter (the page itself, a printer).  Returns
  // the height the page needs and the control words its texts used that the markup does
  // not know (none, unless a text is mistyped).
  struct Drawing {
    double height = 0;
    QStringList unknownWords;
  };
  Drawing Render(QPainter& painter, const QRectF& rect, int stage, bool printing,
                 bool blackAndWhite = false) const;

 private:
  void RebuildTabs();
  void UpdateCanvas();

  TfmMain& main_;
  int stage_ = 1;
  QTabBar* tabs_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  TuningCanvas* canvas_ = nullptr;
};

}  // namespace tavrin::ui
