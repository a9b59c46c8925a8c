/*
 * Drives the calculation steps. ComputeAllStages is the single pass that each setter below ends in
 * after changing its flags. The pass runs in a fixed order: stage gains chosen, each stage set up
 * and designed, gain constraints resolved, capacitors auto-scaled, levels computed, remembered
 * capacitors restored, optional snapping to standard capacitors, resistors settled with standard
 * substitution, then built gains and sensitivities recorded and Fresh cleared. The file also holds
 * the step captions, which steps are offered, and the check made when moving forward with
 * non-standard capacitors.
 */
#include "circuits/CalculationWorkflow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "analysis/GainSpread.h"
#include "analysis/StagePolynomials.h"
#include "analysis/WorkingVectors.h"
#include "circuits/Adjustment.h"
#include "circuits/Catalogue.h"
#include "circuits/DesignStage.h"
#include "circuits/GainDistribution.h"
#include "circuits/Ratings.h"
#include "circuits/SetUpCircuit.h"
#include "circuits/StandardValues.h"
#include "core/RecordParts.h"

namespace tavrin::circuits {

namespace {

using core::At;
using core::ResistorsOf;
using core::CapacitorsOf;
using core::IsFirstOrderType;

// The clamp means the stage loops never run past the arrays, and a negative count runs none.
int StagesOf(const core::DesignState& state) {
  return std::clamp<int>(state.stageCount, 0, core::kMaxStages);
}

// The stage type with its top bit masked off.
int TypeOf(const core::DesignState& state, int s) {
  return state.stages[At(s)].type & 0x7F;
}

// The gain the stage's components give, user-assigned resistors in force when asked.
double AnalysedGain(const core::DesignState& state, int s, bool builtValues) {
  const core::CircuitRecord& cr = state.circuits[At(s)];
  // With builtValues the built values are read, user resistors included; otherwise the working
  // vectors of the design are used.
  const analysis::WorkingVectors v = builtValues ? analysis::LoadBuiltValues(cr) : analysis::LoadWorkingVectors(cr);
  return analysis::StageGain(v, state.stages[At(s)], cr);
}

// Returns true when there are no stages.
bool AllFresh(const core::DesignState& state) {
  for (int s = 1; s <= StagesOf(state); ++s)
    if (!state.circuits[At(s)].Fresh) return false;
  return true;
}

// The remembered capacitor changes of an adjusted stage are re-applied through the
// adjustment itself, so its resistors follow them exactly as they did the first time.
void ReapplyCapacitorChanges(core::DesignState& state, int s) {
  core::CircuitRecord& cr = state.circuits[At(s)];
  // Stops at the first capacitor with a change, since one adjustment call with no new value
  // re-runs it. A stage with no changed capacitor is left alone.
  for (int j = 1; j <= CapacitorsOf(cr); ++j) {
    if (cr.C[At(j)].Change != 0) {
      AdjustCapacitor(state, s, j, std::nullopt);
      return;
    }
  }
}

// Rebuilds a stage after a recomputation. The just-designed resistor values become their exact
// reference with no change, the capacitors take their remembered values, and the scale-pair
// resistors get their stored values back.
void RestoreFromMemory(core::DesignState& state, int s) {
  core::CircuitRecord& cr = state.circuits[At(s)];
  const core::StageComponentSetEntry& memory = state.componentSet[At(s)];
  const double tol = state.characteristics.RTolerance;
  for (int i = 1; i <= ResistorsOf(cr); ++i) {
    core::ComponentEntry& r = cr.R[At(i)];
    r.ExactValue = r.Value;
    r.Change = 0;
    MarkResistorStandard(r, tol);
  }
  for (int j = 1; j <= CapacitorsOf(cr); ++j) {
    core::ComponentEntry& c = cr.C[At(j)];
    c.Value = memory.Value[At(j)];
    // The change is measured against the exact value this pass designed; for example, exact 10 nF
    // with 10.5 nF remembered gives a change of 0.5 nF.
    c.Change = c.Value - c.ExactValue;
    c.IsStandard = IsStandardCapacitor(c.Value).standard;
  }
  // Only stages whose exact capacitor values were taken are re-adjusted.
  if (cr.ExactTaken) ReapplyCapacitorChanges(state, s);
  if (cr.HasScalePair) {
    const int n = ScaleResistorIndex(cr);
    // n must be at least 2 so that n − 1 is still a valid resistor index. The 0.1 thresholds treat
    // a stored 0, as RedesignVariation leaves it, as not set.
    if (n >= 2) {
      if (cr.ScaleResistor > 0.1) cr.R[At(n)].Value = cr.R[At(n)].ExactValue = cr.ScaleResistor;
      if (cr.ScalePartner > 0.1) cr.R[At(n - 1)].Value = cr.R[At(n - 1)].ExactValue = cr.ScalePartner;
    }
  }
}

// Each non-standard capacitor is moved to the nearest standard value found from its exact value.
// The stage is then adjusted after each move, so its resistors follow.
void SnapCapacitorsToE12(core::DesignState& state, int s) {
  core::CircuitRecord& cr = state.circuits[At(s)];
  for (int j = 1; j <= CapacitorsOf(cr); ++j) {
    core::ComponentEntry& c = cr.C[At(j)];
    c.IsStandard = IsStandardCapacitor(c.Value).standard;
    if (c.IsStandard) continue;
    c.Value = NearestCapacitor(c.ExactValue).value;
    c.Change = c.Value - c.ExactValue;
    c.IsStandard = true;
    // Marking the stage as taken makes SettleResistors keep the exact resistor values the
    // adjustment set.
    cr.ExactTaken = true;
    AdjustCapacitor(state, s, j, std::nullopt);
  }
}

void SettleResistors(core::DesignState& state, int s) {
  core::CircuitRecord& cr = state.circuits[At(s)];
  const double tol = state.characteristics.RTolerance;
  const int nr = ResistorsOf(cr);
  // Unadjusted stages take their current resistor values as exact; adjusted stages keep the exact
  // values their adjustment produced.
  if (!cr.ExactTaken)
    for (int i = 1; i <= nr; ++i) cr.R[At(i)].ExactValue = cr.R[At(i)].Value;
  if (state.standardResistors) {
    for (int i = 1; i <= nr; ++i) {
      core::ComponentEntry& r = cr.R[At(i)];
      // User-assigned resistors are not substituted. The others keep their value before
      // substitution in PreStandardValue.
      if (r.UserAssigned) continue;
      r.PreStandardValue = r.Value;
      r.IsStandard = true;
    }
    const SubstStrategy strategy = state.substStrategy == 2 ? SubstStrategy::Strategy2 : SubstStrategy::Strategy1;
    const CombinationSearchInput search = StageCombinationSearch(cr, state.stages[At(s)]);
    // The inventory is only passed while resistor stock is in use; otherwise the search runs with
    // nullptr.
    SubstituteStandardResistors(cr, tol, strategy, &search,
                                state.useResInventory ? &state.inventory : nullptr);
  } else {
    for (int i = 1; i <= nr; ++i) {
      cr.R[At(i)].PreStandardValue = 0;
      cr.R[At(i)].IsStandard = false;
    }
  }
  for (int i = 1; i <= nr; ++i) {
    core::ComponentEntry& r = cr.R[At(i)];
    if (!r.UserAssigned) continue;
    // A user-assigned resistor is marked standard by its own value at the current tolerance.
    r.IsStandard = IsStandardResistor(r.UserValue, tol).standard;
  }
  for (int j = 1; j <= CapacitorsOf(cr); ++j) cr.C[At(j)].IsStandard = IsStandardCapacitor(cr.C[At(j)].Value).standard;
  // Sensitivities are summed only after every value of the stage is final.
  SumStageSensitivities(state, s);
}

}  // namespace

// restoreCaps reinstates each stage's remembered capacitors and adjustments after the redesign;
// without it every stage is designed from scratch.
void ComputeAllStages(core::DesignState& state, bool restoreCaps) {
  const int n = StagesOf(state);
  const bool allFresh = AllFresh(state);

  for (int s = 1; s <= n; ++s) {
    core::CircuitRecord& cr = state.circuits[At(s)];
    // An unfixed gain is re-chosen on every pass, while a fixed gain keeps the user's value. All
    // stages get their gain before any stage is designed.
    if (!cr.UserGainFixed) cr.RequestedGain = OptimalGain(state, s);
    cr.CircuitGain = cr.UserGainFixed ? cr.UserGain : cr.RequestedGain;
  }

  for (int s = 1; s <= n; ++s) {
    core::CircuitRecord& cr = state.circuits[At(s)];
    // currentStage tracks the stage being designed and is left at the last one, so callers set it
    // afterwards.
    state.currentStage = static_cast<std::int16_t>(s);
    // The circuit id is the type's base plus the circuit's number within the type.
    cr.CircuitId = static_cast<std::int16_t>(IdBase(TypeOf(state, s)) + cr.CircuitNumber);
    SetUpCircuit(state, s, state.rememberedC2Variable[At(s)]);
    if (restoreCaps) {
      const core::StageComponentSetEntry& memory = state.componentSet[At(s)];
      // All kCapacitors slots are loaded from the remembered exact values, setting value and exact
      // value alike before the design.
      for (int j = 1; j <= core::kCapacitors; ++j) cr.C[At(j)].Value = cr.C[At(j)].ExactValue = memory.ExactValue[At(j)];
    }
    cr.DcAttenuation = 0;
    DesignStage(state, s);
    // The designed gain is kept before CircuitGain is replaced by the gain the working values
    // give; the as-built deviation is measured against it.
    state.designedGain[At(s)] = cr.CircuitGain;
    cr.CircuitGain = AnalysedGain(state, s, false);
  }

  ResolveGainConstraints(state);

  for (int s = 1; s <= n; ++s) {
    const bool fresh = state.circuits[At(s)].Fresh;
    // When restoring, only fresh stages are scaled, and none when every stage is fresh; for
    // example, with one of three stages fresh only that one is rescaled. Otherwise every stage is
    // scaled unless sensitivities are shown or neutralising predistortion is on.
    const bool scale = restoreCaps ? (fresh && !allFresh)
                                   : (!state.sensShown && !state.neutralisingPredistortion);
    if (scale) AutoScaleCapacitors(state, s);
  }
  StageLevels(state);

  // Restoring after scaling lets the remembered values override the auto-scaled ones.
  if (restoreCaps)
    for (int s = 1; s <= n; ++s) RestoreFromMemory(state, s);
  // Snapping runs after the restore, so it acts on the values that will be built.
  if (state.allCapsStandard)
    for (int s = 1; s <= n; ++s) SnapCapacitorsToE12(state, s);
  for (int s = 1; s <= n; ++s) SettleResistors(state, s);
  // The built gains replace the working-vector gains, so user resistors and substitutions count.
  AnalyseBuiltGains(state);
  // The spread figures of every stage's own circuit, where its candidates are compared.
  for (int s = 1; s <= n; ++s) {
    analysis::RecordStageGainSensitivities(state, s, RatingFrequency(state, s));
    analysis::StageGainSpread(state, s);
  }
  // Fresh is cleared only at the end, because allFresh was read before the first loop.
  for (int s = 1; s <= n; ++s) state.circuits[At(s)].Fresh = false;
  state.sensShown = false;
}

void OpenCalculation(core::DesignState& state) {
  // The capacitor memory is used when flagged or when any stage has been computed before. Clearing
  // the flag stops the next opening from reusing it.
  ComputeAllStages(state, state.useCapMemory || !AllFresh(state));
  state.currentStage = 1;
  state.currentStep = 1;
  state.useCapMemory = false;
}

void AnalyseBuiltGains(core::DesignState& state) {
  for (int s = 1; s <= StagesOf(state); ++s) state.circuits[At(s)].CircuitGain = AnalysedGain(state, s, true);
}

void OpenGainSummary(core::DesignState& state, int currentStage) {
  ComputeAllStages(state, true);
  AnalyseBuiltGains(state);
  // The stage to show is clamped to 1..max(1, stages), so it is 1 even with no stages.
  state.currentStage = static_cast<std::int16_t>(std::clamp(currentStage, 1, std::max(1, StagesOf(state))));
}

// Recomputes without restoring capacitors, remarks every resistor entry at the current tolerance,
// and puts the displayed stage back afterwards.
void ApplyStageGains(core::DesignState& state) {
  const std::int16_t shown = state.currentStage;
  ComputeAllStages(state, false);
  ActualOverallGain(state);
  const double tol = state.characteristics.RTolerance;
  for (int s = 1; s <= StagesOf(state); ++s)
    for (core::ComponentEntry& r : state.circuits[At(s)].R) MarkResistorStandard(r, tol);
  state.currentStage = shown;
  state.finalResponseChanged = true;
}

// Tolerances up to 1 % give 1 %, up to 5 % give 5 %, anything else gives 10 %; for example, 2 %
// shows " Standard 5%".
std::string StandardOptionCaption(double rTolerancePercent) {
  if (rTolerancePercent <= 1) return " Standard 1%";
  if (rTolerancePercent <= 5) return " Standard 5%";
  return " Standard 10%";
}

// Turning the option off undoes the substitution and clears every mark first. Turning it on only
// sets the flag, and SettleResistors performs the substitution during the recompute.
void SetStandardResistors(core::DesignState& state, bool on) {
  if (!on) {
    UndoStandardSubstitution(state);
    for (int s = 1; s <= StagesOf(state); ++s)
      for (core::ComponentEntry& r : state.circuits[At(s)].R) r.IsStandard = false;
  }
  state.standardResistors = on;
  ComputeAllStages(state, true);
}

// While standard resistors are on, an off–on cycle re-substitutes with the new strategy; otherwise
// the strategy is only stored.
void SetSubstitutionStrategy(core::DesignState& state, int strategy) {
  state.substStrategy = static_cast<std::int16_t>(strategy == 2 ? 2 : 1);
  if (!state.standardResistors) return;
  SetStandardResistors(state, false);
  SetStandardResistors(state, true);
}

// Tries the new setting and keeps it only if the current stage still designs; otherwise the old
// setting is restored, recomputed, and false is returned. ExactTaken is cleared on every stage in
// both outcomes.
bool SetAllCapsStandard(core::DesignState& state, bool on) {
  const bool before = state.allCapsStandard;
  const int current = std::clamp<int>(state.currentStage, 1, std::max(1, StagesOf(state)));
  state.allCapsStandard = on;
  for (int s = 1; s <= StagesOf(state); ++s) state.circuits[At(s)].ExactTaken = false;
  ComputeAllStages(state, true);
  state.currentStage = static_cast<std::int16_t>(current);
  if (StagesOf(state) > 0 && state.circuits[At(current)].DesignFailed) {
    state.allCapsStandard = before;
    ComputeAllStages(state, true);
    state.currentStage = static_cast<std::int16_t>(current);
    return false;
  }
  return true;
}

bool C2VariableOffered(const core::DesignState& state, int stage) {
  // No range check; the caller must pass a valid stage.
  return state.circuits[At(stage)].C2VariableAvailable;
}

bool EqualComponentsOffered(const core::DesignState& state, int stage) {
  const core::CircuitRecord& cr = state.circuits[At(stage)];
  // Offered only for a four-resistor circuit with a scale pair, whose C2 variant is available but
  // not in use.
  return cr.C2VariableAvailable && cr.HasScalePair && cr.ResistorCount == 4 && !cr.C2Variable;
}

namespace {

// A variation designs the stage afresh: its adjustments go, its capacitors start again.
void RedesignVariation(core::DesignState& state, int stage) {
  core::CircuitRecord& cr = state.circuits[At(stage)];
  // Clearing the adjustment and the scale pair and marking the stage fresh makes the pass below
  // redesign it without restored capacitors. The result is then written to its capacitor memory.
  cr.ExactTaken = false;
  cr.Fresh = true;
  cr.ScaleResistor = 0;
  cr.ScalePartner = 0;
  ComputeAllStages(state, false);
  WriteCapacitorMemory(state, stage);
  state.currentStage = static_cast<std::int16_t>(stage);
}

}  // namespace

bool SetC2Variable(core::DesignState& state, int stage, bool on) {
  if (stage < 1 || stage > StagesOf(state) || !C2VariableOffered(state, stage)) return false;
  core::CircuitRecord& cr = state.circuits[At(stage)];
  // The remembered flag is what ComputeAllStages passes to SetUpCircuit, so the choice survives
  // later passes. Turning C2 on also turns equal components off.
  state.rememberedC2Variable[At(stage)] = on;
  cr.C2Variable = on;
  if (on) cr.EqualComponents = false;
  RedesignVariation(state, stage);
  return true;
}

bool SetEqualComponents(core::DesignState& state, int stage, bool on) {
  if (stage < 1 || stage > StagesOf(state)) return false;
  core::CircuitRecord& cr = state.circuits[At(stage)];
  // Turning equal components off is always allowed for a valid stage; only turning it on needs the
  // offer.
  if (on && !EqualComponentsOffered(state, stage)) return false;
  cr.EqualComponents = on;
  RedesignVariation(state, stage);
  return true;
}

bool CompensationAllowed(const core::DesignState& state, int stage, Compensation c) {
  if (stage < 1 || stage > StagesOf(state)) return false;
  // Neither is allowed for any valid stage. First-order stages refuse both remedies, predistortion
  // suits every other stage, and active compensation needs the circuit's variant.
  if (c == Compensation::Neither) return true;
  if (IsFirstOrderType(TypeOf(state, stage))) return false;
  return c == Compensation::Predistortion || state.circuits[At(stage)].ActiveCompAvailable;
}

bool SetCompensation(core::DesignState& state, int stage, Compensation c) {
  if (!CompensationAllowed(state, stage, c)) return false;
  core::CircuitRecord& cr = state.circuits[At(stage)];
  // The two flags are set together, so at most one is on and Neither clears both. Nothing is
  // recomputed here; the state is only marked modified.
  cr.Predistort = c == Compensation::Predistortion;
  cr.ActiveComp = c == Compensation::ActiveCompensation;
  state.modified = true;
  return true;
}

Compensation CompensationOf(const core::DesignState& state, int stage) {
  const core::CircuitRecord& cr = state.circuits[At(stage)];
  // Active compensation is checked first, matching the exclusive flags SetCompensation writes.
  if (cr.ActiveComp) return Compensation::ActiveCompensation;
  if (cr.Predistort) return Compensation::Predistortion;
  return Compensation::Neither;
}

void ApplyComponentCharacteristics(core::DesignState& state) {
  const double t = state.characteristics.RTolerance;
  // A tolerance other than 1, 5 or 10 undoes the standard substitution before the recompute.
  if (t != 1 && t != 5 && t != 10 && state.standardResistors) UndoStandardSubstitution(state);
  // The capacitors as they stand, exact values kept apart, so the recomputation keeps
  // every stage's choice and adjustment.
  for (int s = 1; s <= StagesOf(state); ++s) WriteCapacitorMemory(state, s, false);
  state.modified = true;
  ComputeAllStages(state, true);
}

const std::vector<StepText>& AllSteps() {
  // Built once on first use; the order of entries is the order of the steps.
  static const std::vector<StepText> steps = {
      {CalcStep::Variations, "Variations",
       "Select from design variation(s) that use the same circuit topology."},
      {CalcStep::FreqResponse, "Freq. Response",
       "Click on the 'Next' button to view the filter frequency responses. If the gain response is not as "
       "anticipated,  choose a different topology for the affected stage. "},
      {CalcStep::Gain, "Gain",
       "Check out overall filter gain and dynamic range summary. Change stage circuit topology as required."},
      {CalcStep::Components, "Components", "Set component tolerances and op amp GBW(s)."},
      {CalcStep::Compensation, "Compensation",
       "Help offset distortion due to op amp frequency response using either Predistortion or Active "
       "Compensation (some circuits only)."},
      {CalcStep::AdjustValues, "Adjust Values", "Values adjusted for currently displayed stage ONLY."},
      {CalcStep::ExactCValues, "Exact C Values",
       "Position cursor over capacitor (cursor design will change) and click . Value can be adjusted within +/- "
       "12% range."},
      {CalcStep::StandardRValues, "Standard R Values",
       "Substitute EIA standard resistor values for ALL stages. Locks in capacitor values while enabled!"},
      {CalcStep::UserAssignedR, "User-Assigned R",
       "Change the value of any resistor. Position cursor over resistor (cursor design will change) and click ."},
      {CalcStep::FinalResponse, "Final Response",
       "Click on the 'Next' button to view the frequency responses and the effect of setting exact capacitor "
       "values and standard resistor values."},
  };
  return steps;
}

std::vector<CalcStep> OfferedSteps(const core::DesignState& state) {
  // Variations is offered only when some stage has a C2 variant available or remembered; every
  // other step is always offered.
  bool variants = false;
  for (int s = 1; s <= StagesOf(state); ++s)
    if (state.circuits[At(s)].C2VariableAvailable || state.rememberedC2Variable[At(s)]) variants = true;
  std::vector<CalcStep> offered;
  for (const StepText& t : AllSteps())
    if (t.step != CalcStep::Variations || variants) offered.push_back(t.step);
  return offered;
}

// Stages with exact capacitor values taken count as adjusted and are skipped. Any other stage with
// a non-standard capacitor is an offender. With no offender the exact curve is allowed.
LeavingCheck CheckLeavingForward(core::DesignState& state) {
  LeavingCheck check;
  std::vector<int> offending;
  int adjusted = 0;
  for (int s = 1; s <= StagesOf(state); ++s) {
    const core::CircuitRecord& cr = state.circuits[At(s)];
    if (cr.ExactTaken) {
      ++adjusted;
      continue;
    }
    bool standard = true;
    for (int j = 1; j <= CapacitorsOf(cr); ++j)
      if (!IsStandardCapacitor(cr.C[At(j)].Value).standard) standard = false;
    if (!standard) offending.push_back(s);
  }
  if (offending.empty()) {
    check.exactCurve = true;
    return check;
  }
  // With offenders but no adjusted stage, or with the warning already given, the check returns
  // with neither the warning nor the exact curve.
  if (adjusted == 0 || state.capacitorWarningGiven) return check;
  std::string text = offending.size() == 1 ? "Stage " : "Stages ";
  // For example, offenders 2 and 3 read "Stages 2, 3 do not have all capacitors…".
  for (std::size_t k = 0; k < offending.size(); ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(offending[k]);
  }
  text += offending.size() == 1 ? " does not " : " do not ";
  text += "have all capacitors set to exact values or standard values";
  check.warning = approx::Message{text, approx::MessageKind::Warning, approx::MessageButtons::IgnoreCancel};
  // The warning is given only once, until something clears this flag.
  state.capacitorWarningGiven = true;
  return check;
}

}  // namespace tavrin::circuits
