// What the calculation window writes beside a schematic: the stage parameters as designed
// and as built, and the two value displays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "approx/ApproxTestSupport.h"
#include "circuits/BuiltFilter.h"
#include "circuits/BuiltFilterSupport.h"
#include "circuits/CalculationDisplay.h"
#include "circuits/CalculationWorkflow.h"
#include "circuits/GainDistribution.h"
#include "core/NumberFormat.h"

namespace tavrin {
namespace {

using approx::testing::Entries;
using built_filter_test::Cascaded;
using core::FilterKind;

std::size_t At(int k) {
  return static_cast<std::size_t>(k);
}

// The four-stage elliptic bandpass of the window tests: every stage a notch.
std::unique_ptr<core::DesignState> Bandpass(const circuits::FilterBuildOptions& options = {}) {
  auto st = Cascaded(Entries(FilterKind::Bandpass, "0.5", "40", "1", "2", "5", approx::EntryUnit::kHz), 3);
  if (!st || circuits::BuildFilter(*st, options)) return nullptr;
  return st;
}

TEST(CalculationDisplay, ExactValuesBuildTheDesignedStage) {
  auto st = Bandpass();
  ASSERT_TRUE(st);
  for (int s = 1; s <= st->stageCount; ++s) {
    const core::Stage& stage = st->stages[At(s)];
    const circuits::BuiltParameters b = circuits::BuiltParametersOf(*st, s);
    ASSERT_TRUE(b.valid) << s;
    EXPECT_NEAR(b.wp / stage.wp, 1, 1e-9) << s;
    EXPECT_NEAR(b.Qp / stage.Qp, 1, 1e-9) << s;
    EXPECT_NEAR(b.wz / stage.wz, 1, 1e-9) << s;
    EXPECT_NEAR(b.gain / circuits::DisplayedGain(stage, st->circuits[At(s)].CircuitGain), 1, 1e-9) << s;
    // Nothing moved, so every figure of the "as built" box reads exact.
    const auto lines = circuits::StageParameterLines(*st, s, circuits::ParameterDisplay::AsBuilt);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].find('%'), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("(exact)"), std::string::npos) << lines[1];
  }
}

TEST(CalculationDisplay, StandardResistorsShowTheirDeviation) {
  circuits::FilterBuildOptions options;
  options.standardR = true;
  auto st = Bandpass(options);
  ASSERT_TRUE(st);
  bool someMoved = false;
  for (int s = 1; s <= st->stageCount; ++s) {
    const core::Stage& stage = st->stages[At(s)];
    const circuits::BuiltParameters b = circuits::BuiltParametersOf(*st, s);
    ASSERT_TRUE(b.valid);
    // E96 values move even a high-Q stage by a few percent at most.
    EXPECT_LT(std::fabs(b.wp / stage.wp - 1), 0.05);
    const auto lines = circuits::StageParameterLines(*st, s, circuits::ParameterDisplay::AsBuilt);
    if (std::fabs(b.Qp / stage.Qp - 1) > 1e-5) {
      someMoved = true;
      char expected[32];
      std::snprintf(expected, sizeof expected, "(%+.3f %%)", 100 * (b.Qp / stage.Qp - 1));
      EXPECT_NE(lines[1].find(expected), std::string::npos) << lines[1] << " lacks " << expected;
    }
    // The computed display shows the exact design, the other the values to build.
    const auto computed = circuits::DisplayedValues(*st, s, circuits::ValueDisplay::Computed);
    const auto inForce = circuits::DisplayedValues(*st, s, circuits::ValueDisplay::InForce);
    const core::CircuitRecord& cr = st->circuits[At(s)];
    for (int i = 1; i <= cr.ResistorCount; ++i) {
      EXPECT_EQ(computed.resistor[At(i)].text, core::TrimLeadingBlanks(core::FormatResistance(cr.R[At(i)].ExactValue)));
      EXPECT_EQ(inForce.resistor[At(i)].text, core::TrimLeadingBlanks(core::FormatResistance(cr.R[At(i)].Value)));
    }
  }
  EXPECT_TRUE(someMoved);
}

TEST(CalculationDisplay, DesignedBoxNamesTheUnitsParameters) {
  auto st = Bandpass();
  ASSERT_TRUE(st);
  int s = 1;
  while (s < st->stageCount && (st->stages[At(s)].type & 0x7F) != core::ptSLPN) ++s;
  const core::Stage& stage = st->stages[At(s)];
  ASSERT_EQ(stage.type & 0x7F, core::ptSLPN);
  st->frequencyUnit = core::FrequencyUnit::Hz;
  auto lines = circuits::StageParameterLines(*st, s, circuits::ParameterDisplay::Design);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("fp = " + core::FormatFrequency(stage.wp, core::FrequencyUnit::Hz), 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("fz = "), std::string::npos);
  // A lowpass notch states its DC gain.
  EXPECT_NE(lines[2].find("at DC"), std::string::npos) << lines[2];
  st->frequencyUnit = core::FrequencyUnit::RadPerSec;
  lines = circuits::StageParameterLines(*st, s, circuits::ParameterDisplay::Design);
  EXPECT_EQ(lines[1].rfind("wp = ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("wz = "), std::string::npos);
}

}  // namespace
}  // namespace tavrin
