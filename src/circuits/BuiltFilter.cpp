/*
 * Builds a complete filter design from a set of options, with no window involved. It copies the
 * tolerances and substitution choices into the state and starts afresh. It then picks each stage's
 * circuit, sets the op-amp GBW and the compensation remedies, and opens the calculation. Last it
 * fixes any stage gains, optionally substitutes standard resistors and computes the overall gain.
 * Every step that can fail returns a message at the first failure, leaving the state as far as it
 * got; nullopt means the filter was built.
 */
#include "circuits/BuiltFilter.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "circuits/CalculationWorkflow.h"
#include "circuits/Catalogue.h"
#include "circuits/GainDistribution.h"
#include "circuits/Ratings.h"
#include "circuits/StandardValues.h"
#include "core/NumberFormat.h"
#include "core/RecordParts.h"

namespace tavrin::circuits {

namespace {

using core::At;

// The catalogue's type code with its trailing blanks removed, so it reads cleanly inside a
// message.
std::string TypeName(int type) {
  return core::TrimTrailingBlanks(TypeCode(type));
}

// With no codes, every stage is rated and takes its best candidate. Otherwise exactly one code per
// stage is required, and each must name a catalogue circuit of that stage's type.
std::optional<std::string> ChooseCircuits(core::DesignState& state, const std::vector<std::string>& codes) {
  const int stages = state.stageCount;
  if (codes.empty()) {
    for (int s = 1; s <= stages; ++s) {
      RateCandidates(state, s);
      // With no candidate that designs at all the first circuit is taken: the stage then
      // shows why it cannot be built, as it would in the window.
      const int best = BestCandidate(state, s);
      SelectCircuit(state, s, best > 0 ? best : 1);
    }
    return std::nullopt;
  }
  // A count mismatch is refused before any stage is touched; for example, 2 codes for 3 stages
  // gives "2 circuit code(s) given for 3 stage(s)…".
  if (static_cast<int>(codes.size()) != stages)
    return std::to_string(codes.size()) + " circuit code(s) given for " + std::to_string(stages) +
           " stage(s); give one code per stage in cascade order.";
  for (int s = 1; s <= stages; ++s) {
    std::string code = codes[At(s - 1)];
    // Upper-casing lets "flp01" find the same key as "FLP01". The unknown-key message still quotes
    // the code as typed.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const CircuitAddress at = AddressOfKey(code);
    // The type is compared with its top bit masked off, as in every other type test here.
    const int type = state.stages[At(s)].type & 0x7F;
    // A circuit id of zero is how the lookup reports a key it does not know.
    if (at.circuitId == 0)
      return "\"" + codes[At(s - 1)] + "\" is not a circuit of the catalogue (FLP01 .. SN09).";
    if (at.stageType != type)
      return "stage " + std::to_string(s) + " is a " + TypeName(type) + " stage; " + code + " is a " +
             TypeName(at.stageType) + " circuit.";
    // Rating precedes selection, as in the default branch, and the circuit is chosen by its number
    // within the type.
    RateCandidates(state, s);
    SelectCircuit(state, s, at.number);
  }
  return std::nullopt;
}

// With all set, every stage gets the remedy and refusals are ignored. Otherwise each listed stage
// is range-checked and the first refusal ends the loop, while the stages before it keep the
// remedy.
std::optional<std::string> ApplyRemedy(core::DesignState& state, bool all, const std::vector<int>& stages,
                                       Compensation c) {
  if (all) {
    for (int s = 1; s <= state.stageCount; ++s) SetCompensation(state, s, c);
    return std::nullopt;
  }
  for (int s : stages) {
    if (s < 1 || s > state.stageCount)
      return "stage " + std::to_string(s) + " does not exist (1.." + std::to_string(state.stageCount) + ").";
    if (SetCompensation(state, s, c)) continue;
    const int type = state.stages[At(s)].type & 0x7F;
    // First-order stages refuse every remedy. A second-order stage only refuses active
    // compensation, when its circuit lacks the variant.
    const bool first = type == core::ptFLP || type == core::ptFHP;
    return "stage " + std::to_string(s) + " cannot take it: " +
           (first ? "a first-order stage has no op-amp remedy." : "its circuit has no active-compensation variant.");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> BuildFilter(core::DesignState& state, const FilterBuildOptions& o) {
  state.characteristics.RTolerance = o.rTolerance;
  state.characteristics.CTolerance = o.cTolerance;
  // Any strategy other than 2 is stored as 1.
  state.substStrategy = static_cast<std::int16_t>(o.strategy == 2 ? 2 : 1);
  state.allCapsStandard = o.allCapsStandard;
  // Starting afresh comes before the circuit choice, so selection works on a clean design.
  StartAfresh(state);
  if (auto e = ChooseCircuits(state, o.circuits)) return e;
  // The GBW goes into every stage's circuit record before the calculation opens, so the first
  // computation already uses it.
  if (o.gbwHz)
    for (int s = 1; s <= state.stageCount; ++s) state.circuits[At(s)].OpAmpGbw = *o.gbwHz;
  // Predistortion is applied before active compensation. A stage listed for both ends with active
  // compensation, because setting one clears the other flag.
  if (auto e = ApplyRemedy(state, o.predistortAll, o.predistort, Compensation::Predistortion)) return e;
  if (auto e = ApplyRemedy(state, o.activeCompAll, o.activeComp, Compensation::ActiveCompensation)) return e;
  // The first full computation of all stages; fixed gains below act on its result.
  OpenCalculation(state);
  if (!o.stageGains.empty()) {
    for (const auto& [s, gain] : o.stageGains) {
      if (s < 1 || s > state.stageCount)
        return "stage " + std::to_string(s) + " does not exist (1.." + std::to_string(state.stageCount) + ").";
      // Written as !(gain > 0) so that NaN is rejected along with zero and negative gains.
      if (!(gain > 0)) return "a stage gain must be above 0 V/V.";
      FixStageGain(state, s, gain);
    }
    // As the gain window's OK: the filter recomputed for the fixed gains.
    ApplyStageGains(state);
  }
  // Turning standard resistors on recomputes every stage with the remembered capacitors restored.
  if (o.standardR) SetStandardResistors(state, true);
  // The overall gain is taken last, once every component value is settled.
  ActualOverallGain(state);
  return std::nullopt;
}

}  // namespace tavrin::circuits
