/*
 * Holds the tuning instructions for each stage type as one flat list of lines and fills in the
 * numbers those lines quote. BuildTuningText lays out blocks, each opened by a "{type}" marker and
 * made of "[section]" headers followed by text lines. BlockRange, TuningSectionNames and
 * TuningSectionLines find a type's block and its sections by the first character of each line.
 * TuningStageOf gathers a stage's type, pole, zero, Qp and gain. TuningPlaceholders turns those
 * into texts for the numbered slots \d00 to \d09 used in the lines. TuningSketchGain and
 * TuningGraphPlanOf give the curve and the frequency marks drawn beside them.
 */
#include "circuits/TuningText.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "circuits/Catalogue.h"
#include "core/NumberFormat.h"

namespace tavrin::circuits {

namespace {

// The second-order lowpass and highpass share every section but the first two steps of
// [wp mag] and one blank at the end of [wp phase]; the two notch types share all.
std::vector<std::string> BuildTuningText() {
  const std::vector<std::string> qpPeak = {R"(\und \blu Qp \unf \blk )",
                                           R"(\par  Adjust Qp for a peak gain of \d04  at \d05 .)"};
  const std::vector<std::string> qpNoPeak = {
      R"(\und \blu Qp \unf \blk )",
      R"(\par  Adjust Qp for 3dB attenuation (theoretical gain = \d06 ) at \d07 .)"};
  const std::vector<std::string> qpPhase = {
      R"(\und \blu Qp \unf \blk )",
      R"(\par  Adjust for a \d04 \186  phase shift at \d08  or a \d05 \186  phase shift at \d09 .)"};
  const std::string wpHeading = R"(\und \blu \d01 \unf \blk )";
  const std::string wcMagLast = R"(\par (2) Adjust for 3dB attenuation at \d01  (theoretical gain = \d03 ).)";
  const std::string wcPhase = R"(Adjust for \d04 \186  phase shift at \d01 .)";

  std::vector<std::string> t;
  auto add = [&t](std::initializer_list<std::string> lines) { t.insert(t.end(), lines); };
  auto addAll = [&t](const std::vector<std::string>& lines) {
    t.insert(t.end(), lines.begin(), lines.end());
  };

  add({"{ptFLP}", "[wc mag]",
       R"((1) Determine gain at frequency<0.01* \bsp \d01  (theoretical gain = \d02 ).)", wcMagLast,
       "[wc phase]", wcPhase});
  add({"{ptFHP}", "[wc mag]", R"((1) Determine gain at >100* \bsp \d01  (theoretical gain = \d02 ).)",
       wcMagLast, "[wc phase]", wcPhase});

  // The loop emits the lowpass block first, then the highpass block.
  for (const bool lowpass : {true, false}) {
    add({lowpass ? "{ptSLP}" : "{ptSHP}", "[wp mag]", wpHeading,
         lowpass ? R"(\par (1) Determine gain at <0.1* \bsp \d01  (theoretical gain = \d02 ).)"
                 : R"(\par (1) Determine gain at >10* \bsp \d01  (theoretical gain = \d02 ).)",
         lowpass ? R"(\par (2) Adjust for 40dB attenuation at 10* \bsp \d01  (theoretical gain = \d03 ).)"
                 : R"(\par (2) Adjust for 40dB attenuation at 0.01* \bsp \d01  (theoretical gain = \d03 ).)",
         R"(\par (3) Repeat (1) and (2) if required.)", "[Qp mag peak]"});
    addAll(qpPeak);
    add({"[Qp mag no peak]"});
    addAll(qpNoPeak);
    add({"[wp phase]", wpHeading,
         lowpass ? R"(\par  Adjust for a \d03 \186  phase shift at \d01 . )"
                 : R"(\par  Adjust for a \d03 \186  phase shift at \d01 .)",
         "[Qp phase]"});
    addAll(qpPhase);
  }

  // The bandpass uses the same Qp text whether or not the stage peaks, so both Qp magnitude
  // sections get sbpQp.
  const std::vector<std::string> sbpQp = {
      R"(\und \blu Qp \unf \blk )",
      R"(\par  Adjust Qp for 3dB attenuation (theoretical gain = \d05 ) at \d06  and \d07 .)"};
  add({"{ptSBP}", "[wp mag]", wpHeading,
       R"(\par (1) Determine maximum gain in passband (theoretical gain = \d02 ).)",
       R"(\par (2) Adjust for 40dB attenuation at 0.01* \bsp \d01  and 100* \bsp \d01  (theoretical gain = \d03 ).)",
       R"(\par (3) Repeat (1) and (2) if required.)", R"(\par (4) For high Q stages, simply tune on peak.)",
       "[Qp mag peak]"});
  addAll(sbpQp);
  add({"[Qp mag no peak]"});
  addAll(sbpQp);
  add({"[wp phase]", wpHeading, R"(\par  Adjust for a \d03 \186  phase shift at \d01 .)", "[Qp phase]",
       R"(\und \blu Qp \unf \blk )",
       R"(\par  Adjust for a \d04 \186  phase shift at \d08  and a \d05 \186  phase shift at \d09 .)"});

  // Both notch types get identical blocks; only the placeholder values filled in later differ.
  for (const char* marker : {"{ptSLPN}", "{ptSHPN}"}) {
    add({marker, "[wp mag]", wpHeading,
         R"(\par (1) Determine gain at frequency>100* \bsp \d01  (theoretical gain = \d02 ).)",
         R"(\par (2) Adjust gain (frequency <0.01* \bsp \d01 ) to be \d08  times gain in (1) .)",
         R"(\par (3) Repeat if \d00  is subsequently adjusted.)", "[Qp mag peak]"});
    addAll(qpPeak);
    add({"[Qp mag no peak]"});
    addAll(qpNoPeak);
    add({"[wz mag]", R"(\und \blu \d00 \unf \blk )",
         R"(\par  Adjust frequency of lowest gain response (notch).)", "[Qz mag]",
         R"(\und \blu Qz \unf \blk )", R"(\par  Null gain at \d00 .)", "[wp phase]", wpHeading,
         R"(\par  Adjust for a \d09 \186  phase shift at \d01 .)", "[wz phase]",
         R"(\und \blu \d00 \unf \blk )", R"(\par  Adjust for a phase jump at \d00 .)"});
  }
  // A block runs up to the next "{" line; this closing marker ends the last notch block.
  add({"{End}"});
  return t;
}

const char* BlockMarker(int stageType) {
  switch (stageType) {
    case core::ptFLP:
      return "{ptFLP}";
    case core::ptFHP:
      return "{ptFHP}";
    case core::ptSLP:
      return "{ptSLP}";
    case core::ptSHP:
      return "{ptSHP}";
    case core::ptSBP:
      return "{ptSBP}";
    case core::ptSLPN:
      return "{ptSLPN}";
    case core::ptSHPN:
      return "{ptSHPN}";
    // Every other type, ptSN among them, has no block, so no sections or lines are found for it.
    default:
      return nullptr;
  }
}

bool IsBlockLine(const std::string& line) {
  return !line.empty() && line.front() == '{';
}
bool IsSectionLine(const std::string& line) {
  return !line.empty() && line.front() == '[';
}

// The lines of the type's block after its marker, up to the next marker.
std::pair<std::size_t, std::size_t> BlockRange(int stageType) {
  const char* marker = BlockMarker(stageType);
  const std::vector<std::string>& t = TuningText();
  // A type without a block gives the empty range {0, 0}, which makes each caller's loop over the
  // range do nothing.
  if (marker == nullptr) return {0, 0};
  const auto at = std::find(t.begin(), t.end(), marker);
  if (at == t.end()) return {0, 0};
  const auto first = static_cast<std::size_t>(at - t.begin()) + 1;
  std::size_t last = first;
  while (last < t.size() && !IsBlockLine(t[last])) ++last;
  return {first, last};
}

constexpr double kSqrt2 = 1.41421356237309504880;

std::string Gain(double v) {
  return core::FormatFixed(v, 5, 3);
}

// The phase texts at wp, at the lower and at the upper 45-degree point.
struct PhaseTexts {
  const char* atWp;
  const char* atLower;
  const char* atUpper;
};
// For each type, the inverting texts are 180 degrees from the non-inverting ones; every type other
// than lowpass and highpass (here the bandpass) takes the third pair.
PhaseTexts SecondOrderPhases(int type, bool inverting) {
  switch (type) {
    case core::ptSLP:
      return inverting ? PhaseTexts{"+90", "+135", "+45"} : PhaseTexts{"-90", "-45", "-135"};
    case core::ptSHP:
      return inverting ? PhaseTexts{"-90", "-45", "-135"} : PhaseTexts{"+90", "+135", "+45"};
    default:
      return inverting ? PhaseTexts{"180", "-135", "+135"} : PhaseTexts{"0", "+45", "-45"};
  }
}

// The lowest u = (w/wp)^2 > 0 where a lowpass notch falls 3 dB below its DC gain K k:
// the root of A u^2 + B u + C = 0 below the notch at u = k.  With k under sqrt(2) the
// gain beyond the notch climbs back through that level too (to K); that larger root is
// not the pole's 3 dB point.
double LowpassNotchU3(double k, double Qp) {
  // This comes from setting |H|^2 = K^2 (k - u)^2 / ((1 - u)^2 + u/Qp^2) equal to K^2 k^2 / 2.
  // Example: k = 1, Qp = 0.5 gives A = 1, B = -6, C = 1 and u = 3 - sqrt(8) = 0.172, so w = 0.414
  // wp.
  const double A = 2 - k * k;
  const double B = k * (2 * k - 4 - k / (Qp * Qp));
  const double C = k * k;
  // At k = sqrt(2) the quadratic term vanishes and the equation is linear.
  if (std::abs(A) < 1e-12) return -C / B;
  const double h = B / (2 * A);
  // A negative discriminant is clamped to 0 so that sqrt stays real.
  const double root = std::sqrt(std::max(0.0, h * h - C / A));
  const double big = -h + root;
  const double small = -h - root;
  // A < 0: the roots have opposite signs and the positive one is `big`; A > 0: both are
  // positive and the one below the notch is `small`.
  return A < 0 ? big : small;
}

// Where a highpass notch is 3 dB below its high-frequency gain K: the larger root.
double HighpassNotchU3(double k, double Qp) {
  // This is the same gain set equal to K^2 / 2, which gives A = 1. Example: k = 0.25, Qp = 0.5
  // gives B = -3, C = -0.875 and u = 1.5 + 1.768 = 3.268, so w = 1.81 wp.
  const double B = 2 - 4 * k - 1 / (Qp * Qp);
  const double C = 2 * k * k - 1;
  return -B / 2 + std::sqrt(std::max(0.0, B * B / 4 - C));
}

}  // namespace

const std::vector<std::string>& TuningText() {
  // The text is built once, on the first call, and the returned reference stays valid for the rest
  // of the program.
  static const std::vector<std::string> text = BuildTuningText();
  return text;
}

int SectionStart(int stageType) {
  const auto [first, last] = BlockRange(stageType);
  if (first == last) return -1;
  // first is the type's first section header, so first + 1 is its first text line.
  return static_cast<int>(first) + 1;
}

std::vector<std::string> TuningSectionNames(int stageType) {
  const auto [first, last] = BlockRange(stageType);
  const std::vector<std::string>& t = TuningText();
  std::vector<std::string> names;
  for (std::size_t i = first; i < last; ++i)
    if (IsSectionLine(t[i])) names.push_back(t[i].substr(1, t[i].size() - 2));
  return names;
}

std::vector<std::string> TuningSectionLines(int stageType, std::string_view section) {
  const auto [first, last] = BlockRange(stageType);
  const std::vector<std::string>& t = TuningText();
  const std::string wanted = "[" + std::string(section) + "]";
  std::vector<std::string> lines;
  for (std::size_t i = first; i < last; ++i) {
    if (t[i] != wanted) continue;
    // Only the first matching header counts. Its lines run to the next header or to the end of the
    // block, and an unknown section gives an empty list.
    for (std::size_t j = i + 1; j < last && !IsSectionLine(t[j]); ++j) lines.push_back(t[j]);
    break;
  }
  return lines;
}

bool StageHasPeak(double Qp) {
  // Below 1/sqrt(2) a second-order lowpass does not peak. The small margin sends a Qp at that
  // value, or just above it by rounding, down the no-peak path; otherwise the peak formulas would
  // give a frequency near 0.
  return Qp > 1.00001 / kSqrt2;
}

TuningSectionPlan TuningSections(int stageType, bool peak) {
  const std::string qp = peak ? "Qp mag peak" : "Qp mag no peak";
  switch (stageType) {
    case core::ptFLP:
    case core::ptFHP:
      // The first list names the magnitude sections and the second the phase sections. The notch
      // types have no Qp phase section.
      return {{"wc mag"}, {"wc phase"}};
    case core::ptSLP:
    case core::ptSHP:
    case core::ptSBP:
      return {{"wp mag", qp}, {"wp phase", "Qp phase"}};
    case core::ptSLPN:
    case core::ptSHPN:
      return {{"wp mag", qp, "wz mag", "Qz mag"}, {"wp phase", "wz phase"}};
    default:
      return {};
  }
}

TuningStageData TuningStageOf(const core::DesignState& state, int stage) {
  TuningStageData d;
  // A stage out of range returns the default-constructed data.
  if (stage < 1 || stage > state.stageCount || stage > core::kMaxStages) return d;
  const core::Stage& st = state.stages[static_cast<std::size_t>(stage)];
  const core::CircuitRecord& cr = state.circuits[static_cast<std::size_t>(stage)];
  d.type = StageTypeOf(st.type);
  const CircuitAddress address = AddressOfId(cr.CircuitId);
  // catalogueIndex is set only when the circuit's address is valid and belongs to the same stage
  // type.
  if (address.valid() && address.stageType == d.type) d.catalogueIndex = address.catalogueIndex;
  const bool firstOrder = d.type == core::ptFLP || d.type == core::ptFHP;
  // A first-order stage carries its real pole in p; wp is only filled by some paths.
  d.wp = firstOrder && st.p > 0 ? st.p : st.wp;
  d.Qp = st.Qp;
  d.wz = st.wz;
  // K is the record gain, so for a lowpass notch it is the high-frequency gain, and the DC gain is
  // K k.
  d.K = cr.CircuitGain;
  d.inverting = cr.Inverting;
  d.unit = state.frequencyUnit;
  return d;
}

std::string TuningFrequencyName(char letter, core::FrequencyUnit unit) {
  // Example: 'p' with Hz gives "fp"; with any other unit it gives "wp".
  return std::string(1, unit == core::FrequencyUnit::Hz ? 'f' : 'w') + letter;
}

TuningPlaceholderTexts TuningPlaceholders(const TuningStageData& s, TuningPart part) {
  TuningPlaceholderTexts d{};
  const bool magnitude = part == TuningPart::Magnitude;
  const auto freq = [&s](double w) { return core::FormatFrequency(w, s.unit); };
  const double K = s.K;
  const double wp = s.wp;
  const double Qp = s.Qp;
  // These are the 45-degree points of the pole pair: their product is wp^2 and their difference is
  // wp/Qp. Example: Qp = 1 gives r = 2.236, lower45 = 0.618 wp and upper45 = 1.618 wp.
  const double r = std::sqrt(4 * Qp * Qp + 1);
  const double lower45 = wp * (r - 1) / (2 * Qp);
  const double upper45 = wp * (r + 1) / (2 * Qp);
  const bool peak = StageHasPeak(Qp);

  switch (s.type) {
    case core::ptFLP:
    case core::ptFHP:
      d[1] = TuningFrequencyName('c', s.unit);
      d[2] = Gain(K);
      // A first-order stage fills its magnitude and phase slots whichever part is asked: K /
      // sqrt(2) is the gain at the 3 dB corner, and d[4] is the phase there.
      d[3] = Gain(K / kSqrt2);
      if (s.type == core::ptFLP)
        d[4] = s.inverting ? "+135" : "-45";
      else
        d[4] = s.inverting ? "-135" : "+45";
      break;

    case core::ptSLP:
    case core::ptSHP: {
      const bool lowpass = s.type == core::ptSLP;
      d[1] = TuningFrequencyName('p', s.unit);
      if (magnitude) {
        d[2] = Gain(K);
        // 0.01 K is the 40 dB attenuation the instructions measure a decade beyond wp.
        d[3] = Gain(0.01 * K);
        const double q2 = Qp * Qp;
        if (peak) {
          // The highpass "peak" is taken where the lowpass formula mirrors to, not at the
          // exact highpass maximum wp / sqrt(1 - 1/(2 Qp^2)); the gain is the one there.
          const double wpk = lowpass ? wp * std::sqrt(1 - 1 / (2 * q2)) : wp * std::sqrt(1 + 1 / (2 * q2));
          // Example: a lowpass with Qp = 1 gives wpk = 0.707 wp and a peak of 2K / sqrt(3) = 1.155
          // K.
          const double gain =
              lowpass ? 2 * q2 * K / std::sqrt(4 * q2 - 1) : (2 * q2 + 1) * K / std::sqrt(4 * q2 + 3);
          d[4] = Gain(gain);
          d[5] = freq(wpk);
        } else {
          // For the lowpass, u = a + sqrt(a^2 + 1) solves (1 - u)^2 + u/Qp^2 = 2; negating a gives
          // the highpass 3 dB point, the reciprocal of that u. Example: Qp = 0.5 gives a = -1, u =
          // 0.414 and w = 0.644 wp; for the highpass, u = 2.414 and w = 1.554 wp.
          const double a = lowpass ? 1 - 1 / (2 * q2) : 1 / (2 * q2) - 1;
          d[6] = Gain(K / kSqrt2);
          d[7] = freq(wp * std::sqrt(a + std::sqrt(a * a + 1)));
        }
      } else {
        const PhaseTexts p = SecondOrderPhases(s.type, s.inverting);
        d[3] = p.atWp;
        d[4] = p.atLower;
        d[5] = p.atUpper;
        d[8] = freq(lower45);
        d[9] = freq(upper45);
      }
      break;
    }

    case core::ptSBP:
      d[1] = TuningFrequencyName('c', s.unit);
      if (magnitude) {
        d[2] = Gain(K);
        d[3] = Gain(0.01 * K);
        d[5] = Gain(K / kSqrt2);
        d[6] = freq(lower45);
        // wp^2 / lower45 equals upper45, so the bandpass 3 dB points are quoted at its 45-degree
        // frequencies.
        d[7] = freq(wp * wp / lower45);
      } else {
        const PhaseTexts p = SecondOrderPhases(s.type, s.inverting);
        d[3] = p.atWp;
        d[4] = p.atLower;
        d[5] = p.atUpper;
        d[8] = freq(lower45);
        d[9] = freq(upper45);
      }
      break;

    case core::ptSLPN:
    case core::ptSHPN: {
      const bool lowpass = s.type == core::ptSLPN;
      // Example: wz = 2 wp gives k = 4, which d[8] prints with four decimals.
      const double k = (s.wz / wp) * (s.wz / wp);
      d[0] = TuningFrequencyName('z', s.unit);
      d[1] = TuningFrequencyName('p', s.unit);
      d[2] = Gain(K);
      d[8] = core::FormatFixed(k, 5, 4);
      d[9] = (lowpass != s.inverting) ? "-90" : "+90";
      const double q2 = Qp * Qp;
      if (peak) {
        const double b = 1 / (2 * q2);
        // u is the peak point the code takes. Example: k = 4, Qp = 1 gives b = 0.5 and u = 1 / 3.5
        // = 0.286, so w = 0.535 wp and the peak is 4.163 K, just above the DC gain of 4K.
        const double u = std::abs((1 - b) * k - 1) / std::abs(k + b - 1);
        d[4] = Gain(std::abs(K * (k - u) / std::sqrt(u / q2 + (1 - u) * (1 - u))));
        d[5] = freq(wp * std::sqrt(u));
      } else {
        // The lowpass notch is measured 3 dB below its DC gain K k; the highpass notch 3 dB below
        // K.
        d[6] = Gain(lowpass ? K * k / kSqrt2 : K / kSqrt2);
        d[7] = freq(wp * std::sqrt(lowpass ? LowpassNotchU3(k, Qp) : HighpassNotchU3(k, Qp)));
      }
      break;
    }

    default:
      break;
  }
  return d;
}

TuningPlaceholderTexts TuningPlaceholders(const core::DesignState& state, int stage, TuningPart part) {
  return TuningPlaceholders(TuningStageOf(state, stage), part);
}

double TuningSketchGain(const TuningStageData& s, double w) {
  w = std::abs(w);
  const double wp = s.wp;
  // A negative w is read as its magnitude. The first-order curves are K wp / |wp + jw| and K w /
  // |wp + jw|.
  if (s.type == core::ptFLP) return s.K * wp / std::hypot(w, wp);
  if (s.type == core::ptFHP) return s.K * w / std::hypot(w, wp);
  // d is |wp^2 - w^2 + j wp w / Qp|, the second-order denominator that every other type shares.
  const double d = std::hypot(wp * wp - w * w, wp * w / s.Qp);
  switch (s.type) {
    case core::ptSLP:
      return s.K * wp * wp / d;
    case core::ptSHP:
      return s.K * w * w / d;
    case core::ptSBP:
      return s.K * (wp / s.Qp) * w / d;
    default:
      // Every remaining type, the notches among them, takes the notch numerator |wz^2 - w^2|.
      return s.K * std::abs(s.wz * s.wz - w * w) / d;
  }
}

TuningGraphPlan TuningGraphPlanOf(const TuningStageData& s) {
  TuningGraphPlan plan;
  const double wp = s.wp;
  if (s.type == core::ptFLP || s.type == core::ptFHP) {
    const std::string fc = TuningFrequencyName('c', s.unit);
    plan.wLow = 0.005 * wp;
    plan.wHigh = 200 * wp;
    plan.marks = {{0.01 * wp, "0.01*" + fc}, {wp, fc}, {100 * wp, "100*" + fc}};
    return plan;
  }
  // The lowpass and highpass instructions measure a decade either side of wp, the others
  // two decades; the notch itself must be inside the span too.
  const bool oneDecade = s.type == core::ptSLP || s.type == core::ptSHP;
  // Example: with wp = 1 the span is 0.05 to 20 for a lowpass or highpass and 0.005 to 200 for the
  // other types.
  plan.wLow = oneDecade ? 0.05 * wp : 0.005 * wp;
  plan.wHigh = oneDecade ? 20 * wp : 200 * wp;
  const bool notch = s.type == core::ptSLPN || s.type == core::ptSHPN || s.type == core::ptSN;
  if (notch && s.wz > 0) {
    // Example: a notch at wz = 0.004 wp pulls wLow down to 0.002 wp.
    plan.wLow = std::min(plan.wLow, s.wz / 2);
    plan.wHigh = std::max(plan.wHigh, s.wz * 2);
  }
  const std::string fp = TuningFrequencyName('p', s.unit);
  // The marks follow the span: a decade either side of wp when wLow is 0.05 wp or above, and two
  // decades otherwise.
  if (plan.wLow >= 0.05 * wp)
    plan.marks = {{0.1 * wp, "0.1*" + fp}, {wp, fp}, {10 * wp, "10*" + fp}};
  else
    plan.marks = {{0.01 * wp, "0.01*" + fp}, {wp, fp}, {100 * wp, "100*" + fp}};
  if (notch && s.wz > 0) plan.marks.push_back({s.wz, TuningFrequencyName('z', s.unit)});
  // Sorting places the wz mark in frequency order among the others.
  std::sort(plan.marks.begin(), plan.marks.end(),
            [](const TuningGraphMark& a, const TuningGraphMark& b) { return a.w < b.w; });
  return plan;
}

}  // namespace tavrin::circuits
