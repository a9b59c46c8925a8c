// What the calculation window writes beside a stage's schematic: the stage-parameter box in
// its two display modes and the two ways of showing the component values.  Kept apart from
// the window so the texts and numbers can be checked without one.
#pragma once

#include <string>
#include <vector>

#include "circuits/SchematicLabels.h"
#include "core/DesignState.h"

namespace tavrin::circuits {

// The stage-parameter box shows either what the stage was designed for, or what the
// values in force realise (standard parts, adjusted capacitors and the user's resistors
// included), each parameter with its deviation from the design.
enum class ParameterDisplay { Design, AsBuilt };
// The schematic's labels show the values to build with, or the computed values of the
// exact design (before standard substitution, capacitor changes and the user's resistors).
enum class ValueDisplay { InForce, Computed };

// Lines of the box, the first its title.  Frequencies in the display unit.
std::vector<std::string> StageParameterLines(const core::DesignState& state, int stage, ParameterDisplay mode);
std::vector<std::string> ValueDisplayLines(const core::DesignState& state, ValueDisplay mode);

// The realised parameters of the stage from the values in force.
struct BuiltParameters {
  double wp = 0;  // rad/s; the corner of a first-order stage
  double Qp = 0;  // 0 for first order
  double wz = 0;  // notch types only
  double gain = 0;  // as users see it (a lowpass notch: its DC gain)
  bool valid = false;
};
BuiltParameters BuiltParametersOf(const core::DesignState& state, int stage);

// The labels' values for the chosen display.  Computed values carry no inventory mark.
SchematicValues DisplayedValues(const core::DesignState& state, int stage, ValueDisplay mode);

}  // namespace tavrin::circuits
