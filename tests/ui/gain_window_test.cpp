// The gain windows driven as the user drives them: "Filter Gain" on a built elliptic
// bandpass of four stages held against the command line, and "Adjust stage gains" with
// its enabling rules, a refused gain, a fixed gain and the lowpass notch's DC gain.
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "UiTestSupport.h"
#include "approx/Calculate.h"
#include "approx/SpecEntry.h"
#include "circuits/BuiltFilter.h"
#include "circuits/GainDistribution.h"
#include "core/NumberFormat.h"
#include "core/Settings.h"
#include "stages/Cascading.h"
#include "ui/GainScreenshots.h"
#include "ui/HelpWindow.h"
#include "ui/TfmGain.h"
#include "ui/Tfmgainad.h"

using tavrin::ui::GainGrid;
using tavrin::ui::TfmGain;
using tavrin::ui::Tfmgainad;
using tavrin::ui::TfmMain;
using uitest::Click;
using uitest::Edit;
using uitest::Find;
using uitest::Type;

namespace {

std::size_t At(int i) {
  return static_cast<std::size_t>(i);
}

// The requirements of every design here, as the command line takes them.
const QStringList kRequirements = {
    QStringLiteral("bandpass"), QStringLiteral("--apb"),    QStringLiteral("0.5"), QStringLiteral("--asb"),
    QStringLiteral("40"),       QStringLiteral("--pass"),   QStringLiteral("1"),   QStringLiteral("--stop"),
    QStringLiteral("2"),        QStringLiteral("--center"), QStringLiteral("5"),   QStringLiteral("--approx"),
    QStringLiteral("Elliptic")};

QJsonObject CliDesign(const QStringList& extra) {
  QProcess cli;
  cli.start(QStringLiteral(TAVRIN_CLI_PATH), QStringList{QStringLiteral("design")} + kRequirements + extra +
                                                 QStringList{QStringLiteral("--json")});
  if (!cli.waitForFinished(60000)) return {};
  return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
}

QString Fixed(double x, int width, int decimals) {
  return QString::fromStdString(tavrin::core::FormatFixed(x, width, decimals));
}

// The same requirements through the engine on the window's design, circuits by code (empty:
// best rated) and the cascade criteria the command line uses; the design is then where the
// calculation window has it.
bool BuildDesign(TfmMain& main, const std::vector<std::string>& circuits,
                 const std::string& overallGain = "1", int stageCount = 4, const std::string& asb = "40") {
  namespace core = tavrin::core;
  namespace approx = tavrin::approx;
  core::DesignState& s = main.State();
  core::ResetDesign(s);
  approx::CalculateRequest request;
  request.entries = approx::DefaultEntries(core::FilterKind::Bandpass, core::FrequencyUnit::Hz, false);
  request.entries.apb = "0.5";
  request.entries.asb = asb;
  request.entries.pass = "1";
  request.entries.stop = "2";
  request.entries.center = "5";
  request.entries.gain = overallGain;
  request.entries.passUnit = request.entries.stopUnit = request.entries.centerUnit = approx::EntryUnit::kHz;
  if (main.AppPaths()) request.besselTable = main.AppPaths()->programData / "BessRoot.dat";
  if (approx::Calculate(s, request).status != approx::CalculateStatus::Completed) return false;
  const int elliptic = static_cast<int>(core::Approximation::Elliptic);
  core::SetCurrentSlot(s, elliptic);
  s.chosenSlot = static_cast<std::int16_t>(elliptic);
  s.firstStageCriteria = core::DecodeCriteria("11121314", "11121314");
  s.lastStageCriteria = core::DecodeCriteria("01010101", "01010101");
  tavrin::stages::PairAndCascade(s);
  if (s.stageCount != stageCount) return false;
  tavrin::circuits::FilterBuildOptions options;
  options.circuits = circuits;
  if (tavrin::circuits::BuildFilter(s, options)) return false;
  s.designStep = 7;
  return true;
}

// The blue run across the middle of a stage's level cell.
int BlueWidth(const QImage& image, const QRect& cell) {
  int blue = 0;
  const int y = cell.center().y();
  for (int x = cell.left(); x <= cell.right(); ++x)
    if (image.pixelColor(x, y) == QColor(0, 0, 255)) ++blue;
  return blue;
}

}  // namespace

class GainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void gridAndPanelShowWhatTheCommandLinePrints();
  void constrainedStageAndLevelBars();
  void adjustingNeedsAFreeOrFixedStage();
  void acceptAndResetFollowTheEntry();
  void fixingAStageGainGivesTheCommandLinesActualGain();
  void lowpassNotchGainIsTypedAtDc();
  void moreThanFourStagesScroll();
  void scenesFitTheScreen();

 private:
  TfmMain& Main() { return *f_->main; }
  // "Adjust stage gains" of the summary, open over it.
  Tfmgainad* OpenAdjuster(TfmGain& gain);

  std::unique_ptr<uitest::Fixture> f_;
};

void GainWindowTest::init() {
  f_ = std::make_unique<uitest::Fixture>();
  f_->Make();
  f_->main->show();
}

void GainWindowTest::cleanup() {
  f_.reset();
}

Tfmgainad* GainWindowTest::OpenAdjuster(TfmGain& gain) {
  Click(gain, QStringLiteral("AdjustGainsBtn"));
  Tfmgainad* adjust = gain.Adjuster();
  return adjust && adjust->isVisible() ? adjust : nullptr;
}

void GainWindowTest::gridAndPanelShowWhatTheCommandLinePrints() {
  QVERIFY(BuildDesign(Main(), {}, "10"));
  const QJsonObject cli = CliDesign({QStringLiteral("--gain"), QStringLiteral("10")});
  const QJsonArray stages = cli[QStringLiteral("stages")].toArray();
  QCOMPARE(stages.size(), 4);

  TfmGain gain(Main(), 2, &Main());
  gain.show();
  QCOMPARE(int(Main().State().currentStage), 2);
  QCOMPARE(gain.windowTitle(), QStringLiteral("Filter Gain"));
  QCOMPARE(Find<QLabel>(gain, QStringLiteral("SpecifiedDb"))->text(), QStringLiteral("20.0000"));
  QCOMPARE(Find<QLabel>(gain, QStringLiteral("SpecifiedVv"))->text(), QStringLiteral("10.0000"));
  const double actual = cli[QStringLiteral("actualGain")].toDouble();
  QCOMPARE(Find<QLabel>(gain, QStringLiteral("ActualVv"))->text(), Fixed(actual, 7, 4));
  QCOMPARE(Find<QLabel>(gain, QStringLiteral("ActualDb"))->text(), Fixed(20 * std::log10(actual), 7, 4));

  GainGrid& grid = *gain.Grid();
  const QStringList headers = {QStringLiteral("Stage"), QStringLiteral("Optimal\nGain"),
                               QStringLiteral("Gain\nConstraint"), QStringLiteral("Actual\nGain"),
                               QStringLiteral("Dynamic\nRange")};
  for (int c = 0; c < GainGrid::ColumnCount; ++c) QCOMPARE(grid.horizontalHeaderItem(c)->text(), headers[c]);
  QCOMPARE(grid.rowCount(), 4);
  for (int s = 1; s <= 4; ++s) {
    const QJsonObject j = stages[s - 1].toObject();
    const tavrin::core::Stage& st = Main().State().stages[At(s)];
    const double requested = j[QStringLiteral("requestedGain")].toDouble();
    const double circuit = j[QStringLiteral("circuitGain")].toDouble();
    QCOMPARE(gain.CellText(s, GainGrid::StageColumn), QString::number(s));
    QCOMPARE(gain.CellText(s, GainGrid::OptimalColumn),
             Fixed(tavrin::circuits::DisplayedGain(st, requested), 7, 5));
    QCOMPARE(gain.CellText(s, GainGrid::ConstraintColumn), QString());
    QCOMPARE(gain.CellText(s, GainGrid::ActualColumn),
             Fixed(tavrin::circuits::DisplayedGain(st, circuit), 7, 5));
    QCOMPARE(grid.item(s - 1, GainGrid::OptimalColumn)->foreground().color(), QColor(Qt::black));
  }
  // The two lowpass notches lead the cascade and show their gains at DC, (wz/wp)^2 above
  // the high-frequency gain their records hold.
  for (int s = 1; s <= 2; ++s) {
    QCOMPARE(stages[s - 1].toObject()[QStringLiteral("type")].toString(), QStringLiteral("SLPN"));
    const tavrin::core::Stage& st = Main().State().stages[At(s)];
    const double ratio = st.wz / st.wp;
    const double record = Main().State().circuits[At(s)].CircuitGain;
    QCOMPARE(gain.CellText(s, GainGrid::ActualColumn), Fixed(record * ratio * ratio, 7, 5));
    QVERIFY(gain.CellText(s, GainGrid::ActualColumn) != Fixed(record, 7, 5));
  }

  // The columns share the grid's width 15 : 20 : 20 : 20 : 25.
  const int total = grid.viewport()->width();
  int sum = 0;
  for (int c = 0; c < GainGrid::ColumnCount; ++c) {
    const double wanted = total * GainGrid::SharePercent(c) / 100.0;
    QVERIFY2(std::abs(grid.columnWidth(c) - wanted) <= 1.0, qPrintable(QString::number(c)));
    sum += grid.columnWidth(c);
  }
  QCOMPARE(sum, total);
  QVERIFY(!grid.verticalScrollBar()->isVisible());

  Click(gain, QStringLiteral("HelpBtn"));
  QVERIFY(Main().Help());
  QCOMPARE(Main().Help()->CurrentPage(), QStringLiteral("gain.html"));
  Click(gain, QStringLiteral("OkBtn"));
  QVERIFY(!gain.isVisible());
  QCOMPARE(gain.result(), int(QDialog::Accepted));
}

void GainWindowTest::constrainedStageAndLevelBars() {
  const std::vector<std::string> codes = {"SLPN04", "SLPN08", "SHPN07", "SHPN07"};
  QVERIFY(BuildDesign(Main(), codes));
  const QJsonArray stages =
      CliDesign({QStringLiteral("--circuits"),
                 QStringLiteral("SLPN04,SLPN08,SHPN07,SHPN07")})[QStringLiteral("stages")]
          .toArray();
  QCOMPARE(stages.size(), 4);

  TfmGain gain(Main(), 1, &Main());
  gain.show();
  QVERIFY(QTest::qWaitForWindowExposed(&gain));
  GainGrid& grid = *gain.Grid();
  const QImage image = grid.viewport()->grab().toImage();
  for (int s = 1; s <= 4; ++s) {
    const QJsonObject j = stages[s - 1].toObject();
    const bool constrained = j[QStringLiteral("gainConstrained")].toBool();
    QCOMPARE(constrained, s == 1);  // the Fliege notch forces its gain
    const QString actual = Fixed(tavrin::circuits::DisplayedGain(Main().State().stages[At(s)],
                                                                 j[QStringLiteral("circuitGain")].toDouble()),
                                 7, 5);
    QCOMPARE(gain.CellText(s, GainGrid::ActualColumn), actual);
    QCOMPARE(gain.CellText(s, GainGrid::ConstraintColumn), constrained ? actual : QString());

    // The blue bar is Level percent of a white box 80 % of the cell wide.
    const double level = j[QStringLiteral("level")].toDouble();
    QVERIFY(std::abs(gain.LevelOf(s) - level) < 1e-9);
    const QRect cell = grid.visualRect(grid.model()->index(s - 1, GainGrid::LevelColumn));
    const double expected = 0.8 * cell.width() * level / 100;
    QVERIFY2(std::abs(BlueWidth(image, cell) - expected) <= 2.0,
             qPrintable(QStringLiteral("stage %1: %2 blue pixels, %3 expected")
                            .arg(s)
                            .arg(BlueWidth(image, cell))
                            .arg(expected)));
  }
  // The levels differ (100 behind the forced gain, about 14 after it), so the bars do.
  QVERIFY(gain.LevelOf(1) > 99.999);
  QVERIFY(gain.LevelOf(2) < 50);

  // A stage whose circuit forces its gain gets no tab.
  Tfmgainad* adjust = OpenAdjuster(gain);
  QVERIFY(adjust);
  auto* tabs = Find<QTabBar>(*adjust, QStringLiteral("GainTabs"));
  QCOMPARE(tabs->count(), 3);
  QCOMPARE(tabs->tabText(0), QStringLiteral("Stage 2"));
  QCOMPARE(tabs->tabText(2), QStringLiteral("Stage 4"));
}

void GainWindowTest::adjustingNeedsAFreeOrFixedStage() {
  // Every circuit forces its gain: nothing to adjust.
  QVERIFY(BuildDesign(Main(), {"SLPN04", "SLPN05", "SHPN04", "SHPN04"}));
  {
    TfmGain gain(Main(), 1, &Main());
    gain.show();
    for (int s = 1; s <= 4; ++s)
      QCOMPARE(gain.CellText(s, GainGrid::ConstraintColumn), gain.CellText(s, GainGrid::ActualColumn));
    QVERIFY(!Find<QPushButton>(gain, QStringLiteral("AdjustGainsBtn"))->isEnabled());
  }
  // A stage the user fixed earlier can be adjusted again, forced gain or not.
  tavrin::circuits::FixStageGain(Main().State(), 3, 1.5);
  TfmGain gain(Main(), 1, &Main());
  gain.show();
  QVERIFY(Find<QPushButton>(gain, QStringLiteral("AdjustGainsBtn"))->isEnabled());
  Tfmgainad* adjust = OpenAdjuster(gain);
  QVERIFY(adjust);
  QCOMPARE(adjust->TabStages(), std::vector<int>{3});
  QCOMPARE(Edit(*adjust, QStringLiteral("GainEdit"))->text(), QStringLiteral(" 1.5000"));
  QVERIFY(Find<QPushButton>(*adjust, QStringLiteral("ResetBtn"))->isEnabled());
}

void GainWindowTest::acceptAndResetFollowTheEntry() {
  QVERIFY(BuildDesign(Main(), {}));
  TfmGain gain(Main(), 1, &Main());
  gain.show();
  Tfmgainad* adjust = OpenAdjuster(gain);
  QVERIFY(adjust);
  tavrin::core::DesignState& s = Main().State();
  auto* tabs = Find<QTabBar>(*adjust, QStringLiteral("GainTabs"));
  QLineEdit* entry = Edit(*adjust, QStringLiteral("GainEdit"));
  auto* accept = Find<QPushButton>(*adjust, QStringLiteral("AcceptBtn"));
  auto* reset = Find<QPushButton>(*adjust, QStringLiteral("ResetBtn"));
  auto* ok = Find<QPushButton>(*adjust, QStringLiteral("OkBtn"));
  auto buttons = [&](bool a, bool r, bool o) {
    QCOMPARE(accept->isEnabled(), a);
    QCOMPARE(reset->isEnabled(), r);
    QCOMPARE(ok->isEnabled(), o);
  };

  // Four stage gains whose product misses 1 by a rounding error are 0 dB, not "-0.0000".
  QCOMPARE(Find<QLabel>(gain, QStringLiteral("ActualDb"))->text(), QStringLiteral(" 0.0000"));
  QCOMPARE(Find<QLabel>(gain, QStringLiteral("ActualVv"))->text(), QStringLiteral(" 1.0000"));

  QCOMPARE(tabs->count(), 4);
  QCOMPARE(tabs->currentIndex(), 0);
  const QString first = Fixed(tavrin::circuits::DisplayedGain(s.stages[1], s.circuits[1].CircuitGain), 7, 4);
  QCOMPARE(entry->text(), first);
  QCOMPARE(entry->selectedText(), first);
  buttons(false, false, true);

  // Typing holds OK back until the gain is accepted.
  Type(entry, QStringLiteral("2"));
  buttons(true, false, false);
  // A gain of 0 is refused: nothing is fixed and the entry waits for a correction.
  Type(entry, QStringLiteral("0"));
  Click(*adjust, QStringLiteral("AcceptBtn"));
  QCOMPARE(f_->presenter->Texts(), QStringList{QString::fromLatin1(tavrin::circuits::kStageGainNotPositive)});
  QCOMPARE(f_->log.mid(f_->log.size() - 2, 1), QStringList{QStringLiteral("beep")});
  QVERIFY(!s.circuits[1].UserGainFixed);
  buttons(true, false, false);

  const double before = s.circuits[1].CircuitGain;
  Type(entry, QStringLiteral("2"));
  Click(*adjust, QStringLiteral("AcceptBtn"));
  QVERIFY(s.circuits[1].UserGainFixed);
  QVERIFY(std::abs(tavrin::circuits::DisplayedGain(s.stages[1], s.circuits[1].UserGain) - 2) < 1e-12);
  QCOMPARE(s.circuits[1].SavedGain, before);
  buttons(false, true, true);

  // Another tab: its own gain, nothing to accept; then back to the fixed one.
  tabs->setCurrentIndex(1);
  QCOMPARE(entry->text(),
           Fixed(tavrin::circuits::DisplayedGain(s.stages[2], s.circuits[2].CircuitGain), 7, 4));
  buttons(false, false, true);
  Type(entry, QStringLiteral("3"));
  buttons(true, false, false);
  tabs->setCurrentIndex(0);
  QCOMPARE(entry->text(), QStringLiteral(" 2.0000"));
  QCOMPARE(entry->selectedText(), entry->text());
  buttons(false, true, true);
  QVERIFY(!s.circuits[2].UserGainFixed);  // what was typed on the other tab was never accepted

  Click(*adjust, QStringLiteral("ResetBtn"));
  QVERIFY(!s.circuits[1].UserGainFixed);
  QCOMPARE(s.circuits[1].CircuitGain, before);
  QCOMPARE(entry->text(), first);
  buttons(false, false, true);
}

void GainWindowTest::fixingAStageGainGivesTheCommandLinesActualGain() {
  QVERIFY(BuildDesign(Main(), {}));
  const QJsonObject cli = CliDesign({QStringLiteral("--stage-gain"), QStringLiteral("3=0.5")});
  QVERIFY(std::abs(cli[QStringLiteral("actualGain")].toDouble() - 1) > 0.1);  // the fix shows

  TfmGain gain(Main(), 2, &Main());
  gain.show();
  QSignalSpy recomputed(&gain, &TfmGain::stagesRecomputed);
  Tfmgainad* adjust = OpenAdjuster(gain);
  QVERIFY(adjust);
  Find<QTabBar>(*adjust, QStringLiteral("GainTabs"))->setCurrentIndex(2);
  QCOMPARE(adjust->CurrentStage(), 3);
  Type(Edit(*adjust, QStringLiteral("GainEdit")), QStringLiteral("0.5"));
  Click(*adjust, QStringLiteral("AcceptBtn"));
  Main().State().finalResponseChanged = false;
  Click(*adjust, QStringLiteral("OkBtn"));
  QVERIFY(!gain.Adjuster());
  QCOMPARE(recomputed.count(), 1);
  QVERIFY(Main().State().finalResponseChanged);
  QCOMPARE(int(Main().State().currentStage), 2);

  QCOMPARE(Find<QLabel>(gain, QStringLiteral("ActualVv"))->text(),
           Fixed(cli[QStringLiteral("actualGain")].toDouble(), 7, 4));
  const QJsonArray stages = cli[QStringLiteral("stages")].toArray();
  for (int s = 1; s <= 4; ++s) {
    const double circuit = stages[s - 1].toObject()[QStringLiteral("circuitGain")].toDouble();
    QCOMPARE(gain.CellText(s, GainGrid::ActualColumn),
             Fixed(tavrin::circuits::DisplayedGain(Main().State().stages[At(s)], circuit), 7, 5));
    // Only the fixed stage's optimal gain is greyed: it is a reference now.
    QCOMPARE(gain.Grid()->item(s - 1, GainGrid::OptimalColumn)->foreground().color(),
             s == 3 ? QColor(128, 128, 128) : QColor(Qt::black));
  }
  QCOMPARE(gain.CellText(3, GainGrid::ActualColumn), QStringLiteral("0.50000"));
}

void GainWindowTest::lowpassNotchGainIsTypedAtDc() {
  // A KHN notch first: it gives any gain asked of it (the best-rated circuit would clamp a
  // high-frequency gain of 1 at this Q).
  QVERIFY(BuildDesign(Main(), {"SLPN06", "SLPN08", "SHPN07", "SHPN07"}));
  // The first lowpass notch made to have wz/wp = 1.5; the summary designs it afresh.
  tavrin::core::Stage& st = Main().State().stages[1];
  QCOMPARE(st.type & 0x7F, int(tavrin::core::ptSLPN));
  st.wz = 1.5 * st.wp;
  TfmGain gain(Main(), 1, &Main());
  gain.show();
  Tfmgainad* adjust = OpenAdjuster(gain);
  QVERIFY(adjust);
  QCOMPARE(adjust->CurrentStage(), 1);
  Type(Edit(*adjust, QStringLiteral("GainEdit")), QStringLiteral("2.25"));
  Click(*adjust, QStringLiteral("AcceptBtn"));
  QVERIFY(std::abs(Main().State().circuits[1].UserGain - 1) < 1e-12);
  Click(*adjust, QStringLiteral("OkBtn"));
  // The circuit gives the gain of 1 at high frequencies that the record holds: 2.25 at DC.
  QVERIFY(std::abs(Main().State().circuits[1].CircuitGain - 1) < 1e-9);
  QCOMPARE(gain.CellText(1, GainGrid::ActualColumn), QStringLiteral("2.25000"));
  // Opened again, the entry shows the gain as it was typed.
  adjust = OpenAdjuster(gain);
  QVERIFY(adjust);
  QCOMPARE(Edit(*adjust, QStringLiteral("GainEdit"))->text(), QStringLiteral(" 2.2500"));
  adjust->close();
}

void GainWindowTest::moreThanFourStagesScroll() {
  QVERIFY(BuildDesign(Main(), {}, "1", 6, "70"));
  TfmGain gain(Main(), 1, &Main());
  gain.show();
  QVERIFY(QTest::qWaitForWindowExposed(&gain));
  GainGrid& grid = *gain.Grid();
  QCOMPARE(grid.rowCount(), 6);
  QVERIFY(grid.verticalScrollBar()->isVisible());
  // Four stage rows in view below the header, the fifth beyond the bottom.
  const int viewHeight = grid.viewport()->height();
  QVERIFY(grid.rowViewportPosition(3) + grid.rowHeight(3) <= viewHeight);
  QVERIFY(grid.rowViewportPosition(4) >= viewHeight - 1);
  // The scroll bar takes its room from the grid, not from the last column's share.
  int sum = 0;
  for (int c = 0; c < GainGrid::ColumnCount; ++c) sum += grid.columnWidth(c);
  QCOMPARE(sum, grid.viewport()->width());
  QCOMPARE(gain.CellText(6, GainGrid::StageColumn), QStringLiteral("6"));
}

void GainWindowTest::scenesFitTheScreen() {
  QTemporaryDir dir;
  for (const QString& scene : tavrin::ui::GainScenes()) {
    const QString png = dir.filePath(scene + QStringLiteral(".png"));
    QVERIFY2(tavrin::ui::SaveGainScene(Main(), scene, png), qPrintable(scene));
    const QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY2(image.width() <= 800 && image.height() <= 600,
             qPrintable(QStringLiteral("%1: %2 x %3").arg(scene).arg(image.width()).arg(image.height())));
  }
  QVERIFY(!tavrin::ui::SaveGainScene(Main(), QStringLiteral("no-such-scene"),
                                     dir.filePath(QStringLiteral("x.png"))));
}

QTEST_MAIN(GainWindowTest)
#include "gain_window_test.moc"
