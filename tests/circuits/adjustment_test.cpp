// Adjusting a designed stage: capacitor steps, the scale pair, the automatic capacitor
// choice, a capacitor set by hand with the resistors following, and user resistor values.
//
// Every stage here is built the way the calculation window builds one: a design state with
// one stage, the circuit set up Fresh and designed.  The stage's wp, Qp (and wz) are the
// reference every adjustment is held to, read back by the circuit's own analysis.
#include "circuits/Adjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/StagePolynomials.h"
#include "analysis/WorkingVectors.h"
#include "circuits/Catalogue.h"
#include "circuits/DesignStage.h"
#include "circuits/SetUpCircuit.h"
#include "circuits/StandardValues.h"
#include "core/NumberFormat.h"

namespace tavrin::circuits {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct StageSpec {
  std::string key;
  double wp = 0;  // rad/s; the corner of a first-order stage
  double qp = 0;
  double gain = 1;
  double wz = 0;
  bool c2Variable = false;
  bool equalComponents = false;
  bool activeComp = false;
};

core::DesignState MakeState(const StageSpec& spec) {
  core::DesignState state;
  state.stageCount = 1;
  const CircuitAddress at = AddressOfKey(spec.key);
  core::Stage& st = state.stages[1];
  st.type = static_cast<std::uint8_t>(at.stageType);
  st.name = "Stage 1";
  const bool first = at.stageType == core::ptFLP || at.stageType == core::ptFHP;
  st.wp = spec.wp;
  st.p = first ? spec.wp : 0;
  st.Qp = first ? 0 : spec.qp;
  st.wz = spec.wz;
  core::CircuitRecord& cr = state.circuits[1];
  cr.CircuitNumber = static_cast<std::int16_t>(at.number);
  cr.CircuitNumberCopy = cr.CircuitNumber;
  cr.CircuitId = static_cast<std::int16_t>(IdBase(at.stageType) + at.number);
  cr.Fresh = true;
  cr.CircuitGain = spec.gain;
  cr.RequestedGain = spec.gain;
  state.rememberedC2Variable[1] = spec.c2Variable;
  SetUpCircuit(state, 1, spec.c2Variable);
  cr.EqualComponents = spec.equalComponents;
  cr.ActiveComp = spec.activeComp;
  DesignStage(state, 1);
  return state;
}

// What the calculation window leaves after its first computation: the design with its
// automatic capacitor choice.
core::DesignState MakeScaledState(const StageSpec& spec) {
  core::DesignState state = MakeState(spec);
  AutoScaleCapacitors(state, 1);
  state.circuits[1].Fresh = false;
  return state;
}

analysis::StageParameters Analysed(const core::DesignState& state) {
  const core::CircuitRecord& cr = state.circuits[1];
  const int type = state.stages[1].type;
  return analysis::ParametersOf(
      analysis::BuildStagePolynomials(analysis::LoadWorkingVectors(cr), type, cr.CircuitNumber), type);
}

double Relative(double actual, double expected) {
  return std::abs(actual / expected - 1);
}

// The entry a user would type for a value in farads: nanofarads with all digits.
std::string NanoEntry(double farads) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17gn", farads * 1e9);
  return text;
}

std::vector<std::string> Texts(const std::vector<approx::Message>& messages) {
  std::vector<std::string> t;
  for (const approx::Message& m : messages) t.push_back(m.text);
  return t;
}

// Every component of two records, value by value.
void ExpectSameValues(const core::CircuitRecord& a, const core::CircuitRecord& b, double tolerance,
                      const std::string& where) {
  ASSERT_EQ(a.ResistorCount, b.ResistorCount) << where;
  ASSERT_EQ(a.CapacitorCount, b.CapacitorCount) << where;
  for (int i = 1; i <= a.ResistorCount; ++i)
    EXPECT_LE(Relative(a.R[i].Value, b.R[i].Value), tolerance) << where << ": R" << i;
  for (int j = 1; j <= a.CapacitorCount; ++j)
    EXPECT_LE(Relative(a.C[j].Value, b.C[j].Value), tolerance) << where << ": C" << j;
}

// ---------------------------------------------------------------------------------------
// " All Capacitors"

// Tow-Thomas bandpass: two equal capacitors and a scale pair R5, R6 outside the scaling.
const StageSpec kTowThomas = {"SBP10", kTwoPi * 1000, 3.0, 2.0};

struct CapacitorStepCase {
  int startIndex;  // C1 before the step, as an E12 position
  int startDecade;
  int direction;
  double expectedC1;
  const char* what;
};

TEST(StepValuesTest, AllCapacitorsMovesC1OneE12StepAndScalesTheRest) {
  const CapacitorStepCase cases[] = {
      {0, 10, +1, 12e-9, "10 nF up"},
      {11, 10, +1, 100e-9, "82 nF up: the decade carries"},
      {0, 10, -1, 8.2e-9, "10 nF down: the decade carries"},
      {4, 9, -1, 180e-9, "220 nF down"},
  };
  for (const CapacitorStepCase& c : cases) {
    core::DesignState state = MakeState(kTowThomas);
    core::CircuitRecord& cr = state.circuits[1];
    ScaleCapacitors(cr, c.startIndex, c.startDecade);
    const core::CircuitRecord before = cr;
    const double r = c.expectedC1 / before.C[1].Value;

    StepValues(state, 1, AdjustChoice::AllCapacitors, c.direction);

    EXPECT_NEAR(cr.C[1].Value, c.expectedC1, 1e-15 * c.expectedC1) << c.what;
    EXPECT_NEAR(cr.C[2].Value, before.C[2].Value * r, 1e-12 * cr.C[2].Value) << c.what;
    for (int i = 1; i <= 4; ++i)
      EXPECT_NEAR(cr.R[i].Value, before.R[i].Value / r, 1e-12 * cr.R[i].Value) << c.what << ": R" << i;
    EXPECT_EQ(cr.R[5].Value, before.R[5].Value) << c.what << ": the scale pair keeps its values";
    EXPECT_EQ(cr.R[6].Value, before.R[6].Value) << c.what;
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(cr.R[i].ExactValue, cr.R[i].Value) << c.what;
    EXPECT_NEAR(cr.ResistorScale, before.ResistorScale * r, 1e-12) << c.what;
    EXPECT_EQ(E12Capacitor(cr.C1Index, cr.C1Decade), cr.C[1].Value) << c.what;
    EXPECT_EQ(cr.C2Index, cr.C1Index) << c.what << ": C2 moves with C1";
    EXPECT_EQ(cr.C2Decade, cr.C1Decade) << c.what;
    EXPECT_FALSE(cr.Fresh);
    // The capacitor memory carries the new choice.
    const core::StageComponentSetEntry& m = state.componentSet[1];
    EXPECT_EQ(m.C1Index, cr.C1Index) << c.what;
    EXPECT_EQ(m.C1Decade, cr.C1Decade) << c.what;
    EXPECT_EQ(m.Value[2], cr.C[2].Value) << c.what;
    EXPECT_EQ(m.ExactValue[2], cr.C[2].Value) << c.what;
    // Scaling every RC product by the same factor leaves the stage where it was.
    const analysis::StageParameters p = Analysed(state);
    ASSERT_TRUE(p.wp && p.Qp);
    EXPECT_LE(Relative(*p.wp, kTowThomas.wp), 1e-12) << c.what;
    EXPECT_LE(Relative(*p.Qp, kTowThomas.qp), 1e-12) << c.what;
  }
}

TEST(StepValuesTest, AllCapacitorsUpThenDownGivesTheSameValues) {
  const StageSpec stages[] = {
      kTowThomas,
      {"SLP02", kTwoPi * 800, 2.0, 1.0},
      {"SHPN04", kTwoPi * 500, 3.0, 1.0, kTwoPi * 250},
      {"SLPN01", kTwoPi * 700, 1.5, 0.8, kTwoPi * 1100},
      {"FHP03", kTwoPi * 300, 0, 2.0},
  };
  for (const StageSpec& spec : stages) {
    for (int first : {+1, -1}) {
      core::DesignState state = MakeScaledState(spec);
      const core::CircuitRecord before = state.circuits[1];
      StepValues(state, 1, AdjustChoice::AllCapacitors, first);
      StepValues(state, 1, AdjustChoice::AllCapacitors, -first);
      ExpectSameValues(state.circuits[1], before, 1e-12, spec.key);
      EXPECT_EQ(state.circuits[1].C1Index, before.C1Index) << spec.key;
      EXPECT_EQ(state.circuits[1].C1Decade, before.C1Decade) << spec.key;
    }
  }
}

// A step scales the design, not an adjustment made for other capacitor values: the
// resistors go back to the design with the capacitors.
TEST(StepValuesTest, AllCapacitorsStartsFromTheExactValues) {
  core::DesignState state = MakeState(kTowThomas);
  core::DesignState plain = state;
  ASSERT_TRUE(AdjustCapacitor(state, 1, 1, NanoEntry(10.8e-9)).applied);
  StepValues(state, 1, AdjustChoice::AllCapacitors, +1);
  StepValues(plain, 1, AdjustChoice::AllCapacitors, +1);
  ExpectSameValues(state.circuits[1], plain.circuits[1], 1e-14, "after an adjustment");
  EXPECT_FALSE(state.circuits[1].ExactTaken);
}

// With " All caps standard" on, a capacitor the step leaves off the E12 series is snapped
// and the resistors follow it.
TEST(StepValuesTest, AllCapacitorsWithAllCapsStandardSnapsAndAdjusts) {
  // MFB lowpass: C2 = 4 Qp^2 (K + 1) C1, never an E12 value here.
  core::DesignState state = MakeState({"SLP03", kTwoPi * 900, 1.3, 2.0});
  state.allCapsStandard = true;
  const double exactC2 = state.circuits[1].C[2].Value;
  ASSERT_FALSE(IsStandardCapacitor(exactC2).standard);

  StepValues(state, 1, AdjustChoice::AllCapacitors, +1);

  const core::CircuitRecord& cr = state.circuits[1];
  EXPECT_EQ(cr.C[1].Value, 12e-9);
  EXPECT_TRUE(IsStandardCapacitor(cr.C[2].Value).standard);
  EXPECT_EQ(cr.C[2].Value, NearestCapacitor(exactC2 * 1.2).value);
  EXPECT_TRUE(cr.C[2].IsStandard);
  EXPECT_TRUE(cr.ExactTaken);
  EXPECT_NE(cr.R[2].Value, cr.R[2].ExactValue) << "the resistors followed the snapped C2";
  const analysis::StageParameters p = Analysed(state);
  // A snap moves C2 by up to a tenth, so the linearised resistors leave a percent or so.
  EXPECT_LE(Relative(*p.wp, 900 * kTwoPi), 2e-2);
  EXPECT_LE(Relative(*p.Qp, 1.3), 2e-2);
  for (int i = 1; i <= cr.ResistorCount; ++i) EXPECT_FALSE(cr.R[i].IsStandard);
}

// ---------------------------------------------------------------------------------------
// " C2 only" and " Rx/Ry"

TEST(StepValuesTest, C2OnlyStepsC2AndRedesigns) {
  core::DesignState state = MakeState({"SLP02", kTwoPi * 800, 1.2, 1.0, 0, true});
  core::CircuitRecord& cr = state.circuits[1];
  ASSERT_TRUE(cr.C2OnlyAllowed);
  const double c2 = cr.C[2].Value;
  ASSERT_TRUE(IsStandardCapacitor(c2).standard);

  StepValues(state, 1, AdjustChoice::C2Only, -1);

  EXPECT_LT(cr.C[2].Value, c2);
  EXPECT_TRUE(IsStandardCapacitor(cr.C[2].Value).standard);
  EXPECT_TRUE(cr.C[2].IsStandard);
  EXPECT_EQ(cr.C[1].Value, 10e-9);
  EXPECT_NEAR(cr.CapRatio, cr.C[2].Value / cr.C[1].Value, 1e-12);
  EXPECT_EQ(state.componentSet[1].Value[2], cr.C[2].Value);
  const analysis::StageParameters p = Analysed(state);
  EXPECT_LE(Relative(*p.wp, 800 * kTwoPi), 1e-9);
  EXPECT_LE(Relative(*p.Qp, 1.2), 1e-9);
}

TEST(StepValuesTest, StepsThatTheCircuitDoesNotOfferChangeNothing) {
  core::DesignState state = MakeState({"SBP08", kTwoPi * 1000, 2.0, 1.0});
  ASSERT_FALSE(state.circuits[1].C2OnlyAllowed);
  ASSERT_FALSE(state.circuits[1].HasScalePair);
  const core::CircuitRecord before = state.circuits[1];
  StepValues(state, 1, AdjustChoice::C2Only, +1);
  StepValues(state, 1, AdjustChoice::RxRy, +1);
  ExpectSameValues(state.circuits[1], before, 0, "SBP08");
}

struct ScaleStepCase {
  double scale;  // R4 before the step, ohms
  int direction;
  double expected;
  int index;  // the record's E24 position: value = E24[index] x 10^(decade - 1)
  int decade;
};

TEST(StepValuesTest, RxRyStepsTheScaleResistorThroughE24AndKeepsTheGain) {
  const ScaleStepCase cases[] = {
      {91000, +1, 100000, 0, 4},   // the decade carries
      {100000, -1, 91000, 23, 3},  // and back
      {10000, +1, 11000, 1, 3},   {10000, -1, 9100, 23, 2},
      {95000, +1, 100000, 0, 4},  // between two entries: to the neighbour
      {95000, -1, 91000, 23, 3},
  };
  for (const ScaleStepCase& c : cases) {
    core::DesignState state = MakeState({"SLP02", kTwoPi * 800, 2.0, 1.0});
    core::CircuitRecord& cr = state.circuits[1];
    // Put the pair where the case starts, keeping its ratio.
    const double f = c.scale / cr.R[4].Value;
    cr.R[3].Value *= f;
    cr.R[4].Value = c.scale;
    const double partner = cr.R[3].Value;
    const double gain = analysis::StageGain(analysis::LoadWorkingVectors(cr), state.stages[1], cr);

    StepValues(state, 1, AdjustChoice::RxRy, c.direction);

    EXPECT_EQ(cr.R[4].Value, c.expected) << c.scale;
    EXPECT_NEAR(cr.R[3].Value, partner * c.expected / c.scale, 1e-12 * partner) << c.scale;
    EXPECT_EQ(cr.ScaleResistor, cr.R[4].Value);
    EXPECT_EQ(cr.ScalePartner, cr.R[3].Value);
    EXPECT_EQ(cr.ScaleIndex, c.index) << c.scale;
    EXPECT_EQ(cr.ScaleDecade, c.decade) << c.scale;
    EXPECT_NEAR(analysis::StageGain(analysis::LoadWorkingVectors(cr), state.stages[1], cr), gain,
                1e-12 * gain);
  }
}

// ---------------------------------------------------------------------------------------
// The automatic capacitor choice

struct AutoScaleCase {
  StageSpec spec;
  int watched;             // the resistor that decides
  double expectedC1;       // farads
  double expectedWatched;  // ohms
  const char* what;
};

TEST(AutoScaleCapacitorsTest, MovesTheCapacitorsUntilTheLargestResistorIsJustBelow100k) {
  // Fliege lowpass: R1 = 1 / (C1 wp), R2 = Qp R1 the largest.  With Qp = 2 and C1 = 10 nF,
  // wp = 800 rad/s gives R2 = 250 kOhm; 5000 rad/s gives 40 kOhm.
  //   250k: 12n 208k, 15n 167k, 18n 139k, 22n 114k, 27n 92.6k      -> 27 nF
  //   40k:  8.2n 48.8k, ... 4.7n 85.1k, 3.9n 102.6k, then up once -> 4.7 nF
  // First-order lowpass, R1 = 159 kOhm at 10 nF: never below 100k, so only the step up.
  // SLP02 (Qp = 2): R1 = R2 = 30 kOhm beside the scale pair R3 = 40 kOhm, R4 = 10 kOhm; the
  // pair does not count and does not move:  ... 3.3n 90.9k, 2.7n 111k, then up -> 3.3 nF
  const AutoScaleCase cases[] = {
      {{"SLP05", 800, 2.0, 2.0}, 2, 27e-9, 250e3 * 10 / 27, "largest 250 kOhm"},
      {{"SLP05", 5000, 2.0, 2.0}, 2, 4.7e-9, 40e3 * 10 / 4.7, "largest 40 kOhm"},
      {{"FLP01", 1 / (10e-9 * 159e3), 0, 1.0}, 1, 12e-9, 132.5e3, "first order, R1 159 kOhm"},
      {{"SLP02", 1 / (2 * 10e-9 * 30e3), 2.0, 1.0}, 1, 3.3e-9, 30e3 * 10 / 3.3, "scale pair beside"},
  };
  for (const AutoScaleCase& c : cases) {
    core::DesignState state = MakeState(c.spec);
    const core::CircuitRecord before = state.circuits[1];

    AutoScaleCapacitors(state, 1);

    const core::CircuitRecord& cr = state.circuits[1];
    EXPECT_NEAR(cr.C[1].Value, c.expectedC1, 1e-15 * c.expectedC1) << c.what;
    EXPECT_NEAR(cr.R[c.watched].Value, c.expectedWatched, 1e-9 * c.expectedWatched) << c.what;
    if (cr.HasScalePair) {
      EXPECT_EQ(cr.R[3].Value, before.R[3].Value) << c.what;
      EXPECT_EQ(cr.R[4].Value, before.R[4].Value) << c.what;
    }
    if (cr.CapacitorCount >= 2) {
      // C2 keeps its place in E12 relative to C1.
      const auto offset = [](const core::CircuitRecord& r) {
        return (r.C2Index - 12 * r.C2Decade) - (r.C1Index - 12 * r.C1Decade);
      };
      EXPECT_EQ(offset(cr), offset(before)) << c.what;
      EXPECT_NEAR(cr.C[2].Value / cr.C[1].Value, before.C[2].Value / before.C[1].Value, 1e-12) << c.what;
    }
    EXPECT_FALSE(cr.AdjustPending);
    for (int j = 1; j <= cr.CapacitorCount; ++j) {
      EXPECT_EQ(state.componentSet[1].Value[j], cr.C[j].Value) << c.what;
      EXPECT_EQ(state.componentSet[1].ExactValue[j], cr.C[j].Value) << c.what;
      EXPECT_EQ(cr.C[j].ExactValue, cr.C[j].Value) << c.what;
    }
    EXPECT_EQ(state.componentSet[1].C1Index, cr.C1Index);
    EXPECT_EQ(state.componentSet[1].C1Decade, cr.C1Decade);
  }
}

TEST(AutoScaleCapacitorsTest, ExactlyAtTheLimitNothingMoves) {
  core::DesignState state = MakeState({"SLP05", 800, 2.0, 2.0});
  for (int i = 1; i <= 5; ++i) state.circuits[1].R[i].Value = 50000;
  state.circuits[1].R[2].Value = 100000;
  AutoScaleCapacitors(state, 1);
  EXPECT_EQ(state.circuits[1].C[1].Value, 10e-9);
  EXPECT_EQ(state.circuits[1].R[2].Value, 100000);
}

// ---------------------------------------------------------------------------------------
// Reset

TEST(ResetValuesTest, GivesBackAFreshDesignOfTheStage) {
  const StageSpec stages[] = {
      {"SLP02", kTwoPi * 800, 2.0, 1.0},
      {"SHP02", kTwoPi * 1500, 1.4, 1.0, 0, false, true},  // R4 = 10 kOhm / ResistorScale
      {"SLPN01", kTwoPi * 700, 1.5, 0.8, kTwoPi * 1100},   // R7 = 10 kOhm / ResistorScale
      kTowThomas,
  };
  for (const StageSpec& spec : stages) {
    const core::DesignState fresh = MakeScaledState(spec);
    core::DesignState state = MakeScaledState(spec);
    StepValues(state, 1, AdjustChoice::AllCapacitors, +1);
    StepValues(state, 1, AdjustChoice::AllCapacitors, +1);
    if (state.circuits[1].HasScalePair) StepValues(state, 1, AdjustChoice::RxRy, -1);
    const double c = state.circuits[1].C[state.circuits[1].CapacitorCount].Value;
    AdjustCapacitor(state, 1, state.circuits[1].CapacitorCount, NanoEntry(c * 1.05));
    AdjustResistor(state, 1, 1, "4.7K");

    ResetValues(state, 1);

    const core::CircuitRecord& cr = state.circuits[1];
    ExpectSameValues(cr, fresh.circuits[1], 1e-12, spec.key);
    EXPECT_FALSE(cr.ExactTaken) << spec.key;
    EXPECT_FALSE(cr.Fresh) << spec.key;
    EXPECT_FALSE(cr.R[1].UserAssigned) << spec.key;
    EXPECT_EQ(cr.ScaleResistor, 0) << spec.key;
    EXPECT_EQ(cr.C1Index, fresh.circuits[1].C1Index) << spec.key;
    EXPECT_EQ(cr.C1Decade, fresh.circuits[1].C1Decade) << spec.key;
    for (int i = 1; i <= cr.ResistorCount; ++i) EXPECT_FALSE(cr.R[i].IsStandard) << spec.key;
    for (int j = 1; j <= cr.CapacitorCount; ++j)
      EXPECT_EQ(cr.C[j].IsStandard, IsStandardCapacitor(cr.C[j].Value).standard) << spec.key;
  }
}

// ---------------------------------------------------------------------------------------
// Standard substitution and user values before a step

TEST(UndoStandardSubstitutionTest, RestoresEveryStagesComputedValues) {
  core::DesignState state = MakeState(kTowThomas);
  state.stageCount = 2;
  state.circuits[2] = state.circuits[1];
  state.standardResistors = true;
  state.circuits[1].R[2].PreStandardValue = state.circuits[1].R[2].Value;
  state.circuits[1].R[2].Value = 15000;
  state.circuits[1].R[2].IsStandard = true;
  state.circuits[2].R[3].PreStandardValue = state.circuits[2].R[3].Value;
  state.circuits[2].R[3].Value = 8250;
  state.circuits[2].R[3].IsStandard = true;
  const double r12 = state.circuits[1].R[2].PreStandardValue;
  const double r23 = state.circuits[2].R[3].PreStandardValue;

  UndoStandardSubstitution(state);

  EXPECT_FALSE(state.standardResistors);
  EXPECT_EQ(state.circuits[1].R[2].Value, r12);
  EXPECT_EQ(state.circuits[2].R[3].Value, r23);
  EXPECT_EQ(state.circuits[1].R[2].PreStandardValue, 0);
  EXPECT_EQ(state.circuits[2].R[3].PreStandardValue, 0);
  EXPECT_FALSE(state.circuits[1].R[2].IsStandard);
  EXPECT_FALSE(state.circuits[2].R[3].IsStandard);
}

TEST(StepValuesTest, ClearsUserValuesAndTheRememberedScalePair) {
  core::DesignState state = MakeState({"SLP02", kTwoPi * 800, 2.0, 1.0});
  ASSERT_TRUE(AdjustResistor(state, 1, 1, "22K").applied);
  ASSERT_TRUE(state.userResistors[1].assigned[1]);
  StepValues(state, 1, AdjustChoice::RxRy, +1);
  ASSERT_GT(state.circuits[1].ScaleResistor, 0);

  StepValues(state, 1, AdjustChoice::AllCapacitors, +1);

  EXPECT_FALSE(state.circuits[1].R[1].UserAssigned);
  EXPECT_FALSE(state.userResistors[1].assigned[1]);
  EXPECT_FALSE(state.userResistorValues);
  EXPECT_EQ(state.circuits[1].ScaleResistor, 0);
  EXPECT_EQ(state.circuits[1].ScalePartner, 0);
}

// ---------------------------------------------------------------------------------------
// The capacitor adjustment: entry and refusals

TEST(AllowableRangeTest, IsTwelvePercentEitherSideOfTheExactValue) {
  core::ComponentEntry c;
  c.Value = 12e-9;  // the range follows the exact value, not the present one
  c.ExactValue = 10e-9;
  const CapacitorRange range = AllowableRange(c);
  EXPECT_NEAR(range.min, 8.929e-9, 0.0005e-9);
  EXPECT_NEAR(range.max, 11.2e-9, 1e-21);
  // "Stnd": the E12 value nearest the exact value (9.2 nF carries into the next decade).
  EXPECT_EQ(StandardCapacitorInRange(c), 10e-9);
  c.ExactValue = 8.6e-9;
  EXPECT_EQ(StandardCapacitorInRange(c), 8.2e-9);
  c.ExactValue = 9.2e-9;
  EXPECT_EQ(StandardCapacitorInRange(c), 10e-9);
}

TEST(AllowableRangeTest, OfAStageCapacitorFollowsTheAdjustmentInForce) {
  core::DesignState state = MakeState(kTowThomas);
  core::CircuitRecord& cr = state.circuits[1];
  cr.C[1].Value = 10e-9;
  cr.C[1].ExactValue = 4.7e-9;  // left over from an earlier design: not what the window offers
  EXPECT_NEAR(AllowableRange(cr, 1).max, 11.2e-9, 1e-21);
  EXPECT_EQ(StandardCapacitorInRange(cr, 1), 10e-9);
  // With an adjustment in force the range stays around the exact design.
  cr.ExactTaken = true;
  cr.C[1].Value = 10.5e-9;
  cr.C[1].ExactValue = 10e-9;
  EXPECT_NEAR(AllowableRange(cr, 1).min, 10e-9 / 1.12, 1e-21);
  EXPECT_EQ(StandardCapacitorInRange(cr, 1), 10e-9);
}

TEST(AllowableRangeTest, EndsAreWrittenWithThreeDecimalsInTheirOwnUnit) {
  const std::pair<double, const char*> cases[] = {
      {10e-9 / 1.12, "8.929nF"}, {10e-9 * 1.12, "11.2nF"}, {1e-9 / 1.12, "892.857pF"},
      {1e-6 * 1.12, "1.12uF"},   {47e-12, "47pF"},
  };
  for (const auto& [farads, text] : cases) EXPECT_EQ(FormatRangeEnd(farads), text) << farads;
  EXPECT_EQ(CapacitanceEntryUnit(330e-12), "pF");
  EXPECT_EQ(CapacitanceEntryUnit(10e-9), "nF");
  EXPECT_EQ(CapacitanceEntryUnit(2.2e-6), "uF");
}

struct CapacitorEntryCase {
  std::string entry;
  bool applied;
  const char* message;  // nullptr: none
  double value;         // the capacitor afterwards
};

TEST(AdjustCapacitorTest, TheEntryIsCheckedAgainstTheRange) {
  const CapacitorEntryCase cases[] = {
      {"", false, "Value not entered!", 10e-9},
      {"   ", false, "Value not entered!", 10e-9},
      {"11.3n", false, "Value does not fall within required range!", 10e-9},
      {"8.9nF", false, "Value does not fall within required range!", 10e-9},
      {"abc", false, "Value does not fall within required range!", 10e-9},
      {"11.2n", true, nullptr, 11.2e-9},
      {"9.5", true, nullptr, 9.5e-9},  // a bare number is read in the unit of the range
      {"10500p", true, nullptr, 10.5e-9},
      {"0.0105u", true, nullptr, 10.5e-9},
      {"1.05e-8F", true, nullptr, 10.5e-9},
  };
  for (const CapacitorEntryCase& c : cases) {
    core::DesignState state = MakeState(kTowThomas);
    const AdjustOutcome out = AdjustCapacitor(state, 1, 1, c.entry);
    EXPECT_EQ(out.applied, c.applied) << "'" << c.entry << "'";
    EXPECT_EQ(out.entryRefused, c.message != nullptr) << "'" << c.entry << "'";
    if (c.message) {
      ASSERT_EQ(out.messages.size(), 1u) << c.entry;
      EXPECT_EQ(out.messages[0].text, c.message);
      EXPECT_EQ(out.messages[0].kind, approx::MessageKind::Warning);
      EXPECT_FALSE(state.circuits[1].ExactTaken) << "a refusal changes nothing";
    } else {
      EXPECT_TRUE(out.messages.empty()) << c.entry;
    }
    EXPECT_NEAR(state.circuits[1].C[1].Value, c.value, 1e-9 * c.value) << "'" << c.entry << "'";
  }
}

TEST(CapacitorAdjustmentRefusalTest, TheTwinTHighpassNotchRefusesC1AndC2BeforeAnyEntry) {
  const core::DesignState state = MakeState({"SHPN04", kTwoPi * 500, 3.0, 1.0, kTwoPi * 250});
  for (int j : {1, 2}) {
    const std::optional<approx::Message> m = CapacitorAdjustmentRefusal(state, 1, j);
    ASSERT_TRUE(m.has_value()) << "C" << j;
    EXPECT_EQ(m->text, "This circuit is not amenable to the independent adjustment of capacitor values.");
    EXPECT_EQ(m->kind, approx::MessageKind::Warning);
  }
  EXPECT_FALSE(CapacitorAdjustmentRefusal(state, 1, 3).has_value());
  // A circuit without the coupling takes C1 alone.
  EXPECT_FALSE(CapacitorAdjustmentRefusal(MakeState(kTowThomas), 1, 1).has_value());
}

TEST(AdjustCapacitorTest, TheTwinTHighpassNotchKeepsC1AndC2Together) {
  const StageSpec spec = {"SHPN04", kTwoPi * 500, 3.0, 1.0, kTwoPi * 250};
  for (int j : {1, 2}) {
    core::DesignState state = MakeState(spec);
    const core::CircuitRecord before = state.circuits[1];
    const AdjustOutcome out = AdjustCapacitor(state, 1, j, NanoEntry(before.C[j].Value * 1.05));
    EXPECT_FALSE(out.applied);
    ASSERT_EQ(Texts(out.messages), std::vector<std::string>{"This circuit is not amenable to the independent "
                                                            "adjustment of capacitor values."});
    ExpectSameValues(state.circuits[1], before, 0, "refused");
  }
  // C3 is free; the linearised re-solution keeps wp, Qp and wz to first order.
  core::DesignState state = MakeState(spec);
  const AdjustOutcome out = AdjustCapacitor(state, 1, 3, NanoEntry(state.circuits[1].C[3].Value * 1.05));
  EXPECT_TRUE(out.applied);
  const analysis::StageParameters p = Analysed(state);
  EXPECT_LE(Relative(*p.wp, spec.wp), 2e-3);
  EXPECT_LE(Relative(*p.Qp, spec.qp), 5e-3);
  EXPECT_LE(Relative(*p.wz, spec.wz), 2e-3);

  // Automatically (a standard-capacitor pass) C1 may move, and C2 goes with it.
  core::DesignState automatic = MakeState(spec);
  core::CircuitRecord& cr = automatic.circuits[1];
  cr.ExactTaken = true;
  for (int j = 1; j <= 3; ++j) cr.C[j].ExactValue = cr.C[j].Value;
  for (int i = 1; i <= cr.ResistorCount; ++i) cr.R[i].ExactValue = cr.R[i].Value;
  cr.C[1].Value *= 1.05;
  cr.C[1].Change = cr.C[1].Value - cr.C[1].ExactValue;
  EXPECT_TRUE(AdjustCapacitor(automatic, 1, 1, std::nullopt).applied);
  EXPECT_NEAR(cr.C[2].Value, cr.C[2].ExactValue * 1.05, 1e-12 * cr.C[2].Value);
  const analysis::StageParameters q = Analysed(automatic);
  EXPECT_LE(Relative(*q.wp, spec.wp), 3e-3);
  EXPECT_LE(Relative(*q.Qp, spec.qp), 5e-3);
}

struct UserValueRuleCase {
  bool useCapMemory;
  bool stepsStale;
  bool sideTabMark;
  bool cleared;
};

TEST(AdjustCapacitorTest, UserValuesGiveWayUnlessTheDesignIsBeingRestored) {
  const UserValueRuleCase cases[] = {
      {false, false, false, true},
      {true, false, false, false},
      {false, true, false, false},
      {false, false, true, false},
  };
  for (const UserValueRuleCase& c : cases) {
    core::DesignState state = MakeState(kTowThomas);
    ASSERT_TRUE(AdjustResistor(state, 1, 2, "12K").applied);
    state.useCapMemory = c.useCapMemory;
    state.stepsStale = c.stepsStale;
    state.sideTabMark = c.sideTabMark;
    AdjustCapacitor(state, 1, 1, NanoEntry(10.4e-9));
    EXPECT_EQ(state.circuits[1].R[2].UserAssigned, !c.cleared);
    EXPECT_EQ(state.userResistors[1].assigned[2], !c.cleared);
    EXPECT_FALSE(state.sideTabMark) << "every adjustment uses up the side-tab mark";
  }
}

// ---------------------------------------------------------------------------------------
// Closed-form re-solutions: wp and Qp exact

struct ClosedFormCase {
  StageSpec spec;
  int capacitor;
  double factor;
};

// The gain the circuit's own relation gives for a record's present values.
double HandGain(const std::string& key, const core::CircuitRecord& cr) {
  const auto R = [&cr](int i) { return cr.R[i].Value; };
  const auto C = [&cr](int j) { return cr.C[j].Value; };
  if (key == "SLP02" || key == "SHP02") return 1 + R(4) / R(3);
  if (key == "SBP01") return C(1) * R(2) / ((C(1) + C(2)) * R(1));
  if (key == "SBP02")
    return R(2) * C(1) * (1 + R(3) / R(4)) / (R(1) * (C(1) + C(2)) - R(2) * C(1) * R(3) / R(4));
  return 1;
}

TEST(AdjustCapacitorTest, ClosedFormCircuitsKeepWpAndQpExact) {
  const double wp = kTwoPi * 1234.5;
  const ClosedFormCase cases[] = {
      {{"SLP01", wp, 1.0, 1.0}, 2, 1.06},           // C2 up keeps C2/C1 above 4 Qp^2
      {{"SLP01", wp, 1.0, 1.0, 0, true}, 1, 1.08},  // C2 variable: room both ways
      {{"SLP01", wp, 1.0, 1.0, 0, true}, 2, 0.9},
      {{"SLP02", wp, 2.0, 1.0}, 1, 1.05},
      {{"SLP02", wp, 2.0, 1.0}, 2, 0.95},
      {{"SLP02", wp, 1.2, 1.0, 0, true}, 2, 0.93},
      {{"SLP02", wp, 0.9, 1.0, 0, false, true}, 1, 1.1},
      {{"SHP01", wp, 2.5, 1.0}, 1, 1.05},
      {{"SHP01", wp, 2.5, 1.0}, 2, 0.9},
      {{"SHP02", wp, 2.0, 1.0}, 1, 0.95},
      {{"SHP02", wp, 1.5, 1.6, 0, true}, 2, 1.07},
      {{"SHP02", wp, 0.9, 1.0, 0, false, true}, 2, 1.1},
      {{"SBP01", wp, 3.0, 1.0}, 1, 1.05},
      {{"SBP01", wp, 3.0, 1.0, 0, true}, 2, 0.92},
      {{"SBP02", wp, 4.0, 1.0}, 1, 1.04},
      {{"SBP02", wp, 4.0, 1.0, 0, true}, 2, 1.1},
      {{"SBP02", wp, 2.0, 1.0, 0, false, true}, 2, 0.9},
  };
  for (const ClosedFormCase& c : cases) {
    const std::string what =
        c.spec.key + " C" + std::to_string(c.capacitor) + " x" + std::to_string(c.factor);
    core::DesignState state = MakeState(c.spec);
    ASSERT_FALSE(state.circuits[1].DesignFailed) << what;
    const double savedGain = state.circuits[1].CircuitGain;
    const double target = state.circuits[1].C[c.capacitor].Value * c.factor;

    const AdjustOutcome out = AdjustCapacitor(state, 1, c.capacitor, NanoEntry(target));

    ASSERT_TRUE(out.applied) << what << ": " << (out.messages.empty() ? "" : out.messages[0].text);
    const core::CircuitRecord& cr = state.circuits[1];
    EXPECT_NEAR(cr.C[c.capacitor].Value, target, 1e-12 * target) << what;
    const analysis::StageParameters p = Analysed(state);
    ASSERT_TRUE(p.wp && p.Qp) << what;
    EXPECT_LE(Relative(*p.wp, c.spec.wp), 1e-9) << what;
    EXPECT_LE(Relative(*p.Qp, c.spec.qp), 1e-9) << what;
    for (int i = 1; i <= cr.ResistorCount; ++i)
      EXPECT_NEAR(cr.R[i].Change, cr.R[i].Value - cr.R[i].ExactValue, 1e-9 * cr.R[i].Value) << what;

    // The gain report: the change the circuit's gain relation shows, in percent.
    const double percent = (HandGain(c.spec.key, cr) - savedGain) / savedGain * 100;
    if (std::abs(percent) < 0.01) {
      EXPECT_TRUE(out.messages.empty()) << what;
      continue;
    }
    ASSERT_EQ(out.messages.size(), 1u) << what;
    const std::string& text = out.messages[0].text;
    EXPECT_EQ(out.messages[0].kind, approx::MessageKind::Information);
    const std::string lead = percent > 0 ? "Stage gain has increased by " : "Stage gain has decreased by ";
    const std::string tail = "% from its origional value.";
    ASSERT_EQ(text.rfind(lead, 0), 0u) << text;
    ASSERT_GT(text.size(), lead.size() + tail.size()) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    const double shown = core::ParseReal(text.substr(lead.size(), text.size() - lead.size() - tail.size()));
    EXPECT_NEAR(shown, std::abs(percent), 0.005 + 1e-9) << text;
  }
}

TEST(AdjustCapacitorTest, UnityGainSallenKeyLowpassKeepsItsMinimumRatio) {
  const std::string lead =
      "This circuit is additionally constrained. At this point in the design, a minimum ratio of "
      "C2/C1 must be maintained. Therefore, ";
  struct Case {
    StageSpec spec;
    int capacitor;
    double value;
    std::string text;
  };
  const double wp = kTwoPi * 1234.5;
  const Case cases[] = {
      // Qp = 1: the default design sits on the limit, C2 = 4 Qp^2 C1 = 40 nF.
      {{"SLP01", wp, 1.0, 1.0}, 1, 10.5e-9, lead + "C1 cannot exceed 10nF."},
      {{"SLP01", wp, 1.0, 1.0}, 2, 38e-9, lead + "C2 must be at least 40nF."},
      // C2 variable at Qp = 1.55: C2 = 100 nF against 4 Qp^2 = 9.61, so C1 may reach 10.41 nF.
      {{"SLP01", wp, 1.55, 1.0, 0, true}, 1, 10.8e-9, lead + "C1 cannot exceed 10.4nF."},
  };
  for (const Case& c : cases) {
    core::DesignState state = MakeState(c.spec);
    const core::CircuitRecord before = state.circuits[1];
    const AdjustOutcome out = AdjustCapacitor(state, 1, c.capacitor, NanoEntry(c.value));
    EXPECT_FALSE(out.applied);
    EXPECT_EQ(Texts(out.messages), std::vector<std::string>{c.text});
    ExpectSameValues(state.circuits[1], before, 0, "taken back");
    EXPECT_EQ(state.circuits[1].C[c.capacitor].Change, 0);
  }
  // Just inside the limit the resistors are re-solved exactly.
  core::DesignState state = MakeState({"SLP01", wp, 1.55, 1.0, 0, true});
  ASSERT_TRUE(AdjustCapacitor(state, 1, 1, NanoEntry(10.3e-9)).applied);
  const analysis::StageParameters p = Analysed(state);
  EXPECT_LE(Relative(*p.wp, wp), 1e-9);
  EXPECT_LE(Relative(*p.Qp, 1.55), 1e-9);
}

TEST(AdjustCapacitorTest, AGainPairThatWouldTurnNegativeIsRefused) {
  // SLP02 default at Qp = 0.52 needs only K - 1 = 0.037; 10 % less C1 asks for a negative one.
  core::DesignState state = MakeState({"SLP02", kTwoPi * 1000, 0.52, 1.0});
  const core::CircuitRecord before = state.circuits[1];
  const AdjustOutcome out = AdjustCapacitor(state, 1, 1, NanoEntry(9e-9));
  EXPECT_FALSE(out.applied);
  ASSERT_EQ(Texts(out.messages), std::vector<std::string>{"Invalid solution for these capacitor values"});
  EXPECT_EQ(out.messages[0].kind, approx::MessageKind::Error);
  ExpectSameValues(state.circuits[1], before, 0, "undone");
}

TEST(AdjustCapacitorTest, WithTheCapacitorMemoryInForceTheGainPairIsLeftAlone) {
  core::DesignState state = MakeState({"SLP02", kTwoPi * 1000, 2.0, 1.0});
  state.useCapMemory = true;
  const core::CircuitRecord before = state.circuits[1];
  ASSERT_TRUE(AdjustCapacitor(state, 1, 1, NanoEntry(10.5e-9)).applied);
  const core::CircuitRecord& cr = state.circuits[1];
  EXPECT_EQ(cr.R[3].Value, before.R[3].Value);
  EXPECT_NEAR(cr.R[1].Value, before.R[1].Value / std::sqrt(1.05), 1e-12 * cr.R[1].Value);
  EXPECT_NEAR(cr.R[2].Value, before.R[2].Value / std::sqrt(1.05), 1e-12 * cr.R[2].Value);
  const analysis::StageParameters p = Analysed(state);
  EXPECT_LE(Relative(*p.wp, kTwoPi * 1000), 1e-12);
  EXPECT_GT(Relative(*p.Qp, 2.0), 1e-3) << "Qp is not re-solved in this form";
}

// A first-order stage's corner is 1 / (R C) in the resistor its row names; the resistor
// follows the capacitor exactly.
TEST(AdjustCapacitorTest, FirstOrderStagesKeepTheirCornerExactly) {
  struct Case {
    StageSpec spec;
    int capacitor;
    double factor;
  };
  const Case cases[] = {
      {{"FLP01", 3000, 0, 1.0}, 1, 1.07},
      {{"FLP03", 3000, 0, 2.5}, 1, 0.93},
      {{"FHP03", 3000, 0, 3.0}, 2, 1.1},  // C2 = C1 / K sets the corner
      {{"FHP04", 3000, 0, 2.0}, 1, 0.9},
  };
  for (const Case& c : cases) {
    core::DesignState state = MakeState(c.spec);
    const double target = state.circuits[1].C[c.capacitor].Value * c.factor;
    ASSERT_TRUE(AdjustCapacitor(state, 1, c.capacitor, NanoEntry(target)).applied) << c.spec.key;
    const analysis::StageParameters p = Analysed(state);
    ASSERT_TRUE(p.wp);
    EXPECT_LE(Relative(*p.wp, c.spec.wp), 1e-12) << c.spec.key;
  }
}

// With active compensation the second amplifier repeats the gain pair (R5 = R4, R6 = R3):
// the copies stay with their originals through every adjustment.
TEST(AdjustCapacitorTest, CompensationCopiesFollowTheGainPair) {
  const StageSpec spec = {"SLP02", kTwoPi * 1234.5, 2.0, 1.0, 0, false, false, true};
  core::DesignState state = MakeState(spec);
  const core::CircuitRecord& cr = state.circuits[1];
  ASSERT_EQ(cr.ResistorCount, 6);
  const auto expectCopies = [&cr](const char* what) {
    EXPECT_EQ(cr.R[5].Value, cr.R[4].Value) << what;
    EXPECT_EQ(cr.R[6].Value, cr.R[3].Value) << what;
  };
  expectCopies("designed");
  const double r3 = cr.R[3].Value;
  ASSERT_TRUE(AdjustCapacitor(state, 1, 1, NanoEntry(10.6e-9)).applied);
  ASSERT_NE(cr.R[3].Value, r3);
  expectCopies("closed form");
  EXPECT_LE(Relative(*Analysed(state).Qp, spec.qp), 1e-9);
  StepValues(state, 1, AdjustChoice::AllCapacitors, +1);
  expectCopies("capacitor step");
  StepValues(state, 1, AdjustChoice::RxRy, +1);
  expectCopies("scale pair step");
}

// ---------------------------------------------------------------------------------------
// The linearised re-solution

double WorstHeldError(const core::DesignState& state, const StageSpec& spec) {
  const analysis::StageParameters p = Analysed(state);
  if (!p.wp || !p.Qp) return 1;
  double e = std::max(Relative(*p.wp, spec.wp), Relative(*p.Qp, spec.qp));
  if (spec.wz > 0 && p.wz) e = std::max(e, Relative(*p.wz, spec.wz));
  return e;
}

double ZeroFor(int type, double wp) {
  if (type == core::ptSLPN) return 1.6 * wp;
  if (type == core::ptSHPN) return 0.6 * wp;
  if (type == core::ptSN) return wp;
  return 0;
}

// For every circuit outside the closed-form six (the rank-deficient rows included): after a
// change of C1 (C3 for the coupled twin-T) the held parameters stay within the error of a
// linearisation, and that error falls with the square of the change.
TEST(AdjustCapacitorTest, LinearisedCircuitsHoldTheirParametersToFirstOrder) {
  int checked = 0;
  for (int i = 1; i <= kCatalogueSize; ++i) {
    const CircuitAddress at = AddressOfIndex(i);
    if (at.stageType == core::ptFLP || at.stageType == core::ptFHP) continue;
    if (HasClosedFormAdjustment(at.stageType, at.number)) continue;
    const std::string key = CircuitKey(at.stageType, at.number);
    const double wp = kTwoPi * 1234.5;
    const StageSpec spec = {key, wp, 2.0, 1.5, ZeroFor(at.stageType, wp)};
    const int j = AdjustDescriptor(at.circuitId).capacitorCoupling ? 3 : 1;
    double error[2] = {0, 0};
    double unadjusted = 0;
    int k = 0;
    for (double change : {0.05, 0.01}) {
      core::DesignState state = MakeState(spec);
      ASSERT_FALSE(state.circuits[1].DesignFailed) << key;
      core::DesignState plain = state;
      const double target = state.circuits[1].C[j].Value * (1 + change);
      plain.circuits[1].C[j].Value = target;
      const AdjustOutcome out = AdjustCapacitor(state, 1, j, NanoEntry(target));
      ASSERT_TRUE(out.applied) << key << ": " << (out.messages.empty() ? "" : out.messages[0].text);
      error[k++] = WorstHeldError(state, spec);
      if (change == 0.05) unadjusted = WorstHeldError(plain, spec);
    }
    EXPECT_LE(error[0], 0.01) << key << " at +5 %";
    // SLP08's gain K = R4 (R5 + R6) / (R6 (R3 + R4)) falls as R6 rises, and wp rises with
    // it: holding wp, Qp and K for a 5 % capacitor change moves R2, R3 and R6 by 10, 10 and
    // 5 %, and the second-order residue left in wp and Qp is a quarter of the unadjusted
    // error rather than a fifth.
    const double improvement = key == "SLP08" ? 3 : 5;
    EXPECT_LT(error[0], unadjusted / improvement)
        << key << ": the adjustment must do better than no adjustment";
    EXPECT_LE(error[1], 0.06 * error[0] + 1e-12) << key << ": a first-order error shrinks as the square";
    ++checked;
  }
  EXPECT_EQ(checked, 58);
}

// The held parameters contradict each other when one of them moves with the capacitors but
// with none of the named resistors: the system has no solution and nothing is kept.
TEST(AdjustCapacitorTest, AContradictorySystemIsSingularAndUndone) {
  for (const bool interactive : {true, false}) {
    // The twin-T lowpass holds its gain, which no resistor of its row sets.  Give C1 a gain
    // sensitivity it does not have and the row can no longer be met.
    core::DesignState state = MakeState({"SLP07", kTwoPi * 1000, 2.0, 1.0});
    core::CircuitRecord& cr = state.circuits[1];
    cr.C[1].Sens[SensSlotOfCode(3)] = 1;
    const core::CircuitRecord before = cr;
    const double target = cr.C[1].Value * 1.05;
    AdjustOutcome out;
    if (interactive) {
      out = AdjustCapacitor(state, 1, 1, NanoEntry(target));
    } else {
      for (int i = 1; i <= cr.ResistorCount; ++i) cr.R[i].ExactValue = cr.R[i].Value;
      for (int j = 1; j <= cr.CapacitorCount; ++j) cr.C[j].ExactValue = cr.C[j].Value;
      cr.ExactTaken = true;
      cr.C[1].Value = target;
      cr.C[1].Change = target - cr.C[1].ExactValue;
      out = AdjustCapacitor(state, 1, 1, std::nullopt);
    }
    EXPECT_FALSE(out.applied);
    if (interactive) {
      ASSERT_EQ(Texts(out.messages), std::vector<std::string>{"Singular matrix"});
      EXPECT_EQ(out.messages[0].kind, approx::MessageKind::Error);
    } else {
      EXPECT_TRUE(out.messages.empty());
    }
    ExpectSameValues(cr, before, 0, interactive ? "interactive" : "automatic");
    for (int j = 1; j <= cr.CapacitorCount; ++j) EXPECT_EQ(cr.C[j].Change, 0);
  }
}

TEST(SolveHeldParametersTest, SolvesFullRankAndConsistentRankDeficientSystems) {
  std::vector<double> x;
  // Full rank: the plain solution.
  ASSERT_TRUE(SolveHeldParameters(2, {{2, 1}, {1, 3}}, {3, 5}, x));
  EXPECT_NEAR(x[0], 0.8, 1e-15);
  EXPECT_NEAR(x[1], 1.4, 1e-15);
  // A row of zeros with a zero right-hand side says nothing: the least change that meets
  // the other row, x along (1, 1).
  ASSERT_TRUE(SolveHeldParameters(2, {{1, 1}, {0, 0}}, {1, 0}, x));
  EXPECT_NEAR(x[0], 0.5, 1e-15);
  EXPECT_NEAR(x[1], 0.5, 1e-15);
  // Two rows alike with alike right-hand sides: one condition.
  ASSERT_TRUE(SolveHeldParameters(3, {{1, 0, 1}, {1, 0, 1}, {0, 1, 0}}, {2, 2, 3}, x));
  EXPECT_NEAR(x[0], 1, 1e-14);
  EXPECT_NEAR(x[1], 3, 1e-14);
  EXPECT_NEAR(x[2], 1, 1e-14);
  // Contradictions.
  EXPECT_FALSE(SolveHeldParameters(2, {{1, 1}, {0, 0}}, {1, 0.1}, x));
  EXPECT_FALSE(SolveHeldParameters(2, {{1, 2}, {2, 4}}, {1, 1}, x));
}

TEST(AdjustCapacitorTest, ANonPositiveResultIsUndone) {
  const StageSpec spec = {"SBP10", kTwoPi * 1000, 3.0, 2.0};
  // Automatically, a capacitor three times its exact value drives the linearised resistors
  // below zero: every part goes back to its exact value, without a message.
  core::DesignState state = MakeState(spec);
  core::CircuitRecord& cr = state.circuits[1];
  const core::CircuitRecord before = cr;
  for (int i = 1; i <= cr.ResistorCount; ++i) cr.R[i].ExactValue = cr.R[i].Value;
  for (int j = 1; j <= cr.CapacitorCount; ++j) cr.C[j].ExactValue = cr.C[j].Value;
  cr.ExactTaken = true;
  cr.C[1].Value *= 3;
  cr.C[1].Change = cr.C[1].Value - cr.C[1].ExactValue;
  const AdjustOutcome automatic = AdjustCapacitor(state, 1, 1, std::nullopt);
  EXPECT_FALSE(automatic.applied);
  EXPECT_TRUE(automatic.messages.empty());
  ExpectSameValues(cr, before, 0, "automatic");

  // Interactively the same happens when a remembered change of another capacitor is that large.
  cr.C[2].Value *= 3;
  cr.C[2].Change = cr.C[2].Value - cr.C[2].ExactValue;
  const AdjustOutcome interactive = AdjustCapacitor(state, 1, 1, NanoEntry(10.5e-9));
  EXPECT_FALSE(interactive.applied);
  EXPECT_EQ(Texts(interactive.messages),
            std::vector<std::string>{"Component calculations fail for these capacitor values."});
  ExpectSameValues(cr, before, 0, "interactive");
}

// ---------------------------------------------------------------------------------------
// The resistor adjustment

struct ResistorEntryCase {
  std::string entry;
  double value;  // the UserValue taken; 0 for a refusal
};

TEST(AdjustResistorTest, ReadsTheEntryWithItsUnitLetter) {
  const ResistorEntryCase cases[] = {
      {"4.7K", 4700},
      {"4.7k", 4700},
      {"10000", 10000},
      {"1.5M", 1.5e6},
      {"2G", 2e9},
      {"\x95"
       "4.7K",
       4700},
      {"4.7K ohm", 4700},
      {"  33K  ", 33000},
      {"\xE2\x80\xA2 15K", 15000},
      {"0.01", 0.01},
  };
  for (const ResistorEntryCase& c : cases) {
    core::DesignState state = MakeState({"SLP02", kTwoPi * 800, 2.0, 1.0});
    const ResistorOutcome out = AdjustResistor(state, 1, 3, c.entry);
    EXPECT_TRUE(out.applied) << c.entry;
    EXPECT_FALSE(out.beep) << c.entry;
    EXPECT_TRUE(out.messages.empty()) << c.entry;
    const core::CircuitRecord& cr = state.circuits[1];
    EXPECT_DOUBLE_EQ(cr.R[3].UserValue, c.value) << c.entry;
    EXPECT_TRUE(cr.R[3].UserAssigned) << c.entry;
    // The stage's gain is the one its gain pair gives with the user's R3.
    EXPECT_NEAR(cr.CircuitGain, 1 + cr.R[4].Value / c.value, 1e-12 * cr.CircuitGain) << c.entry;
    EXPECT_TRUE(state.userResistorValues);
    EXPECT_EQ(state.userResistors[1].value[3], c.value);
  }
}

TEST(AdjustResistorTest, RefusesTooLowAndClearsOnNoValue) {
  core::DesignState state = MakeState({"SLP02", kTwoPi * 800, 2.0, 1.0});
  core::CircuitRecord& cr = state.circuits[1];
  const double designedGain = cr.CircuitGain;
  ASSERT_TRUE(AdjustResistor(state, 1, 3, "22K").applied);

  const ResistorOutcome low = AdjustResistor(state, 1, 3, "0.005");
  EXPECT_FALSE(low.applied);
  EXPECT_EQ(Texts(low.messages), std::vector<std::string>{"Resistance value is unacceptably low"});
  EXPECT_EQ(cr.R[3].UserValue, 22000) << "a refusal keeps the assignment there was";

  const ResistorOutcome typo = AdjustResistor(state, 1, 3, "22Kx");
  EXPECT_TRUE(typo.beep);
  EXPECT_FALSE(typo.cleared) << "a typing error leaves the assignment for the user to correct";
  EXPECT_FALSE(typo.applied);
  EXPECT_TRUE(cr.R[3].UserAssigned);

  const ResistorOutcome none = AdjustResistor(state, 1, 3, "xx.xx");
  EXPECT_TRUE(none.beep);
  EXPECT_TRUE(none.cleared);
  EXPECT_FALSE(cr.R[3].UserAssigned);
  EXPECT_FALSE(state.userResistorValues);
  EXPECT_NEAR(cr.CircuitGain, designedGain, 1e-12 * designedGain) << "the computed R3 is in force again";
}

TEST(AdjustResistorTest, MarksAUserValueStandardByTheToleranceSeries) {
  struct Case {
    double tolerance;
    std::string entry;
    bool standard;
  };
  const Case cases[] = {
      {5, "4.7K", true}, {1, "4.7K", false}, {1, "4.75K", true}, {10, "4.7K", true}, {10, "5.1K", false},
  };
  for (const Case& c : cases) {
    core::DesignState state = MakeState(kTowThomas);
    state.characteristics.RTolerance = c.tolerance;
    ASSERT_TRUE(AdjustResistor(state, 1, 1, c.entry).applied);
    EXPECT_EQ(state.circuits[1].R[1].IsStandard, c.standard) << c.entry << " at " << c.tolerance << " %";
  }
  // The computed value itself confirmed: no assignment.
  core::DesignState state = MakeState(kTowThomas);
  const double r1 = state.circuits[1].R[1].Value;
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", r1);
  ASSERT_TRUE(AdjustResistor(state, 1, 1, text).applied);
  EXPECT_FALSE(state.circuits[1].R[1].UserAssigned);
}

TEST(StepResistorValueTest, StepsThroughTheToleranceSeriesWithDecadeCarry) {
  struct Case {
    double ohms;
    double tolerance;
    int direction;
    double expected;
  };
  const Case cases[] = {
      {10000, 1, +1, 10200}, {10000, 1, -1, 9760},  {9760, 1, +1, 10000},  {4990, 1, +1, 5110},
      {10000, 5, +1, 11000}, {10000, 5, -1, 9100},  {91, 5, +1, 100},      {10000, 10, -1, 8200},
      {820, 20, +1, 1000},   {10050, 1, +1, 10200}, {10050, 1, -1, 10000}, {1.0, 5, -1, 0.91},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(StepResistorValue(c.ohms, c.tolerance, c.direction), c.expected, 1e-9 * c.expected)
        << c.ohms << " at " << c.tolerance << " %, " << c.direction;
  }
}

}  // namespace
}  // namespace tavrin::circuits
