/*
 * Produces the text and values the calculation window shows beside a stage's schematic.
 * BuiltParametersOf analyses the stage's built component values into pole frequency, Qp, zero
 * frequency and gain. StageParameterLines formats either the design targets or those built
 * figures, each with its percent deviation. ValueDisplayLines gives the three caption lines for
 * the value mode, and DisplayedValues returns the schematic's values either in force or from a
 * copy with the exact values put back.
 */
#include "circuits/CalculationDisplay.h"

#include <cmath>
#include <cstdio>

#include "analysis/GainSensitivity.h"
#include "analysis/StagePolynomials.h"
#include "analysis/WorkingVectors.h"
#include "circuits/Catalogue.h"
#include "circuits/GainDistribution.h"
#include "core/NumberFormat.h"
#include "core/RecordParts.h"

namespace tavrin::circuits {

namespace {

// A plain index conversion with no range check; callers check with ValidStage first.
std::size_t At(int i) {
  return static_cast<std::size_t>(i);
}

bool ValidStage(const core::DesignState& state, int stage) {
  // The cap at kMaxStages keeps array indexing in bounds even if stageCount is larger.
  return stage >= 1 && stage <= state.stageCount && stage <= core::kMaxStages;
}

bool IsNotch(int type) {
  return type == core::ptSLPN || type == core::ptSHPN || type == core::ptSN;
}

// Nine wide with four decimals, then leading blanks and trailing zeros trimmed, so for example
// 0.7071 stays 0.7071 and 1.0000 shortens.
std::string Q(double q) {
  return core::TrimZeros(core::TrimLeadingBlanks(core::FormatFixed(q, 9, 4)));
}

std::string Gain(double g) {
  std::string text = core::TrimLeadingBlanks(core::FormatFixed(g, 9, 4)) + " V/V";
  // The dB figure is only added for a positive gain, since log10 is undefined otherwise; for
  // example, 2 V/V gives "(6.02 dB)".
  if (g > 0) text += " (" + core::TrimLeadingBlanks(core::FormatFixed(20 * std::log10(g), 8, 2)) + " dB)";
  return text;
}

// "(+0.09 %)"; below a thousandth of a percent the parameter is as designed.
std::string Deviation(double built, double target) {
  // A zero or NaN target, or a non-finite built value, gives no deviation text at all.
  if (!(target != 0) || !std::isfinite(built)) return {};
  // For example, built 1009 against target 1000 gives 0.9, printed as " (+0.900 %)".
  const double percent = 100 * (built / target - 1);
  // Below 0.0005 the three-decimal figure would print as ±0.000, so "exact" is shown instead.
  if (std::fabs(percent) < 0.0005) return " (exact)";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " (%+.3f %%)", percent);
  return buffer;
}

std::string Name(const char* hz, const char* rad, core::FrequencyUnit unit) {
  return unit == core::FrequencyUnit::Hz ? hz : rad;
}

}  // namespace

BuiltParameters BuiltParametersOf(const core::DesignState& state, int stage) {
  BuiltParameters out;
  // An invalid stage, a failed design or no selected circuit returns the default result, which has
  // valid false.
  if (!ValidStage(state, stage)) return out;
  const core::Stage& st = state.stages[At(stage)];
  const core::CircuitRecord& cr = state.circuits[At(stage)];
  if (cr.DesignFailed || cr.CircuitNumber < 1) return out;
  const int type = st.type & 0x7F;
  // The built values are used here, user-assigned resistors included, and the type selects which
  // parameters are extracted.
  const analysis::StagePolynomials p = analysis::BuildStagePolynomials(analysis::LoadBuiltValues(cr), st, cr);
  const analysis::StageParameters q = analysis::ParametersOf(p, type);
  // A stage with no pole frequency yields no usable response and stays invalid.
  if (!q.wp) return out;
  out.wp = *q.wp;
  out.Qp = q.Qp.value_or(0);
  out.wz = q.wz.value_or(0);
  // The magnitude of K is used, so an inverting stage reports a positive gain.
  out.gain = DisplayedGain(st, std::fabs(p.K));
  // Validity only requires a finite positive wp and a finite gain; Qp and wz fall back to 0 when
  // absent.
  out.valid = std::isfinite(out.wp) && out.wp > 0 && std::isfinite(out.gain);
  return out;
}

std::vector<std::string> StageParameterLines(const core::DesignState& state, int stage, ParameterDisplay mode) {
  if (!ValidStage(state, stage)) return {};
  const core::Stage& st = state.stages[At(stage)];
  const core::CircuitRecord& cr = state.circuits[At(stage)];
  const core::FrequencyUnit unit = state.frequencyUnit;
  const int type = st.type & 0x7F;
  const bool firstOrder = core::IsFirstOrderType(type);
  // A first-order stage's target corner comes from FirstOrderPole rather than from the stage's wp.
  const double wTarget = firstOrder ? analysis::FirstOrderPole(st) : st.wp;
  const std::string wName = firstOrder ? Name("fc", "wc", unit) : Name("fp", "wp", unit);
  const std::string zName = Name("fz", "wz", unit);
  const std::string atDc = type == core::ptSLPN ? " at DC" : "";

  std::vector<std::string> lines;
  // A failed design always shows the design view, since its built values cannot be analysed.
  if (mode == ParameterDisplay::Design || cr.DesignFailed) {
    lines.push_back("Stage parameters, as designed  (click: as built)");
    std::string l1 = wName + " = " + core::FormatFrequency(wTarget, unit);
    if (!firstOrder) l1 += "    Qp = " + Q(st.Qp);
    if (IsNotch(type)) l1 += "    " + zName + " = " + core::FormatFrequency(st.wz, unit);
    lines.push_back(l1);
    lines.push_back("Gain " + Gain(DisplayedGain(st, cr.CircuitGain)) + atDc +
                    (cr.Inverting ? ", inverting" : ", non-inverting"));
    return lines;
  }

  lines.push_back("Stage parameters, as built  (click: as designed)");
  const BuiltParameters b = BuiltParametersOf(state, stage);
  // The blank line keeps the box at three lines, the same count as the other two branches.
  if (!b.valid) {
    lines.push_back("The values in force give no usable response.");
    lines.push_back({});
    return lines;
  }
  std::string l1 = wName + " = " + core::FormatFrequency(b.wp, unit) + Deviation(b.wp, wTarget);
  if (!firstOrder) l1 += "    Qp = " + Q(b.Qp) + Deviation(b.Qp, st.Qp);
  lines.push_back(l1);
  std::string l2;
  // The zero frequency is only shown for notch types whose analysis found a positive wz.
  if (IsNotch(type) && b.wz > 0) l2 = zName + " = " + core::FormatFrequency(b.wz, unit) + Deviation(b.wz, st.wz) + "    ";
  // Against the gain the stage's design gave, so the figure is what the values cost.
  l2 += "Gain " + core::TrimLeadingBlanks(core::FormatFixed(b.gain, 9, 4)) + " V/V" + atDc +
        Deviation(b.gain, DisplayedGain(st, state.designedGain[At(stage)]));
  lines.push_back(l2);
  return lines;
}

std::vector<std::string> ValueDisplayLines(const core::DesignState& state, ValueDisplay mode) {
  if (mode == ValueDisplay::Computed) return {"Values: computed", "(click: to build)", "the exact design"};
  // The third line is the stock-mark legend, shown only while either inventory is in use;
  // otherwise an empty string keeps the list at three lines.
  const bool marks = state.useCapInventory || state.useResInventory;
  return {"Values: to build", "(click: computed)", marks ? "\xE2\x80\xA2 in stock" : std::string()};
}

SchematicValues DisplayedValues(const core::DesignState& state, int stage, ValueDisplay mode) {
  if (!ValidStage(state, stage)) return {};
  if (mode == ValueDisplay::InForce) return SchematicValuesOf(state, stage);
  // A copy is taken, so the state's values in force are left untouched.
  core::CircuitRecord exact = state.circuits[At(stage)];
  for (core::ComponentEntry& r : exact.R) {
    // Only positive exact values replace the shown value. Clearing UserAssigned keeps the user's
    // resistor value out of the computed view.
    if (r.ExactValue > 0) r.Value = r.ExactValue;
    r.UserAssigned = false;
  }
  for (core::ComponentEntry& c : exact.C)
    if (c.ExactValue > 0) c.Value = c.ExactValue;
  return SchematicValuesOf(exact);
}

}  // namespace tavrin::circuits
