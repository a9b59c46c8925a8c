/*
 * Shows how the filter's overall gain came out and how it is shared among the stages, in a modal
 * dialog. The constructor recomputes the gain summary under a wait cursor before building any
 * widget, then Refresh fills the dB and V/V panel and the stage grid from the design state;
 * Refresh runs again on every show and after the adjust window closes. GainGrid is a read-only
 * table whose columns get fixed percentage shares on each resize, and whose delegate draws the
 * level column as a bar read from a custom item role. Only one "Adjust stage gains" window is open
 * at a time, and stagesRecomputed is emitted only when it is accepted.
 */
#include "ui/TfmGain.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "circuits/CalculationWorkflow.h"
#include "circuits/GainDistribution.h"
#include "core/NumberFormat.h"
#include "ui/TfmMain.h"
#include "ui/Tfmgainad.h"
#include "ui/WaitCursor.h"

namespace tavrin::ui {

namespace {

// Callers here pass only non-negative values: SharePercent range-checks first, and FillGrid's
// stages run from 1 to n.
std::size_t At(int i) {
  return static_cast<std::size_t>(i);
}

// Order follows the Column enum, and the shares sum to 100, so SpreadColumns fills the whole
// width.
constexpr std::array<int, GainGrid::ColumnCount> kShares = {15, 20, 20, 20, 25};
// The level travels as role data rather than text, so the level cell shows no number; both the
// delegate and LevelOf read it.
constexpr int kLevelRole = Qt::UserRole + 1;
const QColor kBarBlue(0, 0, 255);

QString Fixed(double x, int width, int decimals) {
  return QString::fromStdString(core::FormatFixed(x, width, decimals));
}

// A gain in dB for the panel; a gain of 0 (a stage that could not be designed) has none.
// A product of stage gains a rounding error below 1 would read "-0.0000": it is 0 dB.
QString DecibelText(double gain) {
  // NaN fails gain > 0 and infinity fails isfinite, so both show N/A. Example: gain 0.999999 gives
  // about -0.0000087 dB, below 0.5e-4, and shows 0.0000.
  if (!(gain > 0) || !std::isfinite(gain)) return QStringLiteral("    N/A");
  const double db = 20 * std::log10(gain);
  return Fixed(std::abs(db) < 0.5e-4 ? 0.0 : db, 7, 4);
}

// Numbers right-aligned with a margin, so the decimals of a column line up; the level
// column is the bar.
class GainGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != GainGrid::LevelColumn) {
      QStyleOptionViewItem o(option);
      // Only the drawing rectangle loses the width of two '0' digits on its right; the item's own
      // geometry is unchanged.
      o.rect.adjust(0, 0, -option.fontMetrics.horizontalAdvance(QLatin1Char('0')) * 2, 0);
      QStyledItemDelegate::paint(p, o, index);
      return;
    }
    const QVariant level = index.data(kLevelRole);
    // A cell without level data, such as one not yet filled, is left blank.
    if (!level.isValid()) return;
    // save and restore keep the render hint and pen changes from leaking into other cells drawn
    // with the same painter.
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    const QRectF cell(option.rect);
    const QRect frame = GainGrid::FrameRect(cell).toRect();
    p->fillRect(frame, Qt::white);
    p->fillRect(GainGrid::BarRect(cell, level.toDouble()), kBarBlue);
    // The white box needs an edge to stand out from the white grid.
    p->setPen(QColor(160, 160, 160));
    // Non-antialiased drawRect of a QRect spans one pixel past its right and bottom, so growing it
    // by one pixel up and left puts the outline just outside the filled box on all four sides.
    p->drawRect(frame.adjusted(-1, -1, 0, 0));
    p->restore();
  }
};

}  // namespace

// Starts with no rows; FillGrid sets the row count from the design.
GainGrid::GainGrid(QWidget* parent) : QTableWidget(0, ColumnCount, parent) {
  setObjectName(QStringLiteral("GainGrid"));
  setHorizontalHeaderLabels({QStringLiteral("Stage"), QStringLiteral("Optimal\nGain"),
                             QStringLiteral("Gain\nConstraint"), QStringLiteral("Actual\nGain"),
                             QStringLiteral("Dynamic\nRange")});
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setItemDelegate(new GainGridDelegate(this));
  // Row height is fixed, so the height computed below always shows exactly kVisibleRows rows.
  const int rowHeight = fontMetrics().height() * 2;
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  // A header row and four stage rows in view, whatever the number of stages.
  const int header = horizontalHeader()->sizeHint().height();
  // Example: a font height of 16 gives 32-pixel rows, so 128 pixels of rows plus the header and
  // the frame on both sides.
  setFixedHeight(header + kVisibleRows * rowHeight + 2 * frameWidth());
  setMinimumWidth(420);
}

int GainGrid::SharePercent(int column) {
  // A column outside the enum gets a share of 0.
  return column >= 0 && column < ColumnCount ? kShares[At(column)] : 0;
}

QRectF GainGrid::FrameRect(const QRectF& cell) {
  // The box is 80% of the cell width, centred, and inset by an eighth of the height top and
  // bottom; a 100x32 cell gives an 80x24 box starting 4 pixels down.
  const double halfWidth = 0.4 * cell.width();
  const double margin = cell.height() / 8;
  return {cell.center().x() - halfWidth, cell.top() + margin, 2 * halfWidth, cell.height() - 2 * margin};
}

QRectF GainGrid::BarRect(const QRectF& cell, double levelPercent) {
  // Whole pixels, centred in the box's own pixels, so a full bar fills the box exactly.
  const QRect frame = FrameRect(cell).toRect();
  // A non-finite level counts as 0, and the level is clamped to 0..100. Example: 62.5% in an
  // 80-pixel box gives a 50-pixel bar at offset (80-50)/2 = 15.
  const double share = std::clamp(std::isfinite(levelPercent) ? levelPercent : 0.0, 0.0, 100.0) / 100;
  const int width = static_cast<int>(std::lround(share * frame.width()));
  // With an odd difference, integer division leaves the spare pixel on the right of the bar.
  return QRect(frame.left() + (frame.width() - width) / 2, frame.top(), width, frame.height());
}

void GainGrid::resizeEvent(QResizeEvent* event) {
  // The base handler runs first, so the viewport already has its new width when SpreadColumns
  // reads it.
  QTableWidget::resizeEvent(event);
  SpreadColumns();
}

void GainGrid::SpreadColumns() {
  // The shares are of the width inside the frame and beside the scroll bar, so the five
  // columns always fill the grid; the last one takes the rounding.
  const int total = viewport()->width();
  int used = 0;
  for (int c = 0; c < ColumnCount - 1; ++c) {
    // Example: a width of 401 gives 60, 80, 80 and 80, so the last column takes 401-300 = 101.
    const int w = total * kShares[At(c)] / 100;
    setColumnWidth(c, w);
    used += w;
  }
  // The guard keeps the width from going negative.
  setColumnWidth(ColumnCount - 1, std::max(0, total - used));
}

// main_ is a reference, so the main window must outlive this dialog.
TfmGain::TfmGain(TfmMain& main, int currentStage, QWidget* parent) : QDialog(parent), main_(main) {
  setObjectName(QStringLiteral("TfmGain"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);

  {
    // The block limits the busy cursor to the recompute.
    const WaitCursor busy;
    circuits::OpenGainSummary(main_.State(), currentStage);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(10);

  auto* panel = new QGroupBox(QStringLiteral("Overall Filter Gain"));
  panel->setObjectName(QStringLiteral("OverallPanel"));
  auto* sides = new QHBoxLayout(panel);
  sides->setSpacing(48);
  // Makes monospaced, selectable, right-aligned value labels wide enough for "-000.0000" plus
  // padding, so digits line up between the rows.
  auto value = [](const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fixed = label->font();
    fixed.setFamily(QStringLiteral("Liberation Mono"));
    fixed.setStyleHint(QFont::Monospace);
    label->setFont(fixed);
    label->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("-000.0000")) + 12);
    return label;
  };
  // Writes the labels it creates through the reference parameters into the member pointers that
  // ShowPanel later fills.
  auto side = [&](const QString& caption, QLabel*& db, QLabel*& vv, const char* dbName, const char* vvName) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto* title = new QLabel(caption);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 2);
    db = value(dbName);
    vv = value(vvName);
    grid->addWidget(new QLabel(QStringLiteral("dB:")), 1, 0);
    grid->addWidget(db, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("V/V:")), 2, 0);
    grid->addWidget(vv, 2, 1);
    sides->addLayout(grid);
  };
  // Stretches on both sides centre the two groups in the panel.
  sides->addStretch(1);
  side(QStringLiteral("Specified:"), specifiedDb_, specifiedVv_, "SpecifiedDb", "SpecifiedVv");
  side(QStringLiteral("Actual:"), actualDb_, actualVv_, "ActualDb", "ActualVv");
  sides->addStretch(1);
  layout->addWidget(panel);

  grid_ = new GainGrid;
  layout->addWidget(grid_);

  auto* buttons = new QHBoxLayout;
  adjust_ = new QPushButton(QStringLiteral("Adjust stage gains"));
  adjust_->setObjectName(QStringLiteral("AdjustGainsBtn"));
  adjust_->setToolTip(QStringLiteral("Fix the gain of single stages by hand"));
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("OkBtn"));
  ok->setDefault(true);
  auto* help = new QPushButton(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("HelpBtn"));
  buttons->addWidget(adjust_);
  buttons->addStretch(1);
  for (QPushButton* b : {ok, help}) {
    b->setMinimumWidth(92);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(adjust_, &QPushButton::clicked, this, &TfmGain::AdjustGainsClick);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, &TfmGain::HelpClick);

  adjust_->setEnabled(circuits::StageGainsAdjustable(main_.State()));
  // Filling before sizeHint lets the initial height account for the content; the width is set to
  // 560.
  Refresh();
  resize(560, sizeHint().height());
}

void TfmGain::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Rereads the state on every show, since the design may have changed while the dialog was
  // hidden.
  Refresh();
}

void TfmGain::Refresh() {
  ShowPanel();
  FillGrid();
}

void TfmGain::ShowPanel() {
  core::DesignState& s = main_.State();
  const double actual = circuits::ActualOverallGain(s);
  const double specified = s.spec.overallGain;
  specifiedDb_->setText(DecibelText(specified));
  specifiedVv_->setText(Fixed(specified, 7, 4));
  actualDb_->setText(DecibelText(actual));
  actualVv_->setText(Fixed(actual, 7, 4));
}

void TfmGain::FillGrid() {
  const core::DesignState& s = main_.State();
  // The row count is clamped to 0..kMaxStages. Stages are indexed from 1, so stages[0] and
  // circuits[0] are not read here.
  const int n = std::clamp<int>(s.stageCount, 0, core::kMaxStages);
  grid_->setRowCount(n);
  // The vertical bar appears only past four stage rows; the fixed height never grows.
  grid_->setVerticalScrollBarPolicy(n > GainGrid::kVisibleRows ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
  auto cell = [&](int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(column == GainGrid::StageColumn ? Qt::AlignCenter
                                                           : Qt::AlignRight | Qt::AlignVCenter);
    // Foreground is set on every item because the fixed-gain case greys only the optimal cell.
    item->setForeground(Qt::black);
    grid_->setItem(row, column, item);
    return item;
  };
  for (int stage = 1; stage <= n; ++stage) {
    const core::Stage& st = s.stages[At(stage)];
    const core::CircuitRecord& cr = s.circuits[At(stage)];
    const int row = stage - 1;
    cell(row, GainGrid::StageColumn, QString::number(stage));
    QTableWidgetItem* optimal =
        cell(row, GainGrid::OptimalColumn, Fixed(circuits::DisplayedGain(st, cr.RequestedGain), 7, 5));
    // A gain the user fixed replaces the optimal one: the optimal gain is only a reference then.
    if (cr.UserGainFixed) {
      optimal->setForeground(QColor(GainGrid::kOptimalGrey, GainGrid::kOptimalGrey, GainGrid::kOptimalGrey));
      optimal->setToolTip(QStringLiteral("The gain of this stage is fixed by hand"));
    }
    // Blank unless the circuit constrains the gain; it then shows the same circuit gain as the
    // Actual column.
    cell(row, GainGrid::ConstraintColumn,
         cr.GainConstrained ? Fixed(circuits::DisplayedGain(st, cr.CircuitGain), 7, 5) : QString());
    cell(row, GainGrid::ActualColumn, Fixed(circuits::DisplayedGain(st, cr.CircuitGain), 7, 5));
    QTableWidgetItem* level = cell(row, GainGrid::LevelColumn, QString());
    // The text stays empty; the delegate draws the bar from this value.
    level->setData(kLevelRole, cr.Level);
    level->setToolTip(QStringLiteral("Signal level %1 % of the highest stage output")
                          .arg(QString::fromStdString(core::TrimZeros(core::FormatFixed(cr.Level, 0, 1)))));
  }
  // Forces a repaint so the bars follow new level data.
  grid_->viewport()->update();
}

QString TfmGain::CellText(int stage, int column) const {
  // Stage numbers are 1-based, so row = stage - 1; a stage with no item yields an empty string.
  const QTableWidgetItem* item = grid_->item(stage - 1, column);
  return item ? item->text() : QString();
}

double TfmGain::LevelOf(int stage) const {
  const QTableWidgetItem* item = grid_->item(stage - 1, GainGrid::LevelColumn);
  return item ? item->data(kLevelRole).toDouble() : 0;
}

void TfmGain::AdjustGainsClick() {
  // A click while an adjust window is already open does nothing.
  if (adjuster_) return;
  adjuster_ = new Tfmgainad(main_, this);
  // The window deletes itself on close, and AdjusterFinished clears the pointer so it never refers
  // to a freed window.
  adjuster_->setAttribute(Qt::WA_DeleteOnClose);
  connect(adjuster_, &QDialog::finished, this, &TfmGain::AdjusterFinished);
  // open() returns at once, and the result arrives through finished.
  adjuster_->open();
}

void TfmGain::AdjusterFinished(int result) {
  adjuster_ = nullptr;
  // Adjusting may change whether stage gains can be adjusted, so the button state is checked
  // again.
  adjust_->setEnabled(circuits::StageGainsAdjustable(main_.State()));
  Refresh();
  // A cancelled adjust window only redraws this dialog; the calculation window is told only on
  // Accepted.
  if (result == QDialog::Accepted) emit stagesRecomputed();
}

void TfmGain::HelpClick() {
  main_.ShowHelp(QString::fromLatin1(kHelpPage));
}

}  // namespace tavrin::ui
