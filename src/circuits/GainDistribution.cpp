/*
 * Shares the filter's overall gain among the stages and tracks what the circuits actually deliver.
 * OptimalGain gives each stage its equal share. After the stages are designed,
 * ResolveGainConstraints hands the shortfall of constrained stages to free ones and redesigns
 * those. StageLevels and ActualOverallGain then read the RequestedGain, CircuitGain and UserGain
 * fields of each stage's circuit record. Stages are numbered from 1, and every loop stops at
 * stageCount clamped to kMaxStages. Gains a user types or reads pass through RecordGainOf and
 * DisplayedGain, so a lowpass notch is shown by its DC gain.
 */
#include "circuits/GainDistribution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "circuits/DesignStage.h"
#include "core/NumberFormat.h"
#include "core/RecordParts.h"

namespace tavrin::circuits {

namespace {

using core::At;

int StagesOf(const core::DesignState& state) {
  return std::clamp<int>(state.stageCount, 0, core::kMaxStages);
}

bool IsLowpassNotch(const core::Stage& stage) {
  // Only the low seven bits of type are compared, so a value with a higher bit set still counts as
  // a lowpass notch.
  return (stage.type & 0x7F) == core::ptSLPN;
}

// (wz/wp)^2 of a lowpass notch, 1 for every other stage or where it is not defined.
double DcFactor(const core::Stage& stage) {
  // Written as !(x > 0) so that a NaN pole or zero frequency also falls back to 1. Example: wz =
  // 0.5, wp = 1 gives 0.25.
  if (!IsLowpassNotch(stage) || !(stage.wp > 0) || !(stage.wz > 0)) return 1;
  const double r = stage.wz / stage.wp;
  return r * r;
}

// Designs stage s again for the gain its record asks.
void Redesign(core::DesignState& state, int s) {
  core::CircuitRecord& cr = state.circuits[At(s)];
  // DesignFailed is reset before DesignStage runs, so a failure flag left from an earlier design
  // does not carry into this one.
  cr.DesignFailed = false;
  DesignStage(state, s);
}

}  // namespace

double OptimalGain(const core::DesignState& state, int stage) {
  const core::Stage& st = state.stages[At(stage)];
  if (state.spec.kind == core::FilterKind::UserDefined) return st.To;
  // n is at least 1, so a design with no stages does not divide by zero. Example: overallGain 100
  // over 2 stages gives each To x 10, that is 20 dB each.
  const int n = std::max(1, StagesOf(state));
  return st.To * std::pow(10.0, std::log10(state.spec.overallGain) / n);
}

void ResolveGainConstraints(core::DesignState& state) {
  const int n = StagesOf(state);
  auto& cr = state.circuits;
  // Every restart adds one constrained stage; the bound only guards against a design
  // routine that would flip its flag back.
  for (int pass = 0; pass <= n + 1; ++pass) {
    // The trailing run of constrained stages cannot pass its shortfall forward: it goes
    // in equal shares to the free stages before it.
    int trailing = 0;
    double shortfall = 1;
    for (int s = n; s >= 1 && cr[At(s)].GainConstrained; --s) {
      ++trailing;
      shortfall *= cr[At(s)].RequestedGain / cr[At(s)].CircuitGain;
    }
    // When m > 0, stage m is always free, because the backward walk stopped at it; so any
    // constrained run in 1..m is followed by a free stage that can take its carried ratio.
    const int m = n - trailing;
    int constrained = 0;
    for (int s = 1; s <= m; ++s)
      if (cr[At(s)].GainConstrained) ++constrained;
    if (trailing > 0 && m > 0 && m > constrained) {
      // Example: a shortfall of 4 over two free stages multiplies each of their CircuitGains by 2.
      const double share = std::pow(10.0, std::log10(shortfall) / (m - constrained));
      for (int s = 1; s <= m; ++s)
        if (!cr[At(s)].GainConstrained) cr[At(s)].CircuitGain *= share;
    }

    bool restart = false;
    double carried = 1;
    // Walking forward, a run of constrained stages multiplies its ratios into carried. The first
    // free stage after the run takes all of it, and carried starts again at 1.
    for (int j = 1; j <= m && !restart; ++j) {
      core::CircuitRecord& c = cr[At(j)];
      if (c.GainConstrained) carried *= c.RequestedGain / c.CircuitGain;
      if (j > 1 && cr[At(j - 1)].GainConstrained && !c.GainConstrained) {
        c.CircuitGain *= carried;
        carried = 1;
      }
      if (c.GainConstrained) continue;
      Redesign(state, j);
      // The redesign found this stage constrained after all. Its designed gain is stored, every
      // stage's asked gain is reset from designedGain, and the pass starts over with one more
      // constrained stage.
      if (c.GainConstrained) {
        state.designedGain[At(j)] = c.CircuitGain;
        for (int s = 1; s <= n; ++s) cr[At(s)].CircuitGain = state.designedGain[At(s)];
        restart = true;
      }
    }
    if (!restart) return;
  }
}

void StageLevels(core::DesignState& state) {
  const int n = StagesOf(state);
  if (n == 0) return;
  std::array<double, core::kMaxStages + 1> p{};
  // p[s] is the running product of delivered over asked gain up to stage s; stage 1 is measured
  // against the user's fixed gain when there is one.
  double product = 1;
  for (int s = 1; s <= n; ++s) {
    const core::CircuitRecord& c = state.circuits[At(s)];
    const double asked = (s == 1 && c.UserGainFixed) ? c.UserGain : c.RequestedGain;
    product *= c.CircuitGain / asked;
    p[At(s)] = product;
  }
  // Example: ratios 2 then 0.5 give p = 2, 1, so stage 1 is highest and the levels are 100 and 50.
  // On a tie the earlier stage is kept, because only a strictly larger p replaces it.
  int highest = 1;
  double best = 0;
  for (int s = 1; s <= n; ++s) {
    if (p[At(s)] > best) {
      best = p[At(s)];
      highest = s;
    }
  }
  for (int s = 1; s <= n; ++s) {
    const double level = 100.0 * p[At(s)] / p[At(highest)];
    // If every p is 0, highest stays 1 and the division gives NaN; such a level is stored as 0.
    state.circuits[At(s)].Level = std::isfinite(level) ? level : 0;
  }
}

double ActualOverallGain(core::DesignState& state) {
  for (int s = 1; s <= StagesOf(state); ++s) {
    core::CircuitRecord& c = state.circuits[At(s)];
    c.GainRatio = c.CircuitGain / c.RequestedGain;
    c.AdjustPending = false;
  }
  // Example: overallGain 10 with ratios 2 and 0.5 returns 10.
  return ActualGainOf(state);
}

double ActualGainOf(const core::DesignState& state) {
  double gain = state.spec.overallGain;
  for (int s = 1; s <= StagesOf(state); ++s) gain *= state.circuits[At(s)].GainRatio;
  return gain;
}

double DisplayedGain(const core::Stage& stage, double recordGain) {
  return recordGain * DcFactor(stage);
}

double RecordGainOf(const core::Stage& stage, double displayedGain) {
  return displayedGain / DcFactor(stage);
}

void FixStageGain(core::DesignState& state, int stage, double displayedGain) {
  core::CircuitRecord& c = state.circuits[At(stage)];
  // SavedGain is taken only on the first fix, so fixing several times and then releasing restores
  // the gain from before any fix.
  if (!c.UserGainFixed) c.SavedGain = c.CircuitGain;
  c.UserGain = RecordGainOf(state.stages[At(stage)], displayedGain);
  c.UserGainFixed = true;
}

void ReleaseStageGain(core::DesignState& state, int stage) {
  core::CircuitRecord& c = state.circuits[At(stage)];
  c.CircuitGain = c.SavedGain;
  c.UserGainFixed = false;
}

std::optional<approx::Message> AcceptStageGainEntry(core::DesignState& state, int stage,
                                                    const std::string& entry) {
  const double gain = core::ParseReal(entry);
  // !(gain > 0) also refuses a NaN entry. The second test refuses an entry that becomes infinite
  // once divided by a very small lowpass-notch DC factor.
  if (!(gain > 0) || !std::isfinite(RecordGainOf(state.stages[At(stage)], gain))) {
    approx::Message refusal;
    refusal.text = kStageGainNotPositive;
    refusal.kind = approx::MessageKind::Warning;
    refusal.beep = true;
    return refusal;
  }
  FixStageGain(state, stage, gain);
  return std::nullopt;
}

bool StageGainsAdjustable(const core::DesignState& state) {
  for (int s = 1; s <= StagesOf(state); ++s) {
    const core::CircuitRecord& c = state.circuits[At(s)];
    // One stage that is free, or whose gain the user fixed, is enough; with no stages the result
    // is false.
    if (!c.GainConstrained || c.UserGainFixed) return true;
  }
  return false;
}

}  // namespace tavrin::circuits
