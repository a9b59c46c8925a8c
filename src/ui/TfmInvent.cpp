/*
 * Lets the user mark which standard values of one inventory block are in stock, working on a copy
 * of the main window's inventory. The range lists write the chosen decades into that copy.
 * FillGrid lays the block's series out in rows of kColumns cells per decade, and CellValue maps
 * each cell back to a decade and an index within the series. Clicks, Space and the Mark All
 * buttons flip flags in the copy and repaint only the touched cells and the counter. OK writes the
 * copy back, saves it and calls InventoryChanged; Cancel drops it.
 */
#include "ui/TfmInvent.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "circuits/StandardValues.h"
#include "core/NumberFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/TfmMain.h"

namespace tavrin::ui {

namespace {

using circuits::InventoryBlock;

// Prefix of an in-stock cell's text; it is also part of the text measured for the cell width.
const QChar kBullet(0x2022);
// Decade boundaries for the range lists: CBMin offers every name but the last, CBMax every name
// but the first.
constexpr std::array<const char*, 8> kResistorDecadeNames = {"1",   "10",   "100", "1K",
                                                             "10K", "100K", "1M",  "10M"};
constexpr std::array<const char*, 7> kCapacitorDecadeNames = {"10pF",  "100pF", "1nF", "10nF",
                                                              "100nF", "1uF",   "10uF"};
// Lower bound in pixels for a grid column, used when the font measure of the widest cell text
// comes out smaller.
constexpr int kMinCellWidth = 56;

bool IsCapacitors(InventoryBlock block) {
  return block == InventoryBlock::Capacitors;
}

// Number of decades the block spans; Sane clamps stored ranges against it.
int Decades(InventoryBlock block) {
  return IsCapacitors(block) ? circuits::kCapacitorDecades : circuits::kResistorDecades;
}

// Capacitors fall through to E12 together with the 10 % resistors, so both have the same values
// per decade in PerDecade and ValueText.
circuits::Series SeriesOf(InventoryBlock block) {
  switch (block) {
    case InventoryBlock::E96:
      return circuits::Series::E96;
    case InventoryBlock::E24:
      return circuits::Series::E24;
    case InventoryBlock::E12:
    case InventoryBlock::Capacitors:
      break;
  }
  return circuits::Series::E12;
}

// A range as the file may hold it, brought within the decades the block has.
circuits::InventoryRange Sane(circuits::InventoryRange r, InventoryBlock block) {
  // first is clamped before lastPlus1 so that first + 1 <= decades holds and the second clamp has
  // a valid lower bound. With 8 decades, a stored {9, 3} becomes first 7, then lastPlus1 clamped
  // into [8, 8]: a range of one decade.
  const int decades = Decades(block);
  r.first = std::clamp(r.first, 0, decades - 1);
  r.lastPlus1 = std::clamp(r.lastPlus1, r.first + 1, decades);
  return r;
}

}  // namespace

// The captions keep their spaces as written; the constructor trims the resistor caption and drops
// " Range" from it for the window title.
QString TfmInvent::GroupCaption(InventoryBlock block) {
  switch (block) {
    case InventoryBlock::E96:
      return QStringLiteral("1% Resistor Inventory Range ");
    case InventoryBlock::E24:
      return QStringLiteral("5% Resistor Inventory Range ");
    case InventoryBlock::E12:
      return QStringLiteral("10% Resistor Inventory Range ");
    case InventoryBlock::Capacitors:
      break;
  }
  return QStringLiteral(" Capacitor Inventory Range ");
}

QStringList TfmInvent::DecadeNames(InventoryBlock block) {
  QStringList names;
  if (IsCapacitors(block)) {
    for (const char* n : kCapacitorDecadeNames) names << QString::fromLatin1(n);
  } else {
    for (const char* n : kResistorDecadeNames) names << QString::fromLatin1(n);
  }
  return names;
}

TfmInvent::TfmInvent(TfmMain& main, InventoryBlock block, QWidget* parent)
    : QDialog(parent), main_(main), block_(block), edit_(main.State().inventory) {
  setObjectName(QStringLiteral("TfmInvent"));
  setWindowTitle(IsCapacitors(block) ? QStringLiteral("Capacitor Inventory")
                                     : GroupCaption(block).trimmed().remove(QStringLiteral(" Range")));
  setWindowModality(Qt::WindowModal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(8);

  // The range: the first decade and the one after the last.
  auto* rangeBox = new QGroupBox(GroupCaption(block));
  rangeBox->setObjectName(QStringLiteral("RangeGroup"));
  auto* range = new QHBoxLayout(rangeBox);
  range->setSpacing(6);
  const QStringList names = DecadeNames(block);
  CBMin = new QComboBox;
  CBMin->setObjectName(QStringLiteral("CBMin"));
  // CBMin item i means first = i and CBMax item i means lastPlus1 = i + 1, so both lists hold one
  // item fewer than names, and equal indices in the two lists give a range of one decade.
  CBMin->addItems(names.mid(0, names.size() - 1));
  CBMax = new QComboBox;
  CBMax->setObjectName(QStringLiteral("CBMax"));
  CBMax->addItems(names.mid(1));
  for (QComboBox* box : {CBMin, CBMax}) box->setMinimumWidth(80);
  const bool caps = IsCapacitors(block);
  range->addWidget(new QLabel(caps ? QStringLiteral("Cmin:") : QStringLiteral("Rmin:")));
  range->addWidget(CBMin);
  range->addSpacing(16);
  range->addWidget(new QLabel(caps ? QStringLiteral("Cmax+1:") : QStringLiteral("Rmax+1:")));
  range->addWidget(CBMax);
  range->addStretch(1);
  counter_ = new QLabel;
  counter_->setObjectName(QStringLiteral("Counter"));
  range->addWidget(counter_);
  layout->addWidget(rangeBox);

  // The grid is read-only and has no selection: cell clicks, the Space shortcut and the current
  // cell are the only ways to act on it.
  Grid = new QTableWidget(0, kColumns);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionMode(QAbstractItemView::NoSelection);
  // The scroll bar is kept on, so the width reserved for it in gridWidth is always in use and
  // columns never reflow when the range grows.
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setWordWrap(false);
  QStringList heads;
  for (int c = 1; c <= kColumns; ++c) heads << QString::number(c);
  Grid->setHorizontalHeaderLabels(heads);
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Wide enough for the longest text a cell holds, "• 820nF" or "• 9.76M".
  const int cellWidth = std::max(
      kMinCellWidth, Grid->fontMetrics().horizontalAdvance(QString(kBullet) + QStringLiteral(" 820nF")) + 6);
  Grid->horizontalHeader()->setDefaultSectionSize(cellWidth);
  Grid->horizontalHeader()->setToolTip(
      QStringLiteral("Click a column number to choose the column of  Column1"));
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->verticalHeader()->setDefaultSectionSize(24);
  Grid->verticalHeader()->setMinimumWidth(48);
  Grid->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Ten fixed-height rows plus 30 pixels, matching the row height set above.
  Grid->setMinimumHeight(24 * 10 + 30);
  layout->addWidget(Grid, 1);

  auto* hint = new QLabel(
      QStringLiteral("Click a value (or press Space) to mark it in stock or not: %1 on green is in stock.")
          .arg(kBullet));
  hint->setObjectName(QStringLiteral("Hint"));
  hint->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(hint);

  auto* columns = new QHBoxLayout;
  columns->setSpacing(10);
  // Builds one column group: a label, then Mark All and Unmark All wired to the current column
  // when current is true, or else to every column. autoDefault is off so that Enter reaches the OK
  // button.
  auto columnGroup = [this](const char* caption, int n, QLabel* label, bool current) {
    auto* box = new QGroupBox(QString::fromLatin1(caption));
    box->setObjectName(QStringLiteral("Column%1Group").arg(n));
    auto* row = new QHBoxLayout(box);
    label->setMinimumWidth(140);
    row->addWidget(label);
    row->addStretch(1);
    auto* mark = new QPushButton(QStringLiteral("Mark All"));
    mark->setObjectName(QStringLiteral("MarkAll%1Btn").arg(n));
    auto* unmark = new QPushButton(QStringLiteral("Unmark All"));
    unmark->setObjectName(QStringLiteral("UnmarkAll%1Btn").arg(n));
    for (QPushButton* b : {mark, unmark}) {
      b->setAutoDefault(false);
      row->addWidget(b);
    }
    if (current) {
      connect(mark, &QPushButton::clicked, this, [this] { MarkCurrentColumn(true); });
      connect(unmark, &QPushButton::clicked, this, [this] { MarkCurrentColumn(false); });
    } else {
      connect(mark, &QPushButton::clicked, this, [this] { MarkEveryColumn(true); });
      connect(unmark, &QPushButton::clicked, this, [this] { MarkEveryColumn(false); });
    }
    return box;
  };
  columnLabel_ = new QLabel;
  columnLabel_->setObjectName(QStringLiteral("ColumnLabel"));
  auto* everyLabel = new QLabel(QStringLiteral("Every column shown"));
  everyLabel->setObjectName(QStringLiteral("EveryColumnLabel"));
  columns->addWidget(columnGroup(" Column1", 1, columnLabel_, true));
  columns->addWidget(columnGroup(" Column2", 2, everyLabel, false));
  layout->addLayout(columns);

  auto* buttons = new QHBoxLayout;
  auto* help = new QPushButton(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpBtn"));
  help->setAutoDefault(false);
  buttons->addWidget(help);
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  cancel->setAutoDefault(false);
  for (QPushButton* b : {help, ok, cancel}) {
    b->setMinimumWidth(84);
    if (b != help) buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  // Range() reads edit_, so the stored range is brought within bounds and written back before the
  // lists and the grid take it. The lists are set before their signals are connected, so this
  // setup does not run RangeChanged.
  const circuits::InventoryRange r = Sane(Range(), block_);
  circuits::SetRange(edit_, block_, r);
  CBMin->setCurrentIndex(r.first);
  CBMax->setCurrentIndex(r.lastPlus1 - 1);
  FillGrid();

  connect(CBMin, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(true); });
  connect(CBMax, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(false); });
  connect(Grid, &QTableWidget::cellClicked, this, &TfmInvent::ToggleCell);
  // Moving the current cell updates the column label and the highlighted column number.
  connect(Grid, &QTableWidget::currentCellChanged, this, [this] { ShowCurrentColumn(); });
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    // A header click keeps the current row (row 0 when there is none) and moves to the clicked
    // column, which fires currentCellChanged and so ShowCurrentColumn; focus goes to the grid so
    // Space works next.
    Grid->setCurrentCell(std::max(Grid->currentRow(), 0), column);
    Grid->setFocus();
  });
  // As a widget shortcut, Space fires only while the grid has focus. With no current cell the row
  // and column are -1, which CellValue rejects.
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), Grid, nullptr, nullptr, Qt::WidgetShortcut);
  connect(space, &QShortcut::activated, this,
          [this] { ToggleCell(Grid->currentRow(), Grid->currentColumn()); });
  connect(help, &QPushButton::clicked, this, [this] { main_.ShowHelp(QStringLiteral("inventory.html")); });
  connect(ok, &QPushButton::clicked, this, &TfmInvent::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &TfmInvent::CancelBtnClick);

  // Enough width for all kColumns columns with no horizontal scrolling: the columns, the vertical
  // header, the scroll bar, both frame edges and two spare pixels.
  const int gridWidth = kColumns * cellWidth + Grid->verticalHeader()->minimumWidth() +
                        Grid->verticalScrollBar()->sizeHint().width() + 2 * Grid->frameWidth() + 2;
  Grid->setMinimumWidth(gridWidth);
  // The width comes from the layout, which includes the grid's minimum width; the height starts at
  // 480.
  resize(sizeHint().width(), 480);
}

int TfmInvent::PerDecade() const {
  // The number of values of the block's series within one decade.
  return circuits::SeriesSize(SeriesOf(block_));
}

QString TfmInvent::ValueText(int decade, int index) const {
  // The index is not checked here; callers pass only indices that CellValue accepted.
  const double mantissa = circuits::SeriesValues(SeriesOf(block_))[static_cast<std::size_t>(index)];
  // Resistor decade 0 starts at 1 ohm; capacitor decade 0 at 10 pF.
  const double value = IsCapacitors(block_) ? mantissa * circuits::Pow10i(decade) * 1e-13
                                            : mantissa * circuits::Pow10i(decade) / 100;
  return QString::fromStdString(IsCapacitors(block_) ? core::FormatCapacitance(value)
                                                     : core::FormatResistance(value));
}

bool TfmInvent::CellValue(int row, int column, int& decade, int& index) const {
  // Negative coordinates (no current cell) and columns past kColumns are rejected before any
  // division.
  if (row < 0 || column < 0 || column >= kColumns) return false;
  const circuits::InventoryRange r = Range();
  // Each decade takes RowsPerDecade rows of kColumns values. For E24 (two rows per decade) with
  // first = 2, row 3 and column 5 give decade 2 + 3 / 2 = 3 and index (3 % 2) × 12 + 5 = 17.
  decade = r.first + row / RowsPerDecade();
  index = (row % RowsPerDecade()) * kColumns + column;
  // false for a row past the last decade of the range or an index past the series; such cells stay
  // blank.
  return decade < r.lastPlus1 && index < PerDecade();
}

bool TfmInvent::CellInStock(int row, int column) const {
  int decade = 0;
  int index = 0;
  // decade and index are only read when CellValue succeeded, since && stops at a false result.
  return CellValue(row, column, decade, index) && circuits::InStock(edit_, block_, decade, index);
}

int TfmInvent::ShownCount() const {
  const circuits::InventoryRange r = Range();
  // Counts every value of every decade in range: E12 with first 1 and lastPlus1 8 gives 7 × 12 =
  // 84.
  return (r.lastPlus1 - r.first) * PerDecade();
}

// Only decades inside the range are counted; marks outside the range stay in edit_ but do not add
// to the counter.
int TfmInvent::SelectedCount() const {
  const circuits::InventoryRange r = Range();
  int n = 0;
  for (int d = r.first; d < r.lastPlus1; ++d)
    for (int i = 0; i < PerDecade(); ++i) n += circuits::InStock(edit_, block_, d, i) ? 1 : 0;
  return n;
}

QString TfmInvent::CounterText() const {
  return QString::number(SelectedCount()) + QStringLiteral(" of ") + QString::number(ShownCount()) +
         QStringLiteral(" selected.");
}

void TfmInvent::FillGrid() {
  const circuits::InventoryRange r = Range();
  // Rows are the decades times RowsPerDecade: three E96 decades take 3 × 8 = 24 rows.
  const int rows = (r.lastPlus1 - r.first) * RowsPerDecade();
  const QStringList names = DecadeNames(block_);
  // clearContents deletes every item, so PaintCell creates fresh ones with the alignment and flags
  // set; the row count then follows the range.
  Grid->clearContents();
  Grid->setRowCount(rows);
  QStringList heads;
  for (int row = 0; row < rows; ++row)
    heads << (row % RowsPerDecade() == 0 ? names[r.first + row / RowsPerDecade()] + QLatin1Char(' ')
                                         : QString());
  Grid->setVerticalHeaderLabels(heads);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < kColumns; ++column) PaintCell(row, column);
  // Only when there is no current cell; after a range change the current column is kept.
  if (Grid->currentColumn() < 0) Grid->setCurrentCell(0, 0);
  ShowCounter();
  ShowCurrentColumn();
}

// Items are created on demand with ItemIsEnabled only, so they can be clicked but neither selected
// nor edited.
void TfmInvent::PaintCell(int row, int column) {
  QTableWidgetItem* item = Grid->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
    Grid->setItem(row, column, item);
  }
  int decade = 0;
  int index = 0;
  // A cell without a value has its text cleared and keeps no tooltip update.
  if (!CellValue(row, column, decade, index)) {
    item->setText(QString());
    return;
  }
  const bool inStock = circuits::InStock(edit_, block_, decade, index);
  const QString value = ValueText(decade, index);
  item->setText(inStock ? QString(kBullet) + QLatin1Char(' ') + value : value);
  // Green marks an in-stock value, as the hint below the grid tells the user.
  item->setBackground(inStock ? QColor(0xd4, 0xef, 0xda) : QColor(Qt::white));
  item->setForeground(inStock ? QColor(0x14, 0x5a, 0x2a) : QColor(0x8a, 0x96, 0xa3));
  item->setToolTip(inStock ? value + QStringLiteral(" in stock") : value + QStringLiteral(" not in stock"));
}

void TfmInvent::ShowCounter() {
  counter_->setText(CounterText());
}

void TfmInvent::ShowCurrentColumn() {
  // The column's first values say what Mark All would touch: "Column 9: 4.7, 47, 470 ...".
  const int column = std::max(Grid->currentColumn(), 0);
  QStringList values;
  // Collects at most three values of the column, in row order, skipping blank cells.
  for (int row = 0; row < Grid->rowCount() && values.size() < 3; ++row) {
    int decade = 0;
    int index = 0;
    if (CellValue(row, column, decade, index)) values << ValueText(decade, index);
  }
  // The column Column1 acts on has its number drawn bold and in the accent colour.
  for (int c = 0; c < kColumns; ++c) {
    // The header items exist once setHorizontalHeaderLabels has run; the check skips any that do
    // not.
    if (QTableWidgetItem* head = Grid->horizontalHeaderItem(c)) {
      QFont font = head->font();
      font.setBold(c == column);
      head->setFont(font);
      head->setForeground(c == column ? QColor(0x1d, 0x6f, 0xd8) : palette().color(QPalette::WindowText));
    }
  }
  QString text = QStringLiteral("Column %1").arg(column + 1);
  if (!values.isEmpty()) text += QStringLiteral(": ") + values.join(QStringLiteral(", "));
  // The ellipsis is added whenever the grid has more rows than values listed.
  if (Grid->rowCount() > values.size()) text += QStringLiteral(" ...");
  columnLabel_->setText(text);
}

void TfmInvent::RangeChanged(bool firstChanged) {
  // CBMax index i stands for lastPlus1 = i + 1.
  circuits::InventoryRange r{CBMin->currentIndex(), CBMax->currentIndex() + 1};
  // The list the user did not touch gives way, so the range always holds a decade.
  if (r.first >= r.lastPlus1) {
    if (firstChanged) {
      r.lastPlus1 = r.first + 1;
    } else {
      r.first = r.lastPlus1 - 1;
    }
  }
  circuits::SetRange(edit_, block_, r);
  // Without the blockers, setting the lists' indices below would emit currentIndexChanged and run
  // this handler again.
  const QSignalBlocker quietMin(CBMin);
  const QSignalBlocker quietMax(CBMax);
  CBMin->setCurrentIndex(r.first);
  CBMax->setCurrentIndex(r.lastPlus1 - 1);
  FillGrid();
}

void TfmInvent::ToggleCell(int row, int column) {
  int decade = 0;
  int index = 0;
  if (!CellValue(row, column, decade, index)) return;
  // Flips the flag in the copy and repaints just this cell and the counter, not the whole grid.
  circuits::SetInStock(edit_, block_, decade, index, !circuits::InStock(edit_, block_, decade, index));
  PaintCell(row, column);
  ShowCounter();
}

void TfmInvent::MarkColumns(int column, bool inStock) {
  for (int row = 0; row < Grid->rowCount(); ++row)
    for (int c = 0; c < kColumns; ++c) {
      // A column of zero or more limits the work to that column; a negative column passes every
      // column.
      if (column >= 0 && c != column) continue;
      int decade = 0;
      int index = 0;
      // Blank cells have no value and are skipped.
      if (!CellValue(row, c, decade, index)) continue;
      circuits::SetInStock(edit_, block_, decade, index, inStock);
      PaintCell(row, c);
    }
  ShowCounter();
}

void TfmInvent::MarkCurrentColumn(bool inStock) {
  // With no current cell, column 0 is marked, as ShowCurrentColumn shows.
  MarkColumns(std::max(Grid->currentColumn(), 0), inStock);
}

void TfmInvent::MarkEveryColumn(bool inStock) {
  MarkColumns(-1, inStock);
}

void TfmInvent::OKBtnClick() {
  // The edit goes into the main state first, so it stays in force for the session even when
  // writing the file fails; the error is shown and the dialog still closes.
  main_.State().inventory = edit_;
  const auto& paths = main_.AppPaths();
  // With resolved application paths the file is written under them; otherwise SaveInventory picks
  // its own place.
  const circuits::InventoryFileResult saved =
      paths ? circuits::SaveInventory(edit_, circuits::InventoryFilePath(*paths))
            : circuits::SaveInventory(edit_);
  if (!saved.ok) ShowMessage(main_.Presenter(), this, MakeMessage(saved.error, approx::MessageKind::Error));
  // Runs the main window's handler, which recomputes the stages of a built filter.
  main_.InventoryChanged();
  accept();
}

void TfmInvent::CancelBtnClick() {
  reject();
}

// ---------------------------------------------------------------------------------------
// The main window's side of the inventory

TfmInvent* TfmMain::ShowInventory(InventoryBlock block) {
  // A new dialog on each call, parented to the main window and deleted on close; open() returns at
  // once and the dialog is window-modal.
  auto* window = new TfmInvent(*this, block, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->open();
  return window;
}

void TfmMain::InventoryChanged() {
  // The handler is optional; without one, a change of stock notifies nobody.
  if (onInventoryChanged_) onInventoryChanged_();
}

}  // namespace tavrin::ui
