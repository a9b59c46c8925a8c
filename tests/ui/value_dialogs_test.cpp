// The value windows driven as the user drives them: "Adjust Capacitor" and "Adjust resistor
// value" over a built filter, and the inventory window from the Inventory menu.  None of
// them needs a nested event loop: each is made, typed into, clicked and read.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "UiTestSupport.h"
#include "analysis/StagePolynomials.h"
#include "analysis/WorkingVectors.h"
#include "circuits/Adjustment.h"
#include "circuits/BuiltFilter.h"
#include "circuits/Catalogue.h"
#include "circuits/Inventory.h"
#include "core/Settings.h"
#include "stages/Workflow.h"
#include "ui/TfmAdjCap.h"
#include "ui/TfmAdjRes.h"
#include "ui/TfmInvent.h"
#include "ui/TfmParEnt.h"
#include "ui/ValueDialogScreenshots.h"

using tavrin::circuits::InventoryBlock;
using tavrin::core::FilterKind;
using tavrin::ui::TfmAdjCap;
using tavrin::ui::TfmAdjRes;
using tavrin::ui::TfmInvent;
using tavrin::ui::TfmMain;
using uitest::Click;
using uitest::Edit;
using uitest::Find;
using uitest::Type;

namespace {

// Converts a 1-based stage or component index to the size_t the containers take; a negative int
// would wrap to a huge index, so callers pass only counted indices.
std::size_t At(int i) {
  return static_cast<std::size_t>(i);
}

// Looks a label up by object name under root and returns its text.
QString Label(const QObject& root, const char* name) {
  return Find<QLabel>(root, QString::fromLatin1(name))->text();
}

// Rebuilds the circuit key of a stage from its stage type and circuit number, so tests can check
// which circuit BuildBandpass put where; only the low seven bits of the type are passed, as in
// Analysed.
QString Key(const tavrin::core::DesignState& s, int stage) {
  const tavrin::core::CircuitRecord& cr = s.circuits[At(stage)];
  return QString::fromStdString(
      tavrin::circuits::CircuitKey(s.stages[At(stage)].type & 0x7F, cr.CircuitNumber));
}

// Re-derives a stage's parameters from its current component values: the circuit record's working
// vectors feed the stage polynomials, whose parameters are read back, so a call before and after
// an edit shows what the edit did to wp and Qp.
tavrin::analysis::StageParameters Analysed(const tavrin::core::DesignState& s, int stage) {
  const tavrin::core::CircuitRecord& cr = s.circuits[At(stage)];
  const int type = s.stages[At(stage)].type & 0x7F;
  return tavrin::analysis::ParametersOf(tavrin::analysis::BuildStagePolynomials(
                                            tavrin::analysis::LoadWorkingVectors(cr), type, cr.CircuitNumber),
                                        type);
}

// Relative error as a plain fraction, e.g. actual 10.3 against expected 10 gives 0.03; an expected
// value of zero divides by zero.
double Relative(double actual, double expected) {
  return std::abs(actual / expected - 1);
}

// Returns an empty array when the file cannot be opened, so a missing inventory file compares as
// zero bytes rather than failing here.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian signed 16-bit number: bytes 07 00 give 7, bytes FF FF give -1; both offset
// and offset + 1 must lie inside bytes.
int Int16At(const QByteArray& bytes, int offset) {
  const auto lo = static_cast<std::uint8_t>(bytes[offset]);
  const auto hi = static_cast<std::uint8_t>(bytes[offset + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

}  // namespace

// Drives the capacitor, resistor and inventory windows through typed text and clicks on a fresh
// fixture per test, then checks labels, presenter messages, the design state and the inventory
// file.
class ValueDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void capacitorRangeIsShownAroundTheExactValue();
  void stndFillsTheNearestE12Value();
  void refusedEntriesKeepTheWindowOpen();
  void aValidEntryKeepsWpAndQpAndIsRemembered();
  void cancelChangesNothing();
  void coupledCapacitorsAreRefusedBeforeTheWindow();

  void resistorEntryIsAssigned();
  void resistorWithoutValueBeepsAndTakesTheAssignmentBack();
  void spinStepsThroughTheToleranceSeries_data();
  void spinStepsThroughTheToleranceSeries();
  void spinMarksValuesInStock();

  void inventoryWindowCountsAndMarks();
  void inventoryRangeListsGiveWay();
  void inventoryOkWritesTheFileAndCancelDoesNot();
  void inventorySwitchesReachTheHandler();

  void scenesArePictured();

 private:
  // Both accessors go through f_, so they are valid only between init and cleanup.
  TfmMain& Main() { return *f_->main; }
  tavrin::core::DesignState& State() { return f_->main->State(); }
  // The elliptic bandpass of order 8 (1 kHz wide around 5 kHz, 40 dB at 2 kHz), ordered
  // as the command line orders it: Mikhael-Bhattacharyya lowpass notch stages 1 and 2,
  // twin-T highpass notch stages 3 and 4, components calculated.
  void BuildBandpass();
  // The first stage built with the circuit.
  int StageOf(const char* key);
  // The stage's capacitors scaled, as the arrows of "Adjust Values" scale them, until C1
  // is E12 entry `index` over 10^decade: the design's wp and Qp stay, the values are exact.
  void ScaleToC1(int stage, int index, int decade);
  // Triggers a main-window menu action by name and returns the inventory window it showed, or
  // nullptr if none shows or it is not exposed in time.
  TfmInvent* OpenInventory(const char* action);
  // The inventory file path comes from the application paths of the fixture's main window, so each
  // fixture has its own file.
  QString InventoryFile() const {
    return QString::fromStdString(tavrin::circuits::InventoryFilePath(*f_->main->AppPaths()).string());
  }
  // Clicks the centre of a grid cell as a user would, so the window's own click handling toggles
  // the stock mark.
  void ClickCell(TfmInvent& w, int row, int column);

  // Replaced on every init, which destroys the previous fixture and its windows.
  std::unique_ptr<uitest::Fixture> f_;
};

void ValueDialogsTest::init() {
  // A new fixture per test keeps design state, presenter messages and the inventory file from
  // leaking between tests.
  f_ = std::make_unique<uitest::Fixture>();
  f_->Make();
  f_->main->show();
  // Fixed stage-ordering criteria and useQ off make the automatic pairing and cascading in
  // BuildBandpass give the same stages on every run.
  State().firstStageCriteria = tavrin::core::DecodeCriteria("11121314", "11121314");
  State().lastStageCriteria = tavrin::core::DecodeCriteria("01010101", "01010101");
  State().useQ = false;
}

void ValueDialogsTest::cleanup() {
  f_.reset();
}

void ValueDialogsTest::BuildBandpass() {
  TfmMain& w = Main();
  w.StartDesign(FilterKind::Bandpass);
  tavrin::ui::TfmParEnt& p = *w.RequirementsWindow();
  // The five requirement fields are typed in order before Calc computes the ideal response.
  Type(Edit(p, "NumEdit1"), QStringLiteral("0.5"));
  Type(Edit(p, "NumEdit2"), QStringLiteral("40"));
  Type(Edit(p, "NumEdit3"), QStringLiteral("1"));
  Type(Edit(p, "NumEdit4"), QStringLiteral("2"));
  Type(Edit(p, "NumEdit5"), QStringLiteral("5"));
  Click(p, "CalcBtn");
  tavrin::core::DesignState& s = State();
  // With pairing and cascading automatic, NextFromIdealGraphs chooses the stages itself and asks
  // nothing of the user.
  s.pairingAutomatic = s.cascadingAutomatic = true;
  tavrin::stages::NextFromIdealGraphs(s, static_cast<int>(tavrin::core::Approximation::Elliptic));
  QCOMPARE(s.stageCount, 4);
  tavrin::circuits::FilterBuildOptions options;
  // One circuit key per stage, in stage order: the first two stages get SLPN08, the last two
  // SHPN04.
  options.circuits = {"SLPN08", "SLPN08", "SHPN04", "SHPN04"};
  const auto refusal = tavrin::circuits::BuildFilter(s, options);
  // BuildFilter returns a refusal text on failure; it is printed as the failure message.
  QVERIFY2(!refusal, refusal ? refusal->c_str() : "");
  s.designStep = 7;
}

int ValueDialogsTest::StageOf(const char* key) {
  // Stages are numbered from 1; 0 means no stage uses the circuit, which callers check with stage
  // > 0.
  for (int s = 1; s <= State().stageCount; ++s)
    if (Key(State(), s) == QLatin1String(key)) return s;
  return 0;
}

void ValueDialogsTest::ScaleToC1(int stage, int index, int decade) {
  // After scaling, the capacitor memory is written so the scaled values become the stage's
  // remembered choice, as the dialogs expect.
  tavrin::circuits::ScaleCapacitors(State().circuits[At(stage)], index, decade);
  tavrin::circuits::WriteCapacitorMemory(State(), stage);
}

TfmInvent* ValueDialogsTest::OpenInventory(const char* action) {
  // A window closed before is only deleted once the event loop runs: take the one showing.
  uitest::Trigger(Main(), QString::fromLatin1(action));
  // A window closed before is only deleted once the event loop runs: take the one showing.
  for (TfmInvent* w : Main().findChildren<TfmInvent*>())
    if (w->isVisible()) return QTest::qWaitForWindowExposed(w) ? w : nullptr;
  return nullptr;
}

void ValueDialogsTest::ClickCell(TfmInvent& w, int row, int column) {
  auto* grid = Find<QTableWidget>(w, "Grid");
  // Scrolling first matters for rows below the visible part of the grid, whose item rectangle
  // would lie outside the viewport and the click would miss.
  grid->scrollToItem(grid->item(row, column));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualItemRect(grid->item(row, column)).center());
}

// ---------------------------------------------------------------------------------------
// Adjust Capacitor

void ValueDialogsTest::capacitorRangeIsShownAroundTheExactValue() {
  // C1 at 10 nF: the range is 10 nF / 1.12 to 10 nF x 1.12.
  BuildBandpass();
  // C1 at 10 nF: the range is 10 nF / 1.12 to 10 nF x 1.12.
  ScaleToC1(1, 0, 10);
  QCOMPARE(State().circuits[1].C[1].Value, 10e-9);
  // The arguments after the main window are the stage and the capacitor number within it.
  TfmAdjCap dialog(Main(), 1, 1, &Main());
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Adjust Capacitor"));
  // 10 nF / 1.12 = 8.92857 nF, shown to four significant digits as 8.929nF; 10 nF x 1.12 = 11.2
  // nF.
  QCOMPARE(Label(dialog, "MinLabel"), QStringLiteral("8.929nF"));
  QCOMPARE(Label(dialog, "MaxLabel"), QStringLiteral("11.2nF"));
  QCOMPARE(Label(dialog, "UnitLabel"), QStringLiteral("nF"));
  QCOMPARE(Find<QWidget>(dialog, "RangeGroup")->property("title").toString(),
           QStringLiteral(" Allowable Range "));
  QCOMPARE(Find<QWidget>(dialog, "NewValueGroup")->property("title").toString(),
           QStringLiteral(" New Value "));
  // The window fits an 800 x 600 screen with room to spare.
  QVERIFY(dialog.width() <= 800 && dialog.height() <= 600);
}

void ValueDialogsTest::stndFillsTheNearestE12Value() {
  BuildBandpass();
  // The twin-T's C3 is twice its C1: with C1 at 470 pF, 940 pF, between E12's 820 pF and 1 nF.
  const int stage = 4;
  QCOMPARE(Key(State(), stage), QStringLiteral("SHPN04"));
  ScaleToC1(stage, 8, 12);
  // C3 is 940 pF to within 1 fF, before Stnd rounds it.
  QVERIFY(std::abs(State().circuits[stage].C[3].Value - 940e-12) < 1e-15);
  TfmAdjCap dialog(Main(), stage, 3, &Main());
  dialog.show();
  // 940 pF lies 120 pF above 820 pF and 60 pF below 1 nF, so Stnd fills 1nF.
  Click(dialog, "StndBtn");
  QCOMPARE(Edit(dialog, "CapEdit")->text(), QStringLiteral("1nF"));
  Click(dialog, "OKBtn");
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  // OK stores the standard value in the circuit record, not only in the edit.
  QVERIFY(std::abs(State().circuits[stage].C[3].Value - 1e-9) < 1e-18);
}

void ValueDialogsTest::refusedEntriesKeepTheWindowOpen() {
  BuildBandpass();
  ScaleToC1(1, 0, 10);
  const tavrin::core::CircuitRecord before = State().circuits[1];
  TfmAdjCap dialog(Main(), 1, 1, &Main());
  dialog.show();
  Click(dialog, "OKBtn");
  // OK on the untouched empty edit is refused with its own message.
  QCOMPARE(f_->presenter->Texts(), QStringList{QStringLiteral("Value not entered!")});
  QVERIFY(dialog.isVisible());
  // 11.3 nF is just past 11.2 nF; a bare number is read in nF.
  for (const QString& entry : {QStringLiteral("11.3"), QStringLiteral("8.9nF"), QStringLiteral("abc")}) {
    // Cleared each round so Texts holds only the message from this click.
    f_->presenter->shown.clear();
    // 8.9nF is just under the 8.929nF minimum, and text that is no number gets the same range
    // message as an out-of-range value.
    Type(Edit(dialog, "CapEdit"), entry);
    Click(dialog, "OKBtn");
    QCOMPARE(f_->presenter->Texts(),
             QStringList{QStringLiteral("Value does not fall within required range!")});
    QVERIFY2(dialog.isVisible(), qPrintable(entry));
  }
  // Ran stays false after refusals, and the circuit record is left as it was: no exact value
  // taken, resistors and C1 unchanged.
  QVERIFY(!dialog.Ran());
  const tavrin::core::CircuitRecord& after = State().circuits[1];
  QVERIFY(!after.ExactTaken);
  for (int i = 1; i <= after.ResistorCount; ++i) QCOMPARE(after.R[At(i)].Value, before.R[At(i)].Value);
  QCOMPARE(after.C[1].Value, before.C[1].Value);
}

void ValueDialogsTest::aValidEntryKeepsWpAndQpAndIsRemembered() {
  BuildBandpass();
  QCOMPARE(Key(State(), 1), QStringLiteral("SLPN08"));
  ScaleToC1(1, 0, 10);
  const tavrin::analysis::StageParameters designed = Analysed(State(), 1);
  QVERIFY(designed.wp && designed.Qp);
  const tavrin::core::CircuitRecord before = State().circuits[1];

  TfmAdjCap dialog(Main(), 1, 1, &Main());
  dialog.show();
  // 10.3 nF is 3 % above the exact 10 nF and inside the 8.929 to 11.2 nF range.
  Type(Edit(dialog, "CapEdit"), QStringLiteral("10.3n"));
  Click(dialog, "OKBtn");
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QVERIFY(dialog.Ran());

  const tavrin::core::CircuitRecord& cr = State().circuits[1];
  QVERIFY(std::abs(cr.C[1].Value - 10.3e-9) < 1e-18);
  // Change holds the step from the exact value: 10.3 nF - 10 nF = 0.3 nF.
  QVERIFY(std::abs(cr.C[1].Change - 0.3e-9) < 1e-18);
  int moved = 0;
  // Counts resistors whose value moved by more than one part per million.
  for (int i = 1; i <= cr.ResistorCount; ++i)
    moved += Relative(cr.R[At(i)].Value, before.R[At(i)].Value) > 1e-6;
  QVERIFY2(moved > 0, "the resistors follow the capacitor");
  // The re-solution holds the stage's parameters to first order in a 3 % change.
  const tavrin::analysis::StageParameters now = Analysed(State(), 1);
  // The bounds allow 0.2 % drift in wp and Qp.
  QVERIFY2(Relative(*now.wp, *designed.wp) < 2e-3,
           qPrintable(QString::number(Relative(*now.wp, *designed.wp))));
  QVERIFY2(Relative(*now.Qp, *designed.Qp) < 2e-3,
           qPrintable(QString::number(Relative(*now.Qp, *designed.Qp))));
  // The capacitor memory carries the choice into every later recomputation, beside the
  // exact value it was made from.
  const tavrin::core::StageComponentSetEntry& memory = State().componentSet[1];
  QVERIFY(std::abs(memory.Value[1] - 10.3e-9) < 1e-18);
  QVERIFY(std::abs(memory.ExactValue[1] - 10e-9) < 1e-18);
}

void ValueDialogsTest::cancelChangesNothing() {
  BuildBandpass();
  // No ScaleToC1 here: cancel is checked on the values as built.
  const tavrin::core::CircuitRecord before = State().circuits[1];
  TfmAdjCap dialog(Main(), 1, 1, &Main());
  dialog.show();
  Type(Edit(dialog, "CapEdit"), QStringLiteral("10.5"));
  Click(dialog, "CancelBtn");
  QVERIFY(!dialog.isVisible());
  QVERIFY(!dialog.Ran());
  QCOMPARE(State().circuits[1].C[1].Value, before.C[1].Value);
  QVERIFY(!State().circuits[1].ExactTaken);
  // Cancel shows no message at all.
  QVERIFY(f_->presenter->shown.isEmpty());
}

void ValueDialogsTest::coupledCapacitorsAreRefusedBeforeTheWindow() {
  BuildBandpass();
  const int stage = StageOf("SHPN04");
  QVERIFY(stage > 0);
  // C1 and C2 of the twin-T stage are both refused.
  for (int j : {1, 2}) {
    f_->presenter->shown.clear();
    // Run returns without a window: nothing to close here.
    QVERIFY(!TfmAdjCap::Run(Main(), stage, j, &Main()));
    QCOMPARE(f_->presenter->Texts(),
             QStringList{QStringLiteral(
                 "This circuit is not amenable to the independent adjustment of capacitor values.")});
    // The refusal leaves no dialog behind as a child of the main window.
    QVERIFY(Main().findChildren<TfmAdjCap*>().isEmpty());
  }
  // C3 opens its window.
  TfmAdjCap dialog(Main(), stage, 3, &Main());
  // C3 of the same stage is not refused: the window is made with OK enabled.
  QVERIFY(Find<QWidget>(dialog, "OKBtn")->isEnabled());
}

// ---------------------------------------------------------------------------------------
// Adjust resistor value

void ValueDialogsTest::resistorEntryIsAssigned() {
  BuildBandpass();
  // Resistor 3 of stage 1.
  TfmAdjRes dialog(Main(), 1, 3, &Main());
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Adjust resistor value"));
  QCOMPARE(Label(dialog, "PromptLabel"), QStringLiteral("Enter new value:"));
  // The value in force, with its unit letter and "ohm".
  const QString shown = Edit(dialog, "ResEdit")->text();
  QVERIFY2(shown.endsWith(QStringLiteral("K ohm")), qPrintable(shown));
  {
    // OK on the value as shown (rounded to four digits) assigns nothing.
    TfmAdjRes untouched(Main(), 1, 3, &Main());
    untouched.show();
    Click(untouched, "OKBtn");
    QVERIFY(!untouched.isVisible());
    QVERIFY(!untouched.Changed());
    QVERIFY(!State().circuits[1].R[3].UserAssigned);
  }

  // 0.005 ohm is refused with a message and the window stays.
  Type(Edit(dialog, "ResEdit"), QStringLiteral("0.005"));
  Click(dialog, "OKBtn");
  QCOMPARE(f_->presenter->Texts(), QStringList{QStringLiteral("Resistance value is unacceptably low")});
  QVERIFY(dialog.isVisible());
  QVERIFY(!State().circuits[1].R[3].UserAssigned);

  Type(Edit(dialog, "ResEdit"), QStringLiteral("4.7K"));
  Click(dialog, "OKBtn");
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QVERIFY(dialog.Changed());
  const tavrin::core::ComponentEntry& r = State().circuits[1].R[3];
  // 4.7K is read as 4700 ohm and stored as the user's value beside the calculated one.
  QCOMPARE(r.UserValue, 4700.0);
  QVERIFY(r.UserAssigned);

  // Opened again, the window shows the user's value.
  TfmAdjRes again(Main(), 1, 3, &Main());
  // The stored 4700 ohm is written back with its unit letter and "ohm".
  QCOMPARE(Edit(again, "ResEdit")->text(), QStringLiteral("4.7K ohm"));
}

void ValueDialogsTest::resistorWithoutValueBeepsAndTakesTheAssignmentBack() {
  BuildBandpass();
  tavrin::core::ComponentEntry& r = State().circuits[1].R[2];
  // Each round first assigns 1K through AdjustResistor, so there is an assignment for the empty or
  // unparseable entry to take back.
  for (const QString& entry : {QStringLiteral("xx.xx"), QString()}) {
    QVERIFY(tavrin::circuits::AdjustResistor(State(), 1, 2, "1K").applied);
    QVERIFY(r.UserAssigned);
    // The fixture log records the beep; it is cleared so only this click's sounds are compared.
    f_->log.clear();
    TfmAdjRes dialog(Main(), 1, 2, &Main());
    dialog.show();
    Type(Edit(dialog, "ResEdit"), entry);
    Click(dialog, "OKBtn");
    QCOMPARE(f_->log, QStringList{QStringLiteral("beep")});
    QVERIFY(!r.UserAssigned);
    // These entries close the window with the assignment removed.
    QVERIFY2(!dialog.isVisible(), qPrintable(entry));
  }
  // A text that is no value at all beeps and stays for the user to correct.
  f_->log.clear();
  TfmAdjRes dialog(Main(), 1, 2, &Main());
  dialog.show();
  // "1K2x" differs: it beeps, but the window stays open.
  Type(Edit(dialog, "ResEdit"), QStringLiteral("1K2x"));
  Click(dialog, "OKBtn");
  QCOMPARE(f_->log, QStringList{QStringLiteral("beep")});
  QVERIFY(dialog.isVisible());
}

void ValueDialogsTest::spinStepsThroughTheToleranceSeries_data() {
  // Each row gives the tolerance that picks the series, the text typed, the spin button clicked
  // and the text expected after one step.
  QTest::addColumn<double>("tolerance");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("expected");
  // At 1 % the steps follow E96 (4.99 to 5.11), at 5 % E24 (4.7 to 5.1), at 10 % E12 (4.7 to 5.6).
  QTest::newRow("1 % up") << 1.0 << "4.99K"
                          << "ResUpBtn"
                          << "5.11K ohm";
  QTest::newRow("5 % up") << 5.0 << "4.7K"
                          << "ResUpBtn"
                          << "5.1K ohm";
  QTest::newRow("10 % up") << 10.0 << "4.7K"
                           << "ResUpBtn"
                           << "5.6K ohm";
  QTest::newRow("1 % carries into the next decade") << 1.0 << "9.76K"
                                                    << "ResUpBtn"
                                                    << "10K ohm";
  QTest::newRow("1 % carries down") << 1.0 << "10K"
                                    << "ResDownBtn"
                                    << "9.76K ohm";
  // 4.8K is in no 5 % series value; down goes to the next lower one, 4.7K.
  QTest::newRow("5 % from between two values") << 5.0 << "4.8K"
                                               << "ResDownBtn"
                                               << "4.7K ohm";
  // Up from 910K, the last E24 value below 1M, carries into the mega decade.
  QTest::newRow("5 % mega") << 5.0 << "910K"
                            << "ResUpBtn"
                            << "1M ohm";
}

void ValueDialogsTest::spinStepsThroughTheToleranceSeries() {
  QFETCH(double, tolerance);
  QFETCH(QString, start);
  QFETCH(QString, button);
  QFETCH(QString, expected);
  BuildBandpass();
  State().characteristics.RTolerance = tolerance;
  // With the inventory off the spun values carry no stock mark.
  State().useResInventory = false;
  TfmAdjRes dialog(Main(), 1, 1, &Main());
  dialog.show();
  Type(Edit(dialog, "ResEdit"), start);
  Click(dialog, button);
  QCOMPARE(Edit(dialog, "ResEdit")->text(), expected);
}

void ValueDialogsTest::spinMarksValuesInStock() {
  BuildBandpass();
  tavrin::core::DesignState& s = State();
  s.characteristics.RTolerance = 1;
  s.useResInventory = true;
  TfmAdjRes dialog(Main(), 1, 1, &Main());
  dialog.show();
  Type(Edit(dialog, "ResEdit"), QStringLiteral("4.99K"));
  Click(dialog, "ResUpBtn");
  // The bullet marks a value the resistor inventory holds.
  QCOMPARE(Edit(dialog, "ResEdit")->text(), QStringLiteral("\u2022 5.11K ohm"));
  // Out of stock: 5.11K is E96 entry 68 (511) of the 1K decade, byte 3 x 96 + 68.
  s.inventory.bytes[3 * 96 + 68] = 0;
  Click(dialog, "ResDownBtn");
  QCOMPARE(Edit(dialog, "ResEdit")->text(), QStringLiteral("\u2022 4.99K ohm"));
  Click(dialog, "ResUpBtn");
  // Only the mark changes: the spin still steps to 5.11K.
  QCOMPARE(Edit(dialog, "ResEdit")->text(), QStringLiteral("5.11K ohm"));
  // The bullet is no part of the value: OK takes 4.99K.
  Click(dialog, "ResDownBtn");
  Click(dialog, "OKBtn");
  QCOMPARE(s.circuits[1].R[1].UserValue, 4990.0);
}

// ---------------------------------------------------------------------------------------
// The inventory window

void ValueDialogsTest::inventoryWindowCountsAndMarks() {
  TfmInvent* w = OpenInventory("N5percent1");
  QVERIFY(w);
  // The window is modal, which is why OpenInventory finds it as the visible child rather than
  // waiting on it.
  QVERIFY(w->isModal());
  QCOMPARE(Find<QWidget>(*w, "RangeGroup")->property("title").toString(),
           QStringLiteral("5% Resistor Inventory Range "));
  // A first run has every value in stock: seven decades of 24.
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("168 of 168 selected."));
  auto* grid = Find<QTableWidget>(*w, "Grid");
  // 14 rows of 12 columns hold the 168 values, two rows per decade, so row 7, column 11 is the
  // last value of the 1K decade, 9.1K.
  QCOMPARE(grid->rowCount(), 14);
  QCOMPARE(grid->columnCount(), 12);
  QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("\u2022 1"));
  QCOMPARE(grid->item(7, 11)->text(), QStringLiteral("\u2022 9.1K"));

  // A click toggles a value's stock mark; the counter follows, 168 down to 167 and back.
  ClickCell(*w, 7, 11);
  QCOMPARE(grid->item(7, 11)->text(), QStringLiteral("9.1K"));
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("167 of 168 selected."));
  ClickCell(*w, 7, 11);
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("168 of 168 selected."));

  // Column1 acts on the column of the value clicked last: in E24 column 5 holds 1.5 (first
  // row of a decade) and 4.7 (second row), fourteen values over the seven decades.
  ClickCell(*w, 0, 4);
  // The second click puts 1.5 back in stock, leaving column 4 as the one clicked last.
  ClickCell(*w, 0, 4);
  Click(*w, "UnmarkAll1Btn");
  // 168 - 14 = 154.
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("154 of 168 selected."));
  for (int row = 0; row < 14; ++row) QVERIFY(!w->CellInStock(row, 4));
  QVERIFY(w->CellInStock(0, 3));
  Click(*w, "MarkAll1Btn");
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("168 of 168 selected."));
  // Column2: every column.
  Click(*w, "UnmarkAll2Btn");
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("0 of 168 selected."));
  Click(*w, "MarkAll2Btn");
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("168 of 168 selected."));
  Click(*w, "CancelBtn");
}

void ValueDialogsTest::inventoryRangeListsGiveWay() {
  TfmInvent* w = OpenInventory("Edit1");
  QVERIFY(w);
  QCOMPARE(Find<QWidget>(*w, "RangeGroup")->property("title").toString(),
           QStringLiteral(" Capacitor Inventory Range "));
  auto* cmin = Find<QComboBox>(*w, "CBMin");
  auto* cmax = Find<QComboBox>(*w, "CBMax");
  // The minimum list runs one decade below the maximum list, so any pair spans at least a decade.
  QCOMPARE(uitest::Items(cmin), (QStringList{"10pF", "100pF", "1nF", "10nF", "100nF", "1uF"}));
  QCOMPARE(uitest::Items(cmax), (QStringList{"100pF", "1nF", "10nF", "100nF", "1uF", "10uF"}));
  // Six decades of the 12 E12 values: 72.
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("72 of 72 selected."));
  uitest::Choose(cmin, QStringLiteral("1nF"));
  // From 1nF to 10uF is four decades: 48, and the grid starts at 1nF.
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("48 of 48 selected."));
  QCOMPARE(Find<QTableWidget>(*w, "Grid")->item(0, 0)->text(), QStringLiteral("\u2022 1nF"));
  // Cmax+1 below Cmin: Cmin follows it down, so the range still holds a decade.
  uitest::Choose(cmax, QStringLiteral("100pF"));
  QCOMPARE(cmin->currentText(), QStringLiteral("10pF"));
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("12 of 12 selected."));
  // Range gives combo indices: first 0 (10pF) and lastPlus1 1 (100pF), one decade.
  QCOMPARE(w->Range().first, 0);
  QCOMPARE(w->Range().lastPlus1, 1);
  Click(*w, "CancelBtn");
}

void ValueDialogsTest::inventoryOkWritesTheFileAndCancelDoesNot() {
  const QString file = InventoryFile();
  // Read before any window opens, to compare against after Cancel and OK.
  const QByteArray original = FileBytes(file);
  // The first run wrote the defaults: everything in stock.
  QCOMPARE(original.size(), 1012);
  const tavrin::core::ComponentInventory inMemory = State().inventory;

  TfmInvent* w = OpenInventory("N1percent1");
  QVERIFY(w);
  // 1 ohm.
  ClickCell(*w, 0, 0);  // 1 ohm
  Click(*w, "CancelBtn");
  // Cancel after a toggle leaves both the file and the in-memory inventory byte for byte as they
  // were.
  QCOMPARE(FileBytes(file), original);
  QVERIFY(State().inventory.bytes == inMemory.bytes);

  w = OpenInventory("N1percent1");
  QVERIFY(w);
  // Seven decades of the 96 E96 values: 672, all still in stock after the cancel.
  QCOMPARE(Label(*w, "Counter"), QStringLiteral("672 of 672 selected."));
  ClickCell(*w, 0, 0);
  // "10" is chosen as the lower end of the range, so the range is stored with the toggle on OK.
  uitest::Choose(Find<QComboBox>(*w, "CBMin"), QStringLiteral("10"));
  Click(*w, "OKBtn");
  const QByteArray written = FileBytes(file);
  QCOMPARE(written.size(), 1012);
  // 1 ohm, the first E96 byte, out of stock.
  QCOMPARE(int(written[0]), 0);  // 1 ohm, the first E96 byte, out of stock
  QCOMPARE(int(written[1]), 1);
  // E96 range: from "10" ...
  QCOMPARE(Int16At(written, 996), 1);  // E96 range: from "10" ...
  // ... to "10M".
  QCOMPARE(Int16At(written, 998), 7);  // ... to "10M"
  QCOMPARE(Int16At(written, 1000), 0);
  // The file's leading bytes match the in-memory inventory after OK.
  QVERIFY(std::equal(State().inventory.bytes.begin(), State().inventory.bytes.end(), written.begin()));
}

void ValueDialogsTest::inventorySwitchesReachTheHandler() {
  int calls = 0;
  // The handler counts each notification that the inventory use or contents changed.
  Main().SetInventoryChangedHandler([&calls] { ++calls; });
  uitest::Trigger(Main(), QStringLiteral("Enable1"));
  QVERIFY(State().useCapInventory);
  uitest::Trigger(Main(), QStringLiteral("Enable2"));
  QVERIFY(State().useResInventory);
  // Each of the two switches notifies once.
  QCOMPARE(calls, 2);
  TfmInvent* w = OpenInventory("Edit1");
  QVERIFY(w);
  Click(*w, "CancelBtn");
  // Cancel does not notify; OK does, making three.
  QCOMPARE(calls, 2);
  w = OpenInventory("Edit1");
  QVERIFY(w);
  Click(*w, "OKBtn");
  QCOMPARE(calls, 3);
  // The handler is cleared because the lambda captures the local calls, which ends with this
  // function.
  Main().SetInventoryChangedHandler({});
}

// ---------------------------------------------------------------------------------------

void ValueDialogsTest::scenesArePictured() {
  // Each scene gets a fresh fixture through init, so a scene starts from a clean state and the
  // last fixture is still released by cleanup.
  for (const QString& scene : tavrin::ui::ValueDialogScenes()) {
    init();
    const QString file = f_->HomePath() + QStringLiteral("/") + scene + QStringLiteral(".png");
    QVERIFY2(tavrin::ui::SaveValueDialogScene(Main(), scene, file), qPrintable(scene));
    const QImage picture(file);
    QVERIFY2(picture.width() >= 300 && picture.height() >= 100, qPrintable(scene));
    // Pictures must be at least 300 x 100 and fit an 800 x 600 screen.
    QVERIFY2(picture.width() <= 800 && picture.height() <= 600, qPrintable(scene));
    // No scene raises a message; any that did are joined into the failure text.
    QVERIFY2(f_->presenter->shown.isEmpty(), qPrintable(f_->presenter->Texts().join('|')));
    // The scenes leave the stock and its switches as they were.
    QVERIFY(!State().useResInventory);
    // The inventory file still holds 996 bytes equal to 1, as with the defaults checked elsewhere.
    QCOMPARE(FileBytes(InventoryFile()).count(char(1)), 996);
  }
  // A name that is not a value-dialog scene is refused.
  QVERIFY(!tavrin::ui::SaveValueDialogScene(Main(), QStringLiteral("main"),
                                            f_->HomePath() + QStringLiteral("/x.png")));
}

// Creates the application and runs each private slot, with init before and cleanup after every
// one.
QTEST_MAIN(ValueDialogsTest)
#include "value_dialogs_test.moc"
