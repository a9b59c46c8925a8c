// The trimming instructions: the instruction lines of every stage type, the sections a
// stage's page shows, and the theoretical gains, frequencies and phases that fill them,
// checked against the stage's transfer function evaluated here.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "circuits/TuningText.h"
#include "core/NumberFormat.h"

namespace tavrin::circuits {
namespace {

// Used to turn arg() radians into degrees and to turn Hz into rad/s in FrequencyOf.
constexpr double kPi = 3.14159265358979323846;

// The instruction lines as the tuning texts read, written out block by block.
// clang-format off
const std::vector<std::string> kExpectedText = {
    "{ptFLP}",
    "[wc mag]",
    R"((1) Determine gain at frequency<0.01* \bsp \d01  (theoretical gain = \d02 ).)",
    R"(\par (2) Adjust for 3dB attenuation at \d01  (theoretical gain = \d03 ).)",
    "[wc phase]",
    R"(Adjust for \d04 \186  phase shift at \d01 .)",
    "{ptFHP}",
    "[wc mag]",
    R"((1) Determine gain at >100* \bsp \d01  (theoretical gain = \d02 ).)",
    R"(\par (2) Adjust for 3dB attenuation at \d01  (theoretical gain = \d03 ).)",
    "[wc phase]",
    R"(Adjust for \d04 \186  phase shift at \d01 .)",
    "{ptSLP}",
    "[wp mag]",
    R"(\und \blu \d01 \unf \blk )",
    R"(\par (1) Determine gain at <0.1* \bsp \d01  (theoretical gain = \d02 ).)",
    R"(\par (2) Adjust for 40dB attenuation at 10* \bsp \d01  (theoretical gain = \d03 ).)",
    R"(\par (3) Repeat (1) and (2) if required.)",
    "[Qp mag peak]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust Qp for a peak gain of \d04  at \d05 .)",
    "[Qp mag no peak]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust Qp for 3dB attenuation (theoretical gain = \d06 ) at \d07 .)",
    "[wp phase]",
    R"(\und \blu \d01 \unf \blk )",
    R"(\par  Adjust for a \d03 \186  phase shift at \d01 . )",
    "[Qp phase]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust for a \d04 \186  phase shift at \d08  or a \d05 \186  phase shift at \d09 .)",
    "{ptSHP}",
    "[wp mag]",
    R"(\und \blu \d01 \unf \blk )",
    R"(\par (1) Determine gain at >10* \bsp \d01  (theoretical gain = \d02 ).)",
    R"(\par (2) Adjust for 40dB attenuation at 0.01* \bsp \d01  (theoretical gain = \d03 ).)",
    R"(\par (3) Repeat (1) and (2) if required.)",
    "[Qp mag peak]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust Qp for a peak gain of \d04  at \d05 .)",
    "[Qp mag no peak]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust Qp for 3dB attenuation (theoretical gain = \d06 ) at \d07 .)",
    "[wp phase]",
    R"(\und \blu \d01 \unf \blk )",
    R"(\par  Adjust for a \d03 \186  phase shift at \d01 .)",
    "[Qp phase]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust for a \d04 \186  phase shift at \d08  or a \d05 \186  phase shift at \d09 .)",
    "{ptSBP}",
    "[wp mag]",
    R"(\und \blu \d01 \unf \blk )",
    R"(\par (1) Determine maximum gain in passband (theoretical gain = \d02 ).)",
    R"(\par (2) Adjust for 40dB attenuation at 0.01* \bsp \d01  and 100* \bsp \d01  (theoretical gain = \d03 ).)",
    R"(\par (3) Repeat (1) and (2) if required.)",
    R"(\par (4) For high Q stages, simply tune on peak.)",
    "[Qp mag peak]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust Qp for 3dB attenuation (theoretical gain = \d05 ) at \d06  and \d07 .)",
    "[Qp mag no peak]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust Qp for 3dB attenuation (theoretical gain = \d05 ) at \d06  and \d07 .)",
    "[wp phase]",
    R"(\und \blu \d01 \unf \blk )",
    R"(\par  Adjust for a \d03 \186  phase shift at \d01 .)",
    "[Qp phase]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust for a \d04 \186  phase shift at \d08  and a \d05 \186  phase shift at \d09 .)",
};
// The two notch blocks read the same after their markers.
const std::vector<std::string> kNotchBlock = {
    "[wp mag]",
    R"(\und \blu \d01 \unf \blk )",
    R"(\par (1) Determine gain at frequency>100* \bsp \d01  (theoretical gain = \d02 ).)",
    R"(\par (2) Adjust gain (frequency <0.01* \bsp \d01 ) to be \d08  times gain in (1) .)",
    R"(\par (3) Repeat if \d00  is subsequently adjusted.)",
    "[Qp mag peak]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust Qp for a peak gain of \d04  at \d05 .)",
    "[Qp mag no peak]",
    R"(\und \blu Qp \unf \blk )",
    R"(\par  Adjust Qp for 3dB attenuation (theoretical gain = \d06 ) at \d07 .)",
    "[wz mag]",
    R"(\und \blu \d00 \unf \blk )",
    R"(\par  Adjust frequency of lowest gain response (notch).)",
    "[Qz mag]",
    R"(\und \blu Qz \unf \blk )",
    R"(\par  Null gain at \d00 .)",
    "[wp phase]",
    R"(\und \blu \d01 \unf \blk )",
    R"(\par  Adjust for a \d09 \186  phase shift at \d01 .)",
    "[wz phase]",
    R"(\und \blu \d00 \unf \blk )",
    R"(\par  Adjust for a phase jump at \d00 .)",
};
// clang-format on

TEST(TuningText, ReadsLineForLineAsWritten) {
  // The expected text is the five blocks listed above, then each notch marker with its own copy of
  // the shared notch block, in the order ptSLPN and then ptSHPN, and finally the "{End}" line.
  std::vector<std::string> expected = kExpectedText;
  for (const char* marker : {"{ptSLPN}", "{ptSHPN}"}) {
    expected.push_back(marker);
    expected.insert(expected.end(), kNotchBlock.begin(), kNotchBlock.end());
  }
  expected.push_back("{End}");
  // TuningText returns a reference to the whole instruction list, one entry per line, markers and
  // section headers included.
  const std::vector<std::string>& text = TuningText();
  // The sizes are asserted first so the loop below can index both vectors without running past
  // either one; the streamed index tells which line differs.
  ASSERT_EQ(text.size(), expected.size());
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(text[i], expected[i]) << "line " << i;
}

// For each stage type, SectionStart must point two lines past the type's "{...}" marker, so that
// start-2 is the marker, start-1 is the first "[...]" header and start is its first instruction
// line.
TEST(TuningText, SectionStartIsTheFirstContentLineOfTheBlock) {
  const std::vector<std::string>& text = TuningText();
  // Indexed by the type value itself, so the loop expects ptFLP to be 0 and the types to run in
  // the same order as these markers.
  const char* markers[] = {"{ptFLP}", "{ptFHP}", "{ptSLP}", "{ptSHP}", "{ptSBP}", "{ptSLPN}", "{ptSHPN}"};
  for (int type = core::ptFLP; type <= core::ptSHPN; ++type) {
    // Asserted at 2 or more, so that start-2 below is a valid index.
    const int start = SectionStart(type);
    ASSERT_GE(start, 2) << type;
    EXPECT_EQ(text[static_cast<std::size_t>(start - 2)], markers[type]);
    EXPECT_EQ(text[static_cast<std::size_t>(start - 1)].front(), '[');
    EXPECT_NE(text[static_cast<std::size_t>(start)].front(), '[');
  }
  // The notch with wz = wp has no instructions, and nothing else has either.
  EXPECT_EQ(SectionStart(core::ptSN), -1);
  // Values outside the known types, above and below, also give -1 rather than an index.
  EXPECT_EQ(SectionStart(8), -1);
  EXPECT_EQ(SectionStart(-1), -1);
}

// For both peak flags, each type from ptFLP to ptSHPN must name some magnitude and some phase
// sections, and each section it names must have lines in that type's block.
TEST(TuningText, EveryTypeHasTheSectionsItsPageDraws) {
  for (int type = core::ptFLP; type <= core::ptSHPN; ++type)
    for (const bool peak : {true, false}) {
      // The peak flag decides which of the two Qp magnitude sections the plan lists.
      const TuningSectionPlan plan = TuningSections(type, peak);
      ASSERT_FALSE(plan.magnitude.empty()) << type;
      ASSERT_FALSE(plan.phase.empty()) << type;
      for (const auto* part : {&plan.magnitude, &plan.phase})
        for (const std::string& section : *part)
          EXPECT_FALSE(TuningSectionLines(type, section).empty()) << type << " [" << section << "]";
    }
  // The notch with wz = wp gets no sections at all.
  EXPECT_TRUE(TuningSections(core::ptSN, true).magnitude.empty());
  // All section names of a notch block, in the order its headers appear in the text.
  const std::vector<std::string> notch = {"wp mag", "Qp mag peak", "Qp mag no peak", "wz mag",
                                          "Qz mag", "wp phase",    "wz phase"};
  EXPECT_EQ(TuningSectionNames(core::ptSHPN), notch);
  // Without a peak, "Qp mag peak" is left out of the magnitude plan, while the notch sections
  // stay.
  EXPECT_EQ(TuningSections(core::ptSLPN, false).magnitude,
            (std::vector<std::string>{"wp mag", "Qp mag no peak", "wz mag", "Qz mag"}));
  // The bandpass phase plan holds just the wp and Qp phase sections.
  EXPECT_EQ(TuningSections(core::ptSBP, true).phase, (std::vector<std::string>{"wp phase", "Qp phase"}));
  // A section another type has is not borrowed.
  EXPECT_TRUE(TuningSectionLines(core::ptSLP, "wz mag").empty());
}

// The cutoff is 1.00001/sqrt(2), about 0.707114, and it is inclusive: a Qp at or below it has no
// peak, and the very next double above it has one. Both the exact 1/sqrt(2) and 0.6 lie below it.
TEST(StageHasPeak, TheMaximallyFlatQAndItsMarginHaveNone) {
  const double edge = 1.00001 / std::sqrt(2.0);
  EXPECT_FALSE(StageHasPeak(edge));
  EXPECT_TRUE(StageHasPeak(std::nextafter(edge, 1.0)));
  EXPECT_FALSE(StageHasPeak(1 / std::sqrt(2.0)));
  EXPECT_FALSE(StageHasPeak(0.6));
  EXPECT_TRUE(StageHasPeak(1.0));
}

// ---- the numbers, against the stage's own transfer function ---------------------------

using Response = std::function<std::complex<double>(double)>;

// H(jw) of an ideal stage; an inverting circuit has the opposite sign.
Response StageResponse(const TuningStageData& s) {
  // The stage is captured by value, so the returned response stays valid after the TuningStageData
  // it came from is gone.
  return [s](double w) {
    const std::complex<double> jw(0, w);
    const double wp = s.wp;
    const double sign = s.inverting ? -1 : 1;
    // The second-order denominator (jw)^2 + jw wp/Qp + wp^2, shared by every second-order case
    // below. For first-order stages it is computed but not used, so a Qp of 0 does no harm there.
    const std::complex<double> d2 = jw * jw + jw * wp / s.Qp + wp * wp;
    std::complex<double> h;
    switch (s.type) {
      // First-order lowpass: gain K at DC, -45 degrees and K/sqrt(2) at w = wp.
      case core::ptFLP:
        h = wp / (jw + wp);
        break;
      // First-order highpass: gain K far above wp, +45 degrees at wp.
      case core::ptFHP:
        h = jw / (jw + wp);
        break;
      case core::ptSLP:
        h = wp * wp / d2;
        break;
      case core::ptSHP:
        h = jw * jw / d2;
        break;
      case core::ptSBP:
        // The bandpass numerator jw wp/Qp makes the gain exactly K, with 0 degrees, at w = wp.
        h = jw * wp / s.Qp / d2;
        break;
      default:
        // Every other type, which is the notch types, gets zeros at +-j wz: the gain is K
        // wz^2/wp^2 at DC, K at high frequency and 0 at wz.
        h = (jw * jw + s.wz * s.wz) / d2;
        break;
    }
    // An inverting stage is the same response turned by 180 degrees.
    return sign * s.K * h;
  };
}

double PhaseDegrees(const Response& h, double w) {
  // arg lies in (-pi, pi], so the degrees lie in (-180, 180]; the tests therefore compare phases
  // modulo 360.
  return std::arg(h(w)) * 180 / kPi;
}

// Where |H| crosses `level` between a and b (one crossing), by bisection on log w.
double Crossing(const Response& h, double level, double a, double b) {
  // The side of the level that a starts on is recorded, and a is always moved so it stays on that
  // side. With more than one crossing in [a, b] the result is one of them, with no promise which.
  const bool aAbove = std::abs(h(a)) > level;
  for (int i = 0; i < 200; ++i) {
    // The geometric mean bisects on a log scale; 200 halvings shrink the bracket ratio far below
    // double precision.
    const double m = std::sqrt(a * b);
    if ((std::abs(h(m)) > level) == aAbove)
      a = m;
    else
      b = m;
  }
  return std::sqrt(a * b);
}

// The largest |H| between a and b: a log sweep, then golden section around the best point.
std::pair<double, double> Peak(const Response& h, double a, double b) {
  // A sweep of 4001 log-spaced points that includes both ends; the strict > keeps the first of
  // equal samples.
  double best = a;
  const int n = 4000;
  for (int i = 0; i <= n; ++i) {
    const double w = a * std::pow(b / a, i / double(n));
    if (std::abs(h(w)) > std::abs(h(best))) best = w;
  }
  // One grid step on each side of the best sample brackets the maximum, assuming |H| has a single
  // hump inside that bracket.
  double lo = best / std::pow(b / a, 1.0 / n);
  double hi = best * std::pow(b / a, 1.0 / n);
  // 0.618..., the golden-section ratio; each step keeps that fraction of the bracket.
  const double g = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i < 200; ++i) {
    const double x1 = hi - g * (hi - lo);
    const double x2 = lo + g * (hi - lo);
    // If x1 is higher, the maximum lies left of x2, so (x2, hi] is dropped; otherwise [lo, x1) is
    // dropped.
    if (std::abs(h(x1)) > std::abs(h(x2)))
      hi = x2;
    else
      lo = x1;
  }
  // The result is the bracket midpoint paired with |H| there, read back as a frequency in rad/s
  // and a peak gain.
  const double w = (lo + hi) / 2;
  return {w, std::abs(h(w))};
}

// A frequency text back in rad/s ("707.107 rad/s", "1.5 KHz"), and the size of one unit
// in its last shown decimal, in rad/s.
struct ShownFrequency {
  // The frequency, converted to rad/s.
  double w;
  // One unit of the third decimal of the shown unit, in rad/s; it sets the tolerance in
  // ExpectFrequency.
  double lastDigit;
};
ShownFrequency FrequencyOf(const std::string& text) {
  // The number is the text before the first blank and the unit is the text after it, so the text
  // must contain a blank.
  const std::size_t blank = text.find(' ');
  const double v = core::ParseReal(text.substr(0, blank));
  const std::string unit = text.substr(blank + 1);
  // Only a leading K, M or G counts as a prefix, so "rad/s" keeps a factor of 1.
  const double prefix = unit[0] == 'K' ? 1e3 : unit[0] == 'M' ? 1e6 : unit[0] == 'G' ? 1e9 : 1;
  // A unit ending in 'z' is a Hz unit and is turned into rad/s by 2 pi. For example, "1.5 KHz"
  // gives 1.5 * 1e3 * 2 pi, about 9424.8 rad/s, with a last digit worth about 6.283 rad/s.
  const double scale = prefix * (unit.back() == 'z' ? 2 * kPi : 1);
  return {v * scale, 0.001 * scale};
}

// A shown frequency is the exact one rounded to 3 decimals of its unit.
void ExpectFrequency(const std::string& text, double w, const char* what) {
  const ShownFrequency f = FrequencyOf(text);
  // Rounding to three decimals is off by at most half a last digit; the extra 0.01 of a digit
  // absorbs floating-point error in the conversion.
  EXPECT_NEAR(f.w, w, 0.51 * f.lastDigit) << what << ": " << text;
}
void ExpectGain(const std::string& text, double gain, const char* what) {
  // Gain texts must equal, character for character, the theoretical gain formatted with width 5
  // and 3 decimals, so the theoretical value has to round the same way.
  EXPECT_EQ(text, core::FormatFixed(gain, 5, 3)) << what;
}

// The defaults give a non-notch, non-inverting stage in rad/s; first-order tests pass a Qp of 0,
// which only the second-order cases read.
TuningStageData Stage(int type, double wp, double Qp, double K, double wz = 0, bool inverting = false,
                      core::FrequencyUnit unit = core::FrequencyUnit::RadPerSec) {
  TuningStageData s;
  s.type = type;
  s.wp = wp;
  s.Qp = Qp;
  s.K = K;
  s.wz = wz;
  s.inverting = inverting;
  s.unit = unit;
  return s;
}

// wp = 100, Qp = 1, K = 1. The lowpass peak lies at wp sqrt(1 - 1/(2 Qp^2)) = 100/sqrt(2), about
// 70.711 rad/s, and its height is Qp/sqrt(1 - 1/(4 Qp^2)) = 1/sqrt(0.75), about 1.155. Slot 3 is
// the 40 dB attenuation, 0.01 K.
TEST(TuningPlaceholders, LowpassPeakOfQOneIs2OverRoot3AtWpOverRoot2) {
  const TuningStageData s = Stage(core::ptSLP, 100, 1, 1);
  const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Magnitude);
  EXPECT_EQ(d[1], "wp");
  EXPECT_EQ(d[2], "1.000");
  EXPECT_EQ(d[3], "0.010");
  EXPECT_EQ(d[4], "1.155");
  EXPECT_EQ(d[5], "70.711 rad/s");
  // The search range 1 to 1000 rad/s brackets wp = 100 by a factor of ten or more on each side.
  const auto [wpk, gain] = Peak(StageResponse(s), 1, 1000);
  ExpectFrequency(d[5], wpk, "peak frequency");
  ExpectGain(d[4], gain, "peak gain");
  // Slots 6 and 7 belong to the no-peak section and stay empty when the stage peaks.
  EXPECT_TRUE(d[6].empty() && d[7].empty());
}

// Every case is at or under the peak cutoff: 0.6, 0.5 and the cutoff value itself. Each must leave
// the peak slots empty and give K/sqrt(2) and the frequency where |H| falls to that level.
TEST(TuningPlaceholders, WithoutAPeakThe3dBPointIsGiven) {
  struct Case {
    int type;
    double Qp;
  };
  for (const Case c : {Case{core::ptSLP, 0.6}, Case{core::ptSHP, 0.6}, Case{core::ptSLP, 0.5},
                       Case{core::ptSHP, 1.00001 / std::sqrt(2.0)}}) {
    const TuningStageData s = Stage(c.type, 300, c.Qp, 2.5);
    const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Magnitude);
    SCOPED_TRACE(std::to_string(c.type) + " Qp " + std::to_string(c.Qp));
    EXPECT_TRUE(d[4].empty() && d[5].empty());
    ExpectGain(d[6], 2.5 / std::sqrt(2.0), "3 dB gain");
    // For a response without a peak, |H| crosses K/sqrt(2) only once between wp/100 and wp*100.
    ExpectFrequency(d[7], Crossing(StageResponse(s), 2.5 / std::sqrt(2.0), 3, 30000), "3 dB frequency");
  }
  // The lowpass closed form at Qp = 0.6: w3 = wp sqrt(a + sqrt(a^2 + 1)) with a = 1 - 1/(2 Qp^2).
  const double a = 1 - 1 / 0.72;
  const TuningPlaceholderTexts d = TuningPlaceholders(Stage(core::ptSLP, 1, 0.6, 1), TuningPart::Magnitude);
  // K/sqrt(2) for K = 1.
  EXPECT_EQ(d[6], "0.707");
  ExpectFrequency(d[7], std::sqrt(a + std::sqrt(a * a + 1)), "w3");
}

// wp = 200, Qp = 1. Slot 5 is 200 sqrt(1.5), about 244.9 rad/s. There |H| = 1.5 K/sqrt(0.25 + 1.5)
// = 3K/sqrt(7), about 2.268 for K = 2, which is below the true maximum at wp*sqrt(2). Slot 3 is
// the 40 dB point, 0.01 K.
TEST(TuningPlaceholders, HighpassPeakIsTakenAtWpRoot1Point5) {
  // Not the exact highpass maximum: the gain at wp sqrt(1 + 1/(2 Qp^2)).
  const TuningStageData s = Stage(core::ptSHP, 200, 1, 2);
  const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Magnitude);
  ExpectFrequency(d[5], 200 * std::sqrt(1.5), "peak frequency");
  ExpectGain(d[4], 3 * 2 / std::sqrt(7.0), "gain there");
  ExpectGain(d[4], std::abs(StageResponse(s)(200 * std::sqrt(1.5))), "gain there");
  EXPECT_EQ(d[3], "0.020");
}

// Each case fixes the texts for the phase at wp and at the lower and upper 45-degree points. The
// inverting case of a type is the non-inverting one turned by 180 degrees.
TEST(TuningPlaceholders, PhasesAtWpAndThe45DegreePoints) {
  struct Case {
    int type;
    bool inverting;
    const char* atWp;
    const char* atLower;
    const char* atUpper;
  };
  const Case cases[] = {
      {core::ptSLP, false, "-90", "-45", "-135"}, {core::ptSLP, true, "+90", "+135", "+45"},
      {core::ptSHP, false, "+90", "+135", "+45"}, {core::ptSHP, true, "-90", "-45", "-135"},
      {core::ptSBP, false, "0", "+45", "-45"},    {core::ptSBP, true, "180", "-135", "+135"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.inverting ? " inverting" : ""));
    const TuningStageData s = Stage(c.type, 500, 2.2, 1, 0, c.inverting);
    const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Phase);
    EXPECT_EQ(d[3], c.atWp);
    EXPECT_EQ(d[4], c.atLower);
    EXPECT_EQ(d[5], c.atUpper);
    // The texts are the phases the stage has there (180 and -180 are one angle).
    const Response h = StageResponse(s);
    // The 45-degree points are where the real part of the denominator equals plus or minus its
    // imaginary part: w = wp (sqrt(1 + 4 Qp^2) -+ 1)/(2 Qp). With Qp = 2.2, r is about 4.512,
    // giving about 399.1 and 626.4 rad/s, whose product is wp^2.
    const double r = std::sqrt(4 * 2.2 * 2.2 + 1);
    const double lower = 500 * (r - 1) / 4.4;
    const double upper = 500 * (r + 1) / 4.4;
    auto same = [](double measured, const char* text) {
      // remainder folds the difference into [-180, 180], so a measured -180 matches a text of 180.
      const double diff = std::remainder(measured - std::stod(text), 360.0);
      return std::abs(diff) < 1e-9;
    };
    EXPECT_TRUE(same(PhaseDegrees(h, 500), c.atWp)) << PhaseDegrees(h, 500);
    EXPECT_TRUE(same(PhaseDegrees(h, lower), c.atLower)) << PhaseDegrees(h, lower);
    EXPECT_TRUE(same(PhaseDegrees(h, upper), c.atUpper)) << PhaseDegrees(h, upper);
    ExpectFrequency(d[8], lower, "lower 45-degree point");
    ExpectFrequency(d[9], upper, "upper 45-degree point");
    // The magnitude numbers stay out of the phase texts.
    EXPECT_TRUE(d[2].empty() && d[6].empty() && d[7].empty());
  }
}

// The stage uses wp = 1000 with Hz shown and K = 3. Both parts must give the same name, DC or
// high-frequency gain, corner gain K/sqrt(2) and corner phase, which is +-45 degrees, moved by 180
// when inverting.
TEST(TuningPlaceholders, FirstOrderCornerGainAndPhase) {
  struct Case {
    int type;
    bool inverting;
    const char* phase;
  };
  for (const Case c : {Case{core::ptFLP, false, "-45"}, Case{core::ptFLP, true, "+135"},
                       Case{core::ptFHP, false, "+45"}, Case{core::ptFHP, true, "-135"}}) {
    const TuningStageData s = Stage(c.type, 1000, 0, 3, 0, c.inverting, core::FrequencyUnit::Hz);
    for (const TuningPart part : {TuningPart::Magnitude, TuningPart::Phase}) {
      const TuningPlaceholderTexts d = TuningPlaceholders(s, part);
      EXPECT_EQ(d[1], "fc");
      EXPECT_EQ(d[2], "3.000");
      ExpectGain(d[3], std::abs(StageResponse(s)(1000)), "corner gain");
      EXPECT_EQ(d[4], c.phase);
      EXPECT_NEAR(std::remainder(PhaseDegrees(StageResponse(s), 1000) - std::stod(c.phase), 360.0), 0, 1e-9);
    }
  }
  // The name of the corner follows the unit: "fc" in Hz, "wc" in rad/s.
  EXPECT_EQ(TuningPlaceholders(Stage(core::ptFLP, 1, 0, 1), TuningPart::Phase)[1], "wc");
}

// Bandpass with K = 4: slot 2 is the peak gain K, and slot 3 is 0.01 K, the 40 dB level at a
// hundredth and a hundred times fp. Slot 5 holds K/sqrt(2), about 2.828, and slots 6 and 7 hold
// the band edges found on each side of the centre.
TEST(TuningPlaceholders, BandpassBandEdges) {
  const TuningStageData s = Stage(core::ptSBP, 700, 3, 4, 0, false, core::FrequencyUnit::Hz);
  const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Magnitude);
  EXPECT_EQ(d[1], "fc");
  EXPECT_EQ(d[2], "4.000");
  EXPECT_EQ(d[3], "0.040");
  ExpectGain(d[5], 4 / std::sqrt(2.0), "edge gain");
  const Response h = StageResponse(s);
  ExpectFrequency(d[6], Crossing(h, 4 / std::sqrt(2.0), 1, 700), "lower edge");
  ExpectFrequency(d[7], Crossing(h, 4 / std::sqrt(2.0), 700, 1e6), "upper edge");
  // The bandpass uses slot 5 for the 3 dB level in both Qp sections, so slots 4 and 8 stay empty
  // in its magnitude texts.
  EXPECT_TRUE(d[4].empty() && d[8].empty());
}

TEST(TuningPlaceholders, LowpassNotchWithoutPeak) {
  // wp = 1, Qp = 0.6, wz = 2: DC gain 4 K, 3 dB below it near 0.677 rad/s.
  const TuningStageData s = Stage(core::ptSLPN, 1, 0.6, 1, 2);
  const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Magnitude);
  EXPECT_EQ(d[0], "wz");
  EXPECT_EQ(d[1], "wp");
  EXPECT_EQ(d[2], "1.000");
  // Slot 8 is the low-to-high-frequency gain ratio wz^2/wp^2, shown with four decimals.
  EXPECT_EQ(d[8], "4.0000");
  EXPECT_EQ(d[6], "2.828");
  EXPECT_NEAR(FrequencyOf(d[7]).w, 0.677, 0.0011);
  // The crossing is looked for only up to wz = 2, so it is the pole's edge below the notch.
  ExpectFrequency(d[7], Crossing(StageResponse(s), 4 / std::sqrt(2.0), 0.01, 2), "3 dB below DC");
}

TEST(TuningPlaceholders, LowpassNotchCloseAboveWpGivesThe3dBPointBelowTheNotch) {
  // With k under 2 the gain climbs back above the 3 dB level beyond the notch; the
  // instruction is about the pole's edge, below wz.
  for (const double wz : {1.1, 1.18, 1.3}) {
    SCOPED_TRACE(wz);
    const TuningStageData s = Stage(core::ptSLPN, 1, 0.6, 1, wz);
    const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Magnitude);
    // With K = 1 and wp = 1 the DC gain is wz^2.
    const double dc = wz * wz;
    EXPECT_LT(FrequencyOf(d[7]).w, wz);
    ExpectFrequency(d[7], Crossing(StageResponse(s), dc / std::sqrt(2.0), 0.01, wz), "3 dB below DC");
  }
}

// wp = 2, wz = 1: slot 8 is wz^2/wp^2 = 0.25, and the 3 dB level is taken from the high-frequency
// gain K = 1.5, about 1.061. The crossing is looked for above the notch.
TEST(TuningPlaceholders, HighpassNotchWithoutPeak) {
  const TuningStageData s = Stage(core::ptSHPN, 2, 0.6, 1.5, 1);
  const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Magnitude);
  EXPECT_EQ(d[8], "0.2500");
  ExpectGain(d[6], 1.5 / std::sqrt(2.0), "3 dB below the high-frequency gain");
  ExpectFrequency(d[7], Crossing(StageResponse(s), 1.5 / std::sqrt(2.0), 1, 1000), "3 dB point");
}

// The Qp range runs from 1 to 8, and each case gives the span on the pole's side of the notch
// where the peak must be found: below wz for the lowpass notch and above it for the highpass
// notch.
TEST(TuningPlaceholders, NotchPeaks) {
  struct Case {
    int type;
    double wz;
    double Qp;
    double lo, hi;  // where the peak lies
  };
  for (const Case c : {Case{core::ptSLPN, 2, 1, 0.01, 2}, Case{core::ptSLPN, 1.2, 5, 0.01, 1.2},
                       Case{core::ptSHPN, 0.5, 2, 0.5, 100}, Case{core::ptSHPN, 0.9, 8, 0.9, 100}}) {
    SCOPED_TRACE(std::to_string(c.type) + " wz " + std::to_string(c.wz));
    const TuningStageData s = Stage(c.type, 1, c.Qp, 2, c.wz);
    const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Magnitude);
    const auto [wpk, gain] = Peak(StageResponse(s), c.lo, c.hi);
    ExpectFrequency(d[5], wpk, "peak frequency");
    ExpectGain(d[4], gain, "peak gain");
    EXPECT_TRUE(d[6].empty() && d[7].empty());
  }
}

// The phase at wp comes from the sign of wz^2 - wp^2 against the denominator's 90 degrees. With wz
// above wp (SLPN) that gives -90, and with wz below wp (SHPN) it gives +90; inverting flips both.
// The Hz unit names the frequencies fz and fp.
TEST(TuningPlaceholders, NotchPhaseAtWpAndNames) {
  struct Case {
    int type;
    bool inverting;
    const char* phase;
  };
  for (const Case c : {Case{core::ptSLPN, false, "-90"}, Case{core::ptSLPN, true, "+90"},
                       Case{core::ptSHPN, false, "+90"}, Case{core::ptSHPN, true, "-90"}}) {
    const TuningStageData s =
        Stage(c.type, 10, 3, 1, c.type == core::ptSLPN ? 20 : 5, c.inverting, core::FrequencyUnit::Hz);
    const TuningPlaceholderTexts d = TuningPlaceholders(s, TuningPart::Phase);
    EXPECT_EQ(d[9], c.phase);
    EXPECT_NEAR(std::remainder(PhaseDegrees(StageResponse(s), 10) - std::stod(c.phase), 360.0), 0, 1e-9);
    EXPECT_EQ(d[0], "fz");
    EXPECT_EQ(d[1], "fp");
  }
}

TEST(TuningPlaceholders, NothingForTheUntunableNotchAndTheUnusedSlots) {
  for (const TuningPart part : {TuningPart::Magnitude, TuningPart::Phase}) {
    // For ptSN every slot is empty in both parts.
    for (const std::string& t : TuningPlaceholders(Stage(core::ptSN, 1, 2, 1, 1), part))
      EXPECT_TRUE(t.empty());
    const TuningPlaceholderTexts d = TuningPlaceholders(Stage(core::ptSLPN, 1, 2, 1, 3), part);
    // Slots 10 to 12 are never filled.
    EXPECT_TRUE(d[10].empty() && d[11].empty() && d[12].empty());
  }
}

// The graph marks name the frequencies the instructions refer to, with the prefix and name
// following the type and unit. The notch frequency is marked between fp and the upper mark.
TEST(TuningGraphPlan, MarksTheFrequenciesTheInstructionsUse) {
  auto labels = [](const TuningGraphPlan& p) {
    std::vector<std::string> l;
    for (const TuningGraphMark& m : p.marks) l.push_back(m.label);
    return l;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(labels(TuningGraphPlanOf(Stage(core::ptFLP, 10, 0, 1, 0, false, core::FrequencyUnit::Hz))),
            (L{"0.01*fc", "fc", "100*fc"}));
  const TuningGraphPlan slp = TuningGraphPlanOf(Stage(core::ptSLP, 10, 1, 1));
  // A second-order lowpass graph starts at no less than 0.05 wp, while the bandpass one starts
  // lower, below the 0.01*fp mark.
  EXPECT_GE(slp.wLow, 0.05 * 10);
  EXPECT_EQ(labels(slp), (L{"0.1*wp", "wp", "10*wp"}));
  const TuningGraphPlan sbp =
      TuningGraphPlanOf(Stage(core::ptSBP, 10, 1, 1, 0, false, core::FrequencyUnit::Hz));
  EXPECT_LT(sbp.wLow, 0.05 * 10);
  EXPECT_EQ(labels(sbp), (L{"0.01*fp", "fp", "100*fp"}));
  const TuningGraphPlan slpn =
      TuningGraphPlanOf(Stage(core::ptSLPN, 10, 1, 1, 30, false, core::FrequencyUnit::Hz));
  EXPECT_EQ(labels(slpn), (L{"0.01*fp", "fp", "fz", "100*fp"}));
  // Each plan's range must cover its first and last marks.
  for (const TuningGraphPlan* p : {&slp, &sbp, &slpn}) {
    EXPECT_LE(p->wLow, p->marks.front().w);
    EXPECT_GE(p->wHigh, p->marks.back().w);
  }
}

TEST(TuningSketchGain, IsTheStageGainWithK) {
  for (int type = core::ptFLP; type <= core::ptSHPN; ++type) {
    // Notch types, ptSLPN onward, get wz = 90; the others get 0. The frequencies include wp = 40
    // itself.
    const TuningStageData s = Stage(type, 40, 1.7, 2.5, type >= core::ptSLPN ? 90 : 0);
    for (const double w : {1.0, 33.0, 40.0, 400.0})
      EXPECT_NEAR(TuningSketchGain(s, w), std::abs(StageResponse(s)(w)), 1e-12) << type << " at " << w;
  }
}

}  // namespace
}  // namespace tavrin::circuits
