// The calculation window driven as the user drives it: the steps by list and arrows, the
// actions of each step, clicks on the schematic, leaving it, all held against the engine
// and the command line.
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <cmath>

#include "UiTestSupport.h"
#include "analysis/StagePolynomials.h"
#include "analysis/WorkingVectors.h"
#include "circuits/CalculationDisplay.h"
#include "circuits/Catalogue.h"
#include "circuits/DcAttenuation.h"
#include "circuits/Ratings.h"
#include "circuits/StandardValues.h"
#include "core/NumberFormat.h"
#include "core/Settings.h"
#include "ui/CalcCanvas.h"
#include "ui/TfmCalc.h"
#include "ui/TfmAdjCap.h"
#include "ui/TfmAdjRes.h"
#include "ui/TfmCirSel.h"
#include "ui/TfmParEnt.h"

using tavrin::circuits::CalcStep;
using tavrin::core::FilterKind;
using tavrin::ui::CalcCanvas;
using tavrin::ui::TfmCalc;
using tavrin::ui::TfmMain;
using uitest::Click;
using uitest::Edit;
using uitest::Find;
using uitest::Trigger;
using uitest::Type;

namespace {

// The per-stage arrays of the design state are indexed from 1 here, with ints; At converts those
// ints to the vector index type.
std::size_t At(int i) {
  return static_cast<std::size_t>(i);
}

// The same numbers the tests type into the entry window (0.5, 40, 1, 2, 5), passed to the command
// line with the Elliptic approximation.
const QStringList kBandpassArgs = {QStringLiteral("bandpass"), QStringLiteral("--apb"),    QStringLiteral("0.5"),
                                   QStringLiteral("--asb"),    QStringLiteral("40"),       QStringLiteral("--pass"),
                                   QStringLiteral("1"),        QStringLiteral("--stop"),   QStringLiteral("2"),
                                   QStringLiteral("--center"), QStringLiteral("5"),        QStringLiteral("--approx"),
                                   QStringLiteral("Elliptic")};

// Runs the command-line design with any extra options and JSON output, and waits synchronously for
// it. After 60 s without finishing it returns an empty object, and output that is not a JSON
// object also parses to an empty object. Either way the stage count comparison then fails.
QJsonObject CliDesign(const QStringList& extra) {
  QProcess cli;
  cli.start(QStringLiteral(TAVRIN_CLI_PATH),
            QStringList{QStringLiteral("design")} + kBandpassArgs + extra + QStringList{QStringLiteral("--json")});
  if (!cli.waitForFinished(60000)) return {};
  return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
}

// Check boxes and radio buttons take a click on their box or text, not anywhere in a wide
// row: the user aims at the box.
void Tick(const QObject& root, const char* name) {
  // QVERIFY2 returns from this void helper on failure, so the click is never made on a missing,
  // disabled or hidden button.
  auto* button = Find<QAbstractButton>(root, QString::fromLatin1(name));
  QVERIFY2(button && button->isEnabled() && button->isVisible(), name);
  // 8 px from the left, halfway down, lands on the indicator instead of the middle of a wide
  // button.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// What the stage's parameters come out as with the values in force.
tavrin::analysis::StageParameters Built(const tavrin::core::DesignState& s, int stage) {
  // The circuit and stage must exist at that index; the values in force are loaded into the
  // stage's polynomials, and the parameters are read with the type masked to 0x7F as elsewhere.
  const auto& cr = s.circuits[At(stage)];
  const auto& st = s.stages[At(stage)];
  const auto p = tavrin::analysis::BuildStagePolynomials(tavrin::analysis::LoadBuiltValues(cr), st, cr);
  return tavrin::analysis::ParametersOf(p, st.type & 0x7F);
}

}  // namespace

class CalculationWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test starts from a freshly made fixture with the main window shown.
  void init();
  // Dropping the fixture tears the windows down, so no state carries over to the next test.
  void cleanup();

  void everyStepIsReachedByListAndArrows();
  void valuesEqualTheCommandLine();
  void adjustValuesStepsAndResets();
  void standardResistorsFollowTheOption();
  void variationsAreOfferedAndKept();
  void parameterBoxAndValueSwitchToggle();
  void infoMarkerTellsTheDcAttenuation();
  void spiceCommandLivesWithTheWindow();
  void capacitorClickAdjustsAndKeepsTheStage();
  void userResistorSurvivesRecalculation();
  void leavingWarnsOnceAboutUnsettledCapacitors();
  void tenStagesRedrawQuickly();

 private:
  TfmMain& Main() { return *f_->main; }
  TfmCalc& Window() { return *Main().CalculationWindow(); }
  // Requirements typed in the entry window, Elliptic (or the slot) chosen, pairing and
  // cascading automatic, up to the selection window.
  void DesignUpToSelection(FilterKind kind, const QStringList& entries, int slot);
  // Every stage given its best-rated circuit (or the listed candidate), then Next.
  void SelectAndCalculate(const QList<int>& candidates = {});
  void GoToStep(CalcStep step);

  // Owned here; created in init and destroyed in cleanup.
  std::unique_ptr<uitest::Fixture> f_;
};

void CalculationWindowTest::init() {
  f_ = std::make_unique<uitest::Fixture>();
  f_->Make();
  f_->main->show();
  // The cascade criteria the command line uses.
  f_->main->State().firstStageCriteria = tavrin::core::DecodeCriteria("11121314", "11121314");
  f_->main->State().lastStageCriteria = tavrin::core::DecodeCriteria("01010101", "01010101");
  // Set before DesignUpToSelection runs, together with the criteria above.
  f_->main->State().useQ = false;
}

void CalculationWindowTest::cleanup() {
  f_.reset();
}

void CalculationWindowTest::DesignUpToSelection(FilterKind kind, const QStringList& entries, int slot) {
  TfmMain& w = Main();
  // Both automatic options are triggered before the design starts, so the pairing and cascade come
  // from the criteria set in init.
  Trigger(w, "Automatic1");
  Trigger(w, "Automatic2");
  w.StartDesign(kind);
  tavrin::ui::TfmParEnt& p = *w.RequirementsWindow();
  // Entries fill NumEdit1, NumEdit2, ... in order; CalcBtn computes and BitBtn1 moves on to the
  // graphs page.
  for (int i = 0; i < entries.size(); ++i) Type(Edit(p, QStringLiteral("NumEdit%1").arg(i + 1)), entries[i]);
  Click(p, "CalcBtn");
  Click(p, "BitBtn1");
  QWidget* graphs = w.Pages()->currentWidget();
  Click(*graphs, QStringLiteral("ApproxRadio%1").arg(slot));
  Click(*graphs, "NextBtn");
  // Fails the test unless the approximation page passed on to the selection window.
  QCOMPARE(w.Pages()->currentWidget(), static_cast<QWidget*>(w.CircuitSelectionWindow()));
}

void CalculationWindowTest::SelectAndCalculate(const QList<int>& candidates) {
  tavrin::ui::TfmCirSel& sel = *Main().CircuitSelectionWindow();
  for (int s = 1; s <= Main().State().stageCount; ++s) {
    sel.ShowStage(s);
    // The candidate list is indexed from 0 for stage 1; stages past its end take the best-rated
    // candidate.
    const int n = s <= candidates.size() ? candidates[s - 1] : tavrin::circuits::BestCandidate(Main().State(), s);
    sel.ShowCandidate(n);
    Click(sel, "SelectBtn");
  }
  Click(sel, "NextBtn");
  // Next must bring up the calculation window.
  QCOMPARE(Main().Pages()->currentWidget(), static_cast<QWidget*>(Main().CalculationWindow()));
}

void CalculationWindowTest::GoToStep(CalcStep step) {
  // The list row equals the step's position in Steps(), so the row is found by its index there.
  const auto& steps = Window().Steps();
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i] == step) {
      Find<QListWidget>(Window(), "StepList")->setCurrentRow(static_cast<int>(i));
      QCOMPARE(Window().CurrentStep(), step);
      return;
    }
  // Reached only when the design does not offer the step, such as Variations for a design without
  // variants.
  QFAIL("step not offered");
}

void CalculationWindowTest::everyStepIsReachedByListAndArrows() {
  DesignUpToSelection(FilterKind::Bandpass, {"0.5", "40", "1", "2", "5"}, 3);
  SelectAndCalculate();
  TfmCalc& win = Window();
  // This bandpass design comes out as four stages.
  QCOMPARE(int(Main().State().stageCount), 4);
  // Everything of the window is there on an 800 x 600 screen.
  Main().resize(800, 600);
  // Lets the resize and layout run before any geometry is read.
  QApplication::processEvents();
  QCOMPARE(Main().size(), QSize(800, 600));
  for (const char* name : {"StepHelp", "NextBtn", "CloseBtn", "StepForwardBtn", "CalcCanvas"}) {
    auto* w = Find<QWidget>(win, QString::fromLatin1(name));
    // Each widget's rectangle in main-window coordinates must lie inside the 800 x 600 window and
    // be no shorter than its minimum size hint.
    const QRect r(w->mapTo(&Main(), QPoint(0, 0)), w->size());
    QVERIFY2(QRect(QPoint(0, 0), Main().size()).contains(r), name);
    QVERIFY2(w->height() >= w->minimumSizeHint().height(), name);
  }
  // Saves a screenshot only when TAVRIN_SHOT names a file.
  if (qEnvironmentVariableIsSet("TAVRIN_SHOT")) Main().grab().save(qEnvironmentVariable("TAVRIN_SHOT"));
  // No circuit of this filter has a variant: nine steps, from "Freq. Response".
  const QStringList nine = {"Freq. Response", "Gain", "Components", "Compensation", "Adjust Values",
                            "Exact C Values", "Standard R Values", "User-Assigned R", "Final Response"};
  QCOMPARE(win.StepNames(), nine);
  QCOMPARE(win.StepCaption(), QStringLiteral("Step 1:"));
  auto* back = Find<QToolButton>(win, "StepBackBtn");
  auto* forward = Find<QToolButton>(win, "StepForwardBtn");
  auto* actions = Find<QStackedWidget>(win, "StepActions");
  auto* help = Find<QLabel>(win, "StepHelp");
  // Step 1 has no step before it.
  QVERIFY(!back->isEnabled());
  const char* pages[] = {"FreqResponseActions", "GainActions", "ComponentsActions", "CompensationActions",
                         "AdjustActions", "ExactCActions", "StandardRActions", "UserRActions", "FinalActions"};
  for (int n = 1; n <= 9; ++n) {
    QCOMPARE(win.CurrentStepNumber(), n);
    QCOMPARE(win.StepCaption(), QStringLiteral("Step %1:").arg(n));
    QCOMPARE(actions->currentWidget()->objectName(), QString::fromLatin1(pages[n - 1]));
    // AllSteps()[0] is Variations, so step n of this list is AllSteps()[n].
    const auto& step = tavrin::circuits::AllSteps()[At(n)];  // the list leaves out "Variations"
    QCOMPARE(help->text(), QString::fromLatin1(step.help));
    // Only the two value steps let parts be picked, each its own kind.
    const CalcCanvas::PickMode mode = win.Canvas()->CurrentPickMode();
    QCOMPARE(mode, step.step == CalcStep::ExactCValues    ? CalcCanvas::PickMode::Capacitor
                   : step.step == CalcStep::UserAssignedR ? CalcCanvas::PickMode::Resistor
                                                          : CalcCanvas::PickMode::None);
    // The last step is not clicked past, so the check below can find the forward arrow disabled.
    if (n < 9) QTest::mouseClick(forward, Qt::LeftButton);
  }
  QVERIFY(!forward->isEnabled());
  QVERIFY(back->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  QCOMPARE(win.CurrentStepNumber(), 8);
  // The list jumps anywhere.
  Find<QListWidget>(win, "StepList")->setCurrentRow(2);
  QCOMPARE(win.CurrentStep(), CalcStep::Components);
  QCOMPARE(win.StepCaption(), QStringLiteral("Step 3:"));
  // The characteristics and compensation windows come with the final response window.
  QVERIFY(!Find<QPushButton>(win, "ComponentsBtn")->isEnabled());
  QVERIFY(!Find<QPushButton>(win, "CompensateBtn")->isEnabled());

  // A capacitor is picked only where the capacitor cursor is active.
  GoToStep(CalcStep::ExactCValues);
  CalcCanvas& canvas = *win.Canvas();
  // Both rectangles come from the same schematic, so the picking rules of each step can be checked
  // at the same two points.
  const QRect c1 = canvas.PartRect(tavrin::circuits::PartKind::Capacitor, 1);
  const QRect r1 = canvas.PartRect(tavrin::circuits::PartKind::Resistor, 1);
  QVERIFY(!c1.isEmpty() && !r1.isEmpty());
  // In ExactCValues the capacitor is pickable and the resistor is not; the next step swaps the
  // two.
  QCOMPARE(canvas.PickablePartAt(c1.center())->number, 1);
  QVERIFY(!canvas.PickablePartAt(r1.center()).has_value());
  GoToStep(CalcStep::UserAssignedR);
  QVERIFY(canvas.PickablePartAt(r1.center())->kind == tavrin::circuits::PartKind::Resistor);
  QVERIFY(!canvas.PickablePartAt(c1.center()).has_value());
}

void CalculationWindowTest::valuesEqualTheCommandLine() {
  DesignUpToSelection(FilterKind::Bandpass, {"0.5", "40", "1", "2", "5"}, 3);
  SelectAndCalculate();
  TfmCalc& win = Window();
  // The JSON arrays run from 0 and the value tables from 1, hence i - 1 against At(i). Resistor
  // texts are compared with leading blanks trimmed, as the canvas shows them, while capacitor
  // texts are compared untrimmed.
  auto compare = [&](const QJsonObject& cli) {
    const QJsonArray stages = cli[QStringLiteral("stages")].toArray();
    QCOMPARE(stages.size(), int(Main().State().stageCount));
    for (int s = 1; s <= stages.size(); ++s) {
      const QJsonObject st = stages[s - 1].toObject();
      QCOMPARE(st[QStringLiteral("code")].toString(),
               QString::fromStdString(tavrin::circuits::CircuitKey(Main().State().stages[At(s)].type & 0x7F,
                                                                   Main().State().circuits[At(s)].CircuitNumber)));
      // Showing the stage makes the canvas content hold that stage's values.
      win.ShowStage(s);
      const auto& values = win.Canvas()->CurrentContent().values;
      const QJsonArray r = st[QStringLiteral("R")].toArray();
      for (int i = 1; i <= r.size(); ++i)
        QCOMPARE(QString::fromStdString(values.resistor[At(i)].text),
                 QString::fromStdString(tavrin::core::TrimLeadingBlanks(
                     tavrin::core::FormatResistance(r[i - 1].toObject()[QStringLiteral("value")].toDouble()))));
      const QJsonArray c = st[QStringLiteral("C")].toArray();
      for (int j = 1; j <= c.size(); ++j)
        QCOMPARE(QString::fromStdString(values.capacitor[At(j)].text),
                 QString::fromStdString(
                     tavrin::core::FormatCapacitance(c[j - 1].toObject()[QStringLiteral("value")].toDouble())));
    }
  };
  compare(CliDesign({}));
  // Each option ticked in the window is compared with the command line run with the matching flag.
  GoToStep(CalcStep::StandardRValues);
  Tick(win, "StandardRChk");
  compare(CliDesign({QStringLiteral("--standard-r")}));
  Tick(win, "Strategy2Radio");
  compare(CliDesign({QStringLiteral("--standard-r"), QStringLiteral("--strategy"), QStringLiteral("2")}));
  // Strategy 1 is restored and standard resistors turned off, so the capacitor comparison below
  // has only --all-caps-standard in force.
  Tick(win, "Strategy1Radio");
  Tick(win, "StandardRChk");
  GoToStep(CalcStep::ExactCValues);
  Tick(win, "AllCapsStandardChk");
  compare(CliDesign({QStringLiteral("--all-caps-standard")}));
}

void CalculationWindowTest::adjustValuesStepsAndResets() {
  DesignUpToSelection(FilterKind::Bandpass, {"0.5", "40", "1", "2", "5"}, 3);
  SelectAndCalculate();
  TfmCalc& win = Window();
  tavrin::core::DesignState& s = Main().State();
  win.ShowStage(2);
  GoToStep(CalcStep::AdjustValues);
  QVERIFY(Find<QRadioButton>(win, "AllCapacitorsRadio")->isChecked());
  const auto before = s.circuits[2];
  // The stage's wp and Qp before the step, for the comparison after it.
  const auto built = Built(s, 2);
  Click(win, "ValueUpBtn");
  const auto& after = s.circuits[2];
  // One E12 step: 10 nF -> 12 nF, 82 nF -> 100 nF; every resistor follows the other way.
  const double r = after.C[1].Value / before.C[1].Value;
  const auto e12 = tavrin::circuits::IsStandardCapacitor(after.C[1].Value);
  QVERIFY(e12.standard);
  QVERIFY(r > 1.09 && r < 1.23);
  // Each resistor times r gives back its old value, so each RC product, and with it the pole, is
  // unchanged.
  for (int i = 1; i <= after.ResistorCount; ++i) QVERIFY(std::fabs(after.R[At(i)].Value * r / before.R[At(i)].Value - 1) < 1e-12);
  // The labels show the new values, and the stage keeps its parameters.
  QCOMPARE(QString::fromStdString(win.Canvas()->CurrentContent().values.capacitor[1].text),
           QString::fromStdString(tavrin::core::FormatCapacitance(after.C[1].Value)));
  // wp and Qp of the values in force agree with those before the step to within 1e-9.
  QVERIFY(std::fabs(*Built(s, 2).wp / *built.wp - 1) < 1e-9);
  QVERIFY(std::fabs(*Built(s, 2).Qp / *built.Qp - 1) < 1e-9);
  // Back to the selection and on again: the step is remembered.
  Click(win, "BackBtn");
  QCOMPARE(Main().Pages()->currentWidget(), static_cast<QWidget*>(Main().CircuitSelectionWindow()));
  // The selection window returns to the stage the calculation window was showing.
  QCOMPARE(Main().CircuitSelectionWindow()->CurrentStage(), 2);
  Click(*Main().CircuitSelectionWindow(), "NextBtn");
  QCOMPARE(s.circuits[2].C[1].Value, after.C[1].Value);
  // Reset brings the automatic choice back.
  win.ShowStage(2);
  GoToStep(CalcStep::AdjustValues);
  // Reset must give back the capacitor and, to within 1e-9, each resistor of the copy taken before
  // the step.
  Click(win, "ResetValuesBtn");
  QCOMPARE(s.circuits[2].C[1].Value, before.C[1].Value);
  for (int i = 1; i <= before.ResistorCount; ++i)
    QVERIFY(std::fabs(s.circuits[2].R[At(i)].Value / before.R[At(i)].Value - 1) < 1e-9);
}

void CalculationWindowTest::standardResistorsFollowTheOption() {
  DesignUpToSelection(FilterKind::Bandpass, {"0.5", "40", "1", "2", "5"}, 3);
  SelectAndCalculate();
  TfmCalc& win = Window();
  tavrin::core::DesignState& s = Main().State();
  GoToStep(CalcStep::StandardRValues);
  auto* option = Find<QCheckBox>(win, "StandardRChk");
  QCOMPARE(option->text(), QStringLiteral(" Standard 1%"));
  // A copy of the computed values, to check that switching standard resistors off restores them.
  const auto exact = s.circuits;
  Tick(win, "StandardRChk");
  for (int st = 1; st <= s.stageCount; ++st)
    for (int i = 1; i <= s.circuits[At(st)].ResistorCount; ++i) {
      // With the option on, every resistor of every stage is marked standard and lies in the 1%
      // series.
      QVERIFY(s.circuits[At(st)].R[At(i)].IsStandard);
      QVERIFY(tavrin::circuits::IsStandardResistor(s.circuits[At(st)].R[At(i)].Value, 1).standard);
    }
  // Off again: every computed value comes back and no mark stays.
  Tick(win, "StandardRChk");
  for (int st = 1; st <= s.stageCount; ++st)
    for (int i = 1; i <= s.circuits[At(st)].ResistorCount; ++i) {
      QVERIFY(!s.circuits[At(st)].R[At(i)].IsStandard);
      QVERIFY(std::fabs(s.circuits[At(st)].R[At(i)].Value / exact[At(st)].R[At(i)].Value - 1) < 1e-12);
    }
  // The caption names the resistor tolerance.
  s.characteristics.RTolerance = 5;
  // The caption is rebuilt from the tolerance only when Refresh runs.
  win.Refresh();
  QCOMPARE(option->text(), QStringLiteral(" Standard 5%"));
  s.characteristics.RTolerance = 10;
  win.Refresh();
  QCOMPARE(option->text(), QStringLiteral(" Standard 10%"));
}

void CalculationWindowTest::variationsAreOfferedAndKept() {
  // A Butterworth lowpass of order 4 built with unity-gain Sallen-Key stages, which offer
  // " C2 variable".
  DesignUpToSelection(FilterKind::Lowpass, {"1", "30", "1", "3"}, 0);
  tavrin::core::DesignState& s = Main().State();
  QList<int> first;
  // Candidate 1 for every stage is the unity-gain Sallen-Key circuit that offers the variation.
  for (int k = 1; k <= s.stageCount; ++k) first << 1;
  SelectAndCalculate(first);
  TfmCalc& win = Window();
  // With a variant available, Variations is added as the first of ten steps, and the window opens
  // on it.
  QCOMPARE(win.StepNames().size(), 10);
  QCOMPARE(win.StepNames().first(), QStringLiteral("Variations"));
  QCOMPARE(win.CurrentStep(), CalcStep::Variations);
  const int stage = s.stageCount;  // a second-order stage
  QCOMPARE(s.stages[At(stage)].type & 0x7F, int(tavrin::core::ptSLP));
  win.ShowStage(stage);
  auto* c2 = Find<QCheckBox>(win, "C2VariableChk");
  auto* equal = Find<QCheckBox>(win, "EqualComponentsChk");
  QVERIFY(c2->isEnabled());
  QVERIFY(!c2->isChecked());
  // The C2/C1 ratio before the change, so the test can see the recomputation change it.
  const double ratio = s.circuits[At(stage)].C[2].Value / s.circuits[At(stage)].C[1].Value;
  Tick(win, "C2VariableChk");
  QVERIFY(s.circuits[At(stage)].C2Variable);
  // "Equal components" is disabled while C2 is variable.
  QVERIFY(!equal->isEnabled());
  QVERIFY(s.circuits[At(stage)].C[2].Value / s.circuits[At(stage)].C[1].Value != ratio);
  // Back and Next keep the choice for the stage.
  Click(win, "BackBtn");
  Click(*Main().CircuitSelectionWindow(), "NextBtn");
  win.ShowStage(stage);
  // The choice is kept in the stage's circuit data and the box reflects it again after the round
  // trip.
  QVERIFY(s.circuits[At(stage)].C2Variable);
  QVERIFY(Find<QCheckBox>(win, "C2VariableChk")->isChecked());
}

void CalculationWindowTest::parameterBoxAndValueSwitchToggle() {
  DesignUpToSelection(FilterKind::Bandpass, {"0.5", "40", "1", "2", "5"}, 3);
  SelectAndCalculate();
  TfmCalc& win = Window();
  CalcCanvas& canvas = *win.Canvas();
  QCOMPARE(win.ParameterMode(), tavrin::circuits::ParameterDisplay::Design);
  QVERIFY(canvas.CurrentContent().parameterLines.first().contains(QStringLiteral("as designed")));
  // A click inside the parameter box switches it from the design values to the values as built.
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.ParameterBoxRect().center());
  QCOMPARE(win.ParameterMode(), tavrin::circuits::ParameterDisplay::AsBuilt);
  QVERIFY(canvas.CurrentContent().parameterLines.first().contains(QStringLiteral("as built")));
  // Computed values differ from the ones to build once the resistors are standard.
  GoToStep(CalcStep::StandardRValues);
  Tick(win, "StandardRChk");
  // A reference into the stage's resistor table, read after the standard values have been applied.
  const auto& r = Main().State().circuits[1].R;
  const std::string inForce = canvas.CurrentContent().values.resistor[1].text;
  // A click on the value switch shows the computed (exact) values, while the text taken before it
  // showed the standard value in force.
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.ValueSwitchRect().center());
  QCOMPARE(win.ValueMode(), tavrin::circuits::ValueDisplay::Computed);
  QCOMPARE(canvas.CurrentContent().values.resistor[1].text,
           tavrin::core::TrimLeadingBlanks(tavrin::core::FormatResistance(r[1].ExactValue)));
  QCOMPARE(inForce, tavrin::core::TrimLeadingBlanks(tavrin::core::FormatResistance(r[1].Value)));
  // As built, the standard values move the stage a little; the box says by how much.
  const QString deviation = canvas.CurrentContent().parameterLines[1];
  QVERIFY2(deviation.contains(QLatin1Char('%')), qPrintable(deviation));
}

void CalculationWindowTest::infoMarkerTellsTheDcAttenuation() {
  DesignUpToSelection(FilterKind::Bandpass, {"0.5", "40", "1", "2", "5"}, 3);
  tavrin::core::DesignState& s = Main().State();
  // Stage 1 of this design is a lowpass notch; candidate 1 for it is the circuit with the input
  // divider.
  QCOMPARE(s.stages[1].type & 0x7F, int(tavrin::core::ptSLPN));
  // SLPN01 divides its input at DC.
  SelectAndCalculate({1});
  TfmCalc& win = Window();
  CalcCanvas& canvas = *win.Canvas();
  QVERIFY(!canvas.InfoMarkerRect().isEmpty());
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.InfoMarkerRect().center());
  // The click shows exactly one message through the fixture's presenter.
  QCOMPARE(f_->presenter->shown.size(), 1);
  const QString text = f_->presenter->shown.first().text;
  const auto& cr = s.circuits[1];
  // The divider ratio (R3 + R6)/R6. For example, R3 = R6 gives 2, or about 6.02 dB.
  const double factor = (cr.R[3].Value + cr.R[6].Value) / cr.R[6].Value;
  QVERIFY2(text.startsWith(QStringLiteral("DC input attenuated ")), qPrintable(text));
  QVERIFY2(text.endsWith(QStringLiteral("dB by resistors R3 and R6.")), qPrintable(text));
  // The fourth blank-separated word is the figure with "dB" attached; the figure must be within
  // 0.01 dB of 20 log10 of the divider ratio.
  const double db = text.section(QLatin1Char(' '), 3, 3).remove(QStringLiteral("dB")).toDouble();
  QVERIFY2(std::fabs(db - 20 * std::log10(factor)) < 0.01, qPrintable(text));
  // A stage without a divider has no marker.
  win.ShowStage(3);
  QVERIFY(canvas.InfoMarkerRect().isEmpty());
}

void CalculationWindowTest::spiceCommandLivesWithTheWindow() {
  DesignUpToSelection(FilterKind::Bandpass, {"0.5", "40", "1", "2", "5"}, 3);
  auto* spice = Find<QAction>(Main(), "CreateSPICEnetlist1");
  // The SPICE command is enabled only while the calculation window is current: off at selection,
  // on after Next, off again after Back.
  QVERIFY(!spice->isEnabled());
  SelectAndCalculate();
  QVERIFY(spice->isEnabled());
  Click(Window(), "BackBtn");
  QVERIFY(!spice->isEnabled());
}

// Answers the value dialog a click opens: types the entry and presses OK.
template <typename Dialog>
void AnswerDialog(QObject* root, const char* edit, const QString& entry, bool* seen) {
  // The click that opens the dialog may let timers run before the dialog is up: look
  // again until it is there.
  auto* poll = new QTimer;
  // AnswerDialog has to be called before the click that opens the dialog. It polls every 10 ms and
  // picks the last visible dialog of the type under root. The timer has no parent and deletes
  // itself only once a dialog is found, and seen must outlive that moment.
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [=] {
    Dialog* dialog = nullptr;
    for (Dialog* d : root->findChildren<Dialog*>())
      if (d->isVisible()) dialog = d;
    if (!dialog) return;
    poll->stop();
    poll->deleteLater();
    *seen = true;
    // The named edit and an OKBtn button must exist in the dialog; the entry is set and OK pressed
    // while the dialog's own event loop runs.
    dialog->template findChild<QLineEdit*>(QString::fromLatin1(edit))->setText(entry);
    dialog->template findChild<QAbstractButton*>(QStringLiteral("OKBtn"))->click();
    // A refused entry keeps the dialog open; the test then fails instead of waiting.
    if (dialog->isVisible()) dialog->reject();
  });
  poll->start();
}

void CalculationWindowTest::capacitorClickAdjustsAndKeepsTheStage() {
  // Sallen-Key stages of gain 1 + R4/R3 take a new capacitor in closed form.
  DesignUpToSelection(FilterKind::Lowpass, {"1", "30", "1", "3"}, 0);
  tavrin::core::DesignState& s = Main().State();
  // Candidate 2 for both stages, the Sallen-Key circuit with gain 1 + R4/R3.
  SelectAndCalculate({2, 2});
  TfmCalc& win = Window();
  win.ShowStage(2);
  GoToStep(CalcStep::ExactCValues);
  const auto before = Built(s, 2);
  const double exact = s.circuits[2].C[1].Value;
  // 5% above the computed C1, entered in the formatted form the dialog shows.
  const double wanted = exact * 1.05;
  bool seen = false;
  AnswerDialog<tavrin::ui::TfmAdjCap>(&Main(), "CapEdit", QString::fromStdString(tavrin::core::FormatCapacitance(wanted)),
                                      &seen);
  CalcCanvas& canvas = *win.Canvas();
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.PartRect(tavrin::circuits::PartKind::Capacitor, 1).center());
  QVERIFY(seen);
  const auto& cr = s.circuits[2];
  QVERIFY(cr.ExactTaken);
  // Within 0.1% only, because the entry went through formatting; ExactValue still holds the
  // computed value.
  QVERIFY(std::fabs(cr.C[1].Value / wanted - 1) < 1e-3);
  QCOMPARE(cr.C[1].ExactValue, exact);
  // The resistors followed: the stage keeps its pole frequency and Q.
  const auto after = Built(s, 2);
  // wp and Qp of the values in force agree with those before the change to within 1e-9.
  QVERIFY(std::fabs(*after.wp / *before.wp - 1) < 1e-9);
  QVERIFY(std::fabs(*after.Qp / *before.Qp - 1) < 1e-9);
  QCOMPARE(QString::fromStdString(canvas.CurrentContent().values.capacitor[1].text),
           QString::fromStdString(tavrin::core::FormatCapacitance(cr.C[1].Value)));
  // Kept in the capacitor memory: a recomputation from it brings the value back.
  GoToStep(CalcStep::StandardRValues);
  // Ticking standard resistors recomputes the whole design, and C1 must keep the value the user
  // entered.
  Tick(win, "StandardRChk");
  QVERIFY(std::fabs(s.circuits[2].C[1].Value / wanted - 1) < 1e-3);
}

void CalculationWindowTest::userResistorSurvivesRecalculation() {
  DesignUpToSelection(FilterKind::Bandpass, {"0.5", "40", "1", "2", "5"}, 3);
  SelectAndCalculate();
  TfmCalc& win = Window();
  tavrin::core::DesignState& s = Main().State();
  win.ShowStage(3);
  GoToStep(CalcStep::UserAssignedR);
  bool seen = false;
  // "4.7K" is entered for R2 of stage 3, which must be stored as the user value 4700 and shown as
  // typed.
  AnswerDialog<tavrin::ui::TfmAdjRes>(&Main(), "ResEdit", QStringLiteral("4.7K"), &seen);
  CalcCanvas& canvas = *win.Canvas();
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.PartRect(tavrin::circuits::PartKind::Resistor, 2).center());
  QVERIFY(seen);
  QVERIFY(s.circuits[3].R[2].UserAssigned);
  QCOMPARE(s.circuits[3].R[2].UserValue, 4700.0);
  QCOMPARE(canvas.CurrentContent().values.resistor[2].text, std::string("4.7K"));
  // Standard resistors on and off again, a whole recomputation each: the user's value stays.
  GoToStep(CalcStep::StandardRValues);
  // Two ticks turn standard resistors on and off, each one a full recomputation.
  Tick(win, "StandardRChk");
  Tick(win, "StandardRChk");
  QVERIFY(s.circuits[3].R[2].UserAssigned);
  QCOMPARE(s.circuits[3].R[2].UserValue, 4700.0);
  // The stage is shown again so the canvas labels are rebuilt from the state.
  win.ShowStage(3);
  QCOMPARE(canvas.CurrentContent().values.resistor[2].text, std::string("4.7K"));
}

void CalculationWindowTest::leavingWarnsOnceAboutUnsettledCapacitors() {
  // Unity-gain Sallen-Key stages: C2 comes from the stage's Q and is rarely an E12 value.
  DesignUpToSelection(FilterKind::Lowpass, {"1", "30", "1", "3"}, 0);
  tavrin::core::DesignState& s = Main().State();
  SelectAndCalculate({1, 1});
  TfmCalc& win = Window();
  QList<int> unsettled;
  // Each stage is counted at most once, at its first capacitor off the E12 series, which is why
  // break follows the append.
  for (int st = 1; st <= s.stageCount; ++st) {
    const auto& cr = s.circuits[At(st)];
    for (int j = 1; j <= cr.CapacitorCount; ++j)
      if (!tavrin::circuits::IsStandardCapacitor(cr.C[At(j)].Value).standard) {
        unsettled << st;
        break;
      }
  }
  QVERIFY2(unsettled.size() == 2, "both stages need a capacitor off the series");
  // Stage 1's C1 set by hand (smaller, which the minimum C2/C1 ratio allows).
  win.ShowStage(1);
  GoToStep(CalcStep::ExactCValues);
  bool seen = false;
  AnswerDialog<tavrin::ui::TfmAdjCap>(
      &Main(), "CapEdit", QString::fromStdString(tavrin::core::FormatCapacitance(s.circuits[1].C[1].Value * 0.97)), &seen);
  CalcCanvas& canvas = *win.Canvas();
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.PartRect(tavrin::circuits::PartKind::Capacitor, 1).center());
  QVERIFY(seen);
  QVERIFY(s.circuits[1].ExactTaken);
  // Cancel stays; the warning names the stage that is neither adjusted nor standard.
  f_->presenter->answers = {QMessageBox::Cancel};
  Click(win, "NextBtn");
  // Stage 1 no longer counts, since its capacitor was set by hand; only stage 2 is named.
  QCOMPARE(f_->presenter->Texts(),
           QStringList{QStringLiteral("Stage 2 does not have all capacitors set to exact values or standard values")});
  QCOMPARE(f_->presenter->shown.first().buttons, tavrin::approx::MessageButtons::IgnoreCancel);
  QVERIFY(!Find<QLabel>(win, "NextNote")->isVisible());
  // Once per design.
  Click(win, "NextBtn");
  // The second Next shows no new message; the note next to Next shows instead.
  QCOMPARE(f_->presenter->shown.size(), 1);
  QVERIFY(Find<QLabel>(win, "NextNote")->isVisible());
}

void CalculationWindowTest::tenStagesRedrawQuickly() {
  // A Butterworth lowpass of order 20: ten stages.
  DesignUpToSelection(FilterKind::Lowpass, {"0.5", "70", "1", "1.6"}, 0);
  QCOMPARE(int(Main().State().stageCount), 10);
  SelectAndCalculate();
  TfmCalc& win = Window();
  GoToStep(CalcStep::StandardRValues);
  auto* option = Find<QCheckBox>(win, "StandardRChk");
  QElapsedTimer timer;
  qint64 worst = 0;
  for (int k = 0; k < 6; ++k) {
    timer.start();
    // Each click toggles the option, and repaint draws the stage synchronously, so the timed span
    // covers both steps; the worst of six is kept in nanoseconds.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    win.Canvas()->repaint();
    worst = std::max(worst, timer.nsecsElapsed());
  }
  // Reported, not asserted: the figure depends on the machine.
  qInfo("ten stages: standard resistors switched and the stage redrawn in at most %.2f ms", static_cast<double>(worst) / 1e6);
  // Six toggles, an even number, leave the option off.
  QVERIFY(Main().State().standardResistors == false);
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included here for
// QTEST_MAIN to build and run the slots.
QTEST_MAIN(CalculationWindowTest)
#include "calculation_window_test.moc"
