// The inventory window: which standard values the user stocks, for the capacitors or for
// the resistors of one tolerance series.  The two drop-down lists choose the decades the
// grid shows; a click on a value marks it in stock or not.  The window edits a copy of the
// inventory: OK puts it in force and writes RCInvent.dat, Cancel drops it.
//
// The two column groups: " Column1" acts on the grid column of the selected value (with
// twelve values a row, a column of the capacitors or of the 10 % resistors is one value in
// every decade, "4.7" of 4.7, 47, 470 ...); " Column2" acts on every column, all values shown.
#pragma once

#include <QDialog>

#include "circuits/Inventory.h"
#include "core/DesignState.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace tavrin::ui {

class TfmMain;

class TfmInvent : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kColumns = 12;

  TfmInvent(TfmMain& main, circuits::InventoryBlock block, QWidget* parent = nullptr);

  // " Capacitor Inventory Range ", or "1% Resistor Inventory Range " and the like.
  static QString GroupCaption(circuits::InventoryBlock block);
  // The texts of the range lists: "1" ... "10M", or "10pF" ... "10uF".
  static QStringList DecadeNames(circuits::InventoryBlock block);

  circuits::InventoryBlock Block() const { return block_; }
  const core::ComponentInventory& Edited() const { return edit_; }
  circuits::InventoryRange Range() const { return circuits::GetRange(edit_, block_); }
  // Values shown (the decades of the range) and how many of them are in stock.
  int ShownCount() const;
  int SelectedCount() const;
  // "12 of 84 selected."
  QString CounterText() const;

  // The value in a cell of the grid (decade, index within the series); false for a cell
  // past the end of the series.
  bool CellValue(int row, int column, int& decade, int& index) const;
  bool CellInStock(int row, int column) const;

  // Handlers: a range list changed, a value clicked, the column groups' buttons, OK, Cancel.
  void RangeChanged(bool firstChanged);
  void ToggleCell(int row, int column);
  void MarkCurrentColumn(bool inStock);
  void MarkEveryColumn(bool inStock);
  void OKBtnClick();
  void CancelBtnClick();

 private:
  int PerDecade() const;
  int RowsPerDecade() const { return (PerDecade() + kColumns - 1) / kColumns; }
  QString ValueText(int decade, int index) const;
  void FillGrid();
  void PaintCell(int row, int column);
  void ShowCounter();
  void ShowCurrentColumn();
  void MarkColumns(int column, bool inStock);  // column < 0: every column

  TfmMain& main_;
  circuits::InventoryBlock block_;
  core::ComponentInventory edit_;

  QComboBox* CBMin = nullptr;
  QComboBox* CBMax = nullptr;
  QTableWidget* Grid = nullptr;
  QLabel* counter_ = nullptr;
  QLabel* columnLabel_ = nullptr;
};

}  // namespace tavrin::ui
