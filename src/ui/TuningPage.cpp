/*
 * Shows a stage's tuning page in a scroll area under a row of stage tabs. A tab change calls
 * ShowStage with the 1-based stage, which keeps stage_ and the tab in step and refits the canvas.
 * Refresh clamps stage_ to the design's stage count, then rebuilds the tabs and refits. The canvas
 * measures its height by rendering once into a QPicture and paints through the same Render. Render
 * gives an empty drawing for a stage outside 1..stageCount.
 */
#include "ui/TuningPage.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/TfmMain.h"
#include "ui/TuningDrawing.h"

namespace tavrin::ui {

// The drawing inside the scroll area: as wide as the view, as tall as the stage's
// instructions need.
class TuningCanvas : public QWidget {
 public:
  explicit TuningCanvas(const TuningPage& page) : page_(page) {
    setObjectName(QStringLiteral("TuneCanvas"));
    // The paint event fills the whole rect white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // The height the page needs at the present width, measured by drawing it once into a
  // picture.
  void Fit() {
    QPicture picture;
    QPainter painter(&picture);
    // The rect has zero height: the drawing takes what it needs and reports its bottom, and the
    // picture is then thrown away.
    const TuningPage::Drawing d =
        page_.Render(painter, QRectF(0, 0, width(), 0), page_.CurrentStage(), false);
    painter.end();
    const int h = static_cast<int>(std::ceil(d.height));
    // Rounded up, so 812.3 gives 813. Setting it only on a change avoids a needless relayout.
    if (minimumHeight() != h) setMinimumHeight(h);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    page_.Render(painter, QRectF(rect()), page_.CurrentStage(), false);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Only a width change reflows the text. The height change that setMinimumHeight causes arrives
    // with the same width, so it does not measure again.
    if (event->size().width() != event->oldSize().width()) Fit();
  }

 private:
  const TuningPage& page_;
};

TuningPage::TuningPage(TfmMain& main, QWidget* parent) : QWidget(parent), main_(main) {
  setObjectName(QStringLiteral("TunePage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("TuneStageTabs"));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  layout->addWidget(tabs_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("TuneScroll"));
  // Resizable, so the canvas follows the viewport's width, while its minimum height drives the
  // vertical scroll.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  canvas_ = new TuningCanvas(*this);
  canvas_->setMinimumWidth(480);
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_, 1);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // Tab indexes count from 0 and stages from 1; the index is -1 when no tab is left.
    if (index >= 0) ShowStage(index + 1);
  });
  Refresh();
}

void TuningPage::RebuildTabs() {
  // Blocked so that adding or removing tabs does not emit currentChanged and call ShowStage
  // midway.
  const QSignalBlocker block(tabs_);
  const int count = main_.State().stageCount;
  while (tabs_->count() > count) tabs_->removeTab(tabs_->count() - 1);
  while (tabs_->count() < count) tabs_->addTab(QStringLiteral(" Stage %1 ").arg(tabs_->count() + 1));
  if (count > 0) tabs_->setCurrentIndex(stage_ - 1);
}

void TuningPage::ShowStage(int stage) {
  if (stage < 1 || stage > main_.State().stageCount) return;
  stage_ = stage;
  {
    const QSignalBlocker block(tabs_);
    // Blocked because this change comes from ShowStage itself.
    tabs_->setCurrentIndex(stage - 1);
  }
  UpdateCanvas();
  scroll_->ensureVisible(0, 0);
}

void TuningPage::Refresh() {
  const int count = main_.State().stageCount;
  // With no stages, stage_ stays 1; stage_ 4 with 2 stages becomes 2. This runs before
  // RebuildTabs, which selects tab stage_ - 1.
  stage_ = std::clamp(stage_, 1, std::max(count, 1));
  RebuildTabs();
  UpdateCanvas();
}

void TuningPage::UpdateCanvas() {
  canvas_->Fit();
}

TuningPage::Drawing TuningPage::Render(QPainter& painter, const QRectF& rect, int stage, bool printing,
                                       bool blackAndWhite) const {
  Drawing d;
  const core::DesignState& state = main_.State();
  // Height 0, so with no stages the canvas's minimum height drops to 0.
  if (stage < 1 || stage > state.stageCount) return d;
  TuningDrawOptions options;
  options.printing = printing;
  options.blackAndWhite = blackAndWhite;
  const TuningPageDrawing page = DrawTuningPage(painter, state, stage, rect, options);
  d.height = page.height;
  d.unknownWords = page.unknownWords;
  return d;
}

}  // namespace tavrin::ui
