// The trimming instructions of the tuning page: the instruction texts of every stage type
// (in the backslash markup the page draws), the numbers and names that fill their
// placeholders for one stage, and what the page's small gain sketch marks.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/DesignState.h"

namespace tavrin::circuits {

// Every line of the instructions in order: a block marker "{ptSLP}" opens the lines of a
// stage type, "[wp mag]" a section inside it, "{End}" closes the list.  The notch type SN
// has no block: its stages are not trimmed by a recipe.
const std::vector<std::string>& TuningText();

// The line two after the type's block marker, the first content line of its first
// section; -1 for SN and for anything that is not a stage type.
int SectionStart(int stageType);

// The section names of a type's block in order, without their brackets ("wp mag").
std::vector<std::string> TuningSectionNames(int stageType);
// The content lines of one section of a type's block; empty when the block has none.
std::vector<std::string> TuningSectionLines(int stageType, std::string_view section);

// A pole Q that makes the lowpass or highpass gain rise above its passband value.  The
// margin keeps the maximally flat Q (1/sqrt(2) rounded into a design) on the no-peak side.
bool StageHasPeak(double Qp);

// The sections the page draws, by magnitude and by phase, for a type.
struct TuningSectionPlan {
  std::vector<std::string> magnitude;
  std::vector<std::string> phase;
};
TuningSectionPlan TuningSections(int stageType, bool peak);

// What the instructions say of one stage.
struct TuningStageData {
  int type = -1;           // stage type, flag bit removed
  int catalogueIndex = 0;  // 0 when the stage has no circuit yet
  double wp = 0;           // rad/s; the corner of a first-order stage
  double Qp = 0;
  double wz = 0;  // rad/s
  double K = 0;   // CircuitGain: a notch stage's high-frequency gain
  bool inverting = false;
  core::FrequencyUnit unit = core::FrequencyUnit::Hz;
};
TuningStageData TuningStageOf(const core::DesignState& state, int stage);

// "fc" / "wc", "fp" / "wp", "fz" / "wz" for letter 'c', 'p' or 'z'.
std::string TuningFrequencyName(char letter, core::FrequencyUnit unit);

// The 13 placeholder texts \d00 .. \d12 (slot n is \dn; slot 10 is never named by the
// markup).  The magnitude and the phase sections of SLP, SHP and SBP give some numbers a
// different meaning, so the texts are asked for per part; unused slots stay empty.
enum class TuningPart { Magnitude, Phase };
inline constexpr int kPlaceholderCount = 13;
using TuningPlaceholderTexts = std::array<std::string, kPlaceholderCount>;
TuningPlaceholderTexts TuningPlaceholders(const TuningStageData& stage, TuningPart part);
TuningPlaceholderTexts TuningPlaceholders(const core::DesignState& state, int stage, TuningPart part);

// The stage's ideal gain in V/V at w (rad/s), K included, as the sketch draws it.
double TuningSketchGain(const TuningStageData& stage, double w);

// The sketch's frequency span and the frequencies it marks with their labels.
struct TuningGraphMark {
  double w = 0;  // rad/s
  std::string label;
};
struct TuningGraphPlan {
  double wLow = 0;
  double wHigh = 0;
  std::vector<TuningGraphMark> marks;  // in rising frequency
};
TuningGraphPlan TuningGraphPlanOf(const TuningStageData& stage);

}  // namespace tavrin::circuits
