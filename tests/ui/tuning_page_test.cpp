// The tuning page and its markup: what DrawMarkup paints for each control word (seen as
// pixels and as the text items a painter receives), every instruction text drawn without
// an unknown word, and the page of real designed stages showing their own numbers.
#include <QImage>
#include <QPaintEngine>
#include <QPaintEngineState>
#include <QPainter>
#include <QTabBar>
#include <QTextItem>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "circuits/BuiltFilter.h"
#include "circuits/Catalogue.h"
#include "circuits/TuningText.h"
#include "core/NumberFormat.h"
#include "stages/Workflow.h"
#include "ui/MarkupPainter.h"
#include "ui/TfmParEnt.h"
#include "ui/TuningPage.h"

using tavrin::ui::DrawMarkup;
using tavrin::ui::MarkupOptions;
using tavrin::ui::MarkupPlaceholders;
namespace core = tavrin::core;
namespace circuits = tavrin::circuits;

namespace {

// Used only to turn hertz into rad/s: in RadPerSec and in the frequency tolerances below, where
// 0.001 × 2π rad/s is 0.001 Hz.
constexpr double kPi = 3.14159265358979323846;

// A paint device that keeps every text item drawn on it: its text, where its baseline
// starts, its font and its colour.
struct TextItem {
  QString text;
  // Device coordinates: the engine maps the item's own position through the transform last
  // reported to it, so any translation DrawMarkup or Render applies is already included.
  QPointF at;
  QFont font;
  QColor colour;
};

// Claims every paint feature and paints nothing. Each drawTextItem call is kept as a TextItem
// tagged with the pen colour and transform that updateState last received, so tests can check
// layout by word and position instead of by pixels.
class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice* /*device*/) override { return true; }
  bool end() override { return true; }
  // QPainter reports only the state that changed. Keeping the last pen and transform seen
  // therefore gives the values in force at the next text item.
  void updateState(const QPaintEngineState& changed) override {
    if (changed.state() & QPaintEngine::DirtyPen) pen_ = changed.pen();
    if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
  }
  void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override {}
  // Lines, rectangles and ellipses all end here; the base class's two overloads would call
  // each other for ever.
  void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
  void drawPolygon(const QPoint* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
  void drawPath(const QPainterPath& /*path*/) override {}
  // The item's text, font and mapped baseline start are stored in drawing order; Find's nth
  // argument and After both depend on that order.
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    items.push_back({item.text(), transform_.map(p), item.font(), pen_.color()});
  }
  // A user engine type keeps this engine apart from Qt's built-in ones.
  Type type() const override { return QPaintEngine::User; }

  std::vector<TextItem> items;

 private:
  QPen pen_;
  QTransform transform_;
};

// A 2000 × 4000 pixel, 96 dpi device whose engine records text instead of painting it.
class RecordingDevice : public QPaintDevice {
 public:
  // paintEngine is const but must hand out a writable engine, which is why the engine member is
  // mutable.
  QPaintEngine* paintEngine() const override { return &engine; }
  // The words drawn, blanks left out.
  QStringList Words() const {
    QStringList w;
    // Items that are only blanks are dropped, so word runs match however the spaces between words
    // are drawn.
    for (const TextItem& i : engine.items)
      if (!i.text.trimmed().isEmpty()) w << i.text;
    return w;
  }
  // Returns the nth exact match, counting from 0, or null when there are fewer matches. nth is
  // decremented on every match, so with nth = 1 the first "fp" leaves it at 0 and the second is
  // returned.
  const TextItem* Find(const QString& text, int nth = 0) const {
    for (const TextItem& i : engine.items)
      if (i.text == text && nth-- == 0) return &i;
    return nullptr;
  }
  // The word drawn after the words `before` in a row ("gain", "of" -> the peak gain).
  QString After(const QStringList& before) const {
    const QStringList w = Words();
    // The bound i + before.size() < w.size() leaves room for a following word. A missing or final
    // run gives an empty string, so the caller's QCOMPARE fails instead of reading past the list.
    for (qsizetype i = 0; i + before.size() < w.size(); ++i)
      if (w.mid(i, before.size()) == before) return w[i + before.size()];
    return {};
  }

  mutable RecordingEngine engine;

 protected:
  // The millimetre sizes agree with 96 dpi: 2000 px / 96 × 25.4 ≈ 529 mm and 4000 px ≈ 1058 mm.
  // Metrics not listed report 0.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return 2000;
      case PdmHeight:
        return 4000;
      case PdmWidthMM:
        return 529;
      case PdmHeightMM:
        return 1058;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return 0x7fffffff;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        // With a device pixel ratio of 1, the scaled ratio is the scale factor itself.
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }
};

// Draws one markup text on a fresh recording device.
struct Drawn {
  std::unique_ptr<RecordingDevice> device = std::make_unique<RecordingDevice>();
  // The control words DrawMarkup did not recognise, as it returns them.
  QStringList unknown;
  // DrawMarkup takes the pen by reference and moves it, so this is where drawing ended;
  // markupBlanksJoinsAndLines checks its y after a \par.
  QPointF pen;
};
// The defaults put the pen at (10, 20) with no indent and a right bound of 1500, wide enough that
// short texts never wrap.
Drawn Record(const std::string& text, const MarkupPlaceholders& ph = {}, double left = 10, double indent = 0,
             double right = 1500, const MarkupOptions& options = {}) {
  Drawn d;
  d.pen = QPointF(left, 20);
  QPainter painter(d.device.get());
  d.unknown = DrawMarkup(painter, text, ph, left, indent, right, d.pen, options);
  return d;
}

// Font measures on a 96-dpi device, as the recording device is.
QFontMetricsF Metrics(const QFont& font) {
  // A single 1×1 image, built once, gives QFontMetricsF a paint device, so the measures follow
  // that device's resolution and not the screen's.
  static const QImage probe(1, 1, QImage::Format_ARGB32);
  return QFontMetricsF(font, &probe);
}
// Predicts how far DrawMarkup moves the pen past a piece of text; tests compare these predictions
// with recorded positions within 0.01.
double Advance(const QFont& font, const QString& text) {
  return Metrics(font).horizontalAdvance(text);
}

// Pixels of an image close to a colour (text edges are blended; stems are not).
int PixelsNear(const QImage& image, const QColor& c, int tolerance = 40) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <=
          tolerance)
        ++n;
    }
  return n;
}

// Paints real pixels on a white 600×60 image with a margin of 5 on each side, no placeholders and
// the pen at (5, 5); the unknown-word list is discarded.
QImage Paint(const std::string& text, const MarkupOptions& options = {}) {
  QImage image(600, 60, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QPointF pen(5, 5);
  DrawMarkup(painter, text, {}, 5, 0, 595, pen, options);
  return image;
}

// ---- designed filters -----------------------------------------------------------------

struct Design {
  // kind picks the requirements window. The three strings are typed as they stand; center is null
  // for designs that have no centre entry, and then NumEdit5 is left untouched.
  core::FilterKind kind;
  const char* pass;
  const char* stop;
  const char* center;
  core::Approximation approximation;
};

// Entries typed in the requirements window, Calculate, automatic pairing and cascading,
// then the whole filter built with the circuit `circuitOf` names for each stage type.
bool BuildDesign(tavrin::ui::TfmMain& main, const Design& design,
                 const std::function<std::string(int)>& circuitOf) {
  main.StartDesign(design.kind);
  tavrin::ui::TfmParEnt& p = *main.RequirementsWindow();
  // Every design types the same first two entries; only the pass, stop and centre entries differ
  // between designs.
  uitest::Type(uitest::Edit(p, "NumEdit1"), QStringLiteral("0.5"));
  uitest::Type(uitest::Edit(p, "NumEdit2"), QStringLiteral("40"));
  uitest::Type(uitest::Edit(p, "NumEdit3"), QString::fromLatin1(design.pass));
  uitest::Type(uitest::Edit(p, "NumEdit4"), QString::fromLatin1(design.stop));
  if (design.center != nullptr) uitest::Type(uitest::Edit(p, "NumEdit5"), QString::fromLatin1(design.center));
  // The click runs the calculation. Without a result for the design's approximation the build
  // stops and returns false.
  p.CalcBtnClick();
  core::DesignState& s = main.State();
  if (!core::SlotHasResult(s, static_cast<int>(design.approximation))) return false;
  // Automatic pairing and cascading are switched on before NextFromIdealGraphs, so the stages come
  // from those automatic steps.
  s.pairingAutomatic = s.cascadingAutomatic = true;
  tavrin::stages::NextFromIdealGraphs(s, static_cast<int>(design.approximation));
  circuits::FilterBuildOptions options;
  // Types the caller does not name take a plain circuit of theirs.
  const char* const kDefaults[] = {"FLP01", "FHP01", "SLP02", "SHP02", "SBP02", "SLPN06", "SHPN05", "SN02"};
  for (int k = 1; k <= s.stageCount; ++k) {
    // The low seven bits of type are compared as the stage type everywhere in these tests.
    const int type = s.stages[static_cast<std::size_t>(k)].type & 0x7F;
    const std::string code = circuitOf(type);
    options.circuits.push_back(code.empty() ? kDefaults[type] : code);
  }
  // A refusal carries a message; it is logged with qWarning so the reason shows in the test
  // output, and the build returns false.
  if (const auto refusal = circuits::BuildFilter(s, options)) {
    qWarning("%s", refusal->c_str());
    return false;
  }
  s.designStep = 7;
  return true;
}

// Lowpass and highpass swap the pass and stop edges, and the bandpass alone has a centre entry.
// Every design shares the fixed first two entries.
const Design kChebyshevLowpass{core::FilterKind::Lowpass, "1", "1.5", nullptr,
                               core::Approximation::Chebyshev};
const Design kEllipticLowpass{core::FilterKind::Lowpass, "1", "1.5", nullptr, core::Approximation::Elliptic};
const Design kChebyshevHighpass{core::FilterKind::Highpass, "1.5", "1", nullptr,
                                core::Approximation::Chebyshev};
const Design kButterworthBandpass{core::FilterKind::Bandpass, "1", "3", "5",
                                  core::Approximation::Butterworth};

// The first circuit of a type whose output is inverted (or not).
std::string CircuitWithPolarity(int type, bool inverting) {
  // Circuits are tried from number 1 up to CircuitCount(type). The first whose descriptor has the
  // wanted inverting flag gives the key; an empty string means none does, which callers check with
  // QVERIFY.
  for (int n = 1; n <= circuits::CircuitCount(type); ++n)
    if (circuits::Descriptor(circuits::CircuitIdOf(type, n)).inverting == inverting)
      return circuits::CircuitKey(type, n);
  return {};
}

// The ideal stage as the tests see it: H(jw) from the stage's wp, Qp, wz and gain.
double StageGain(const core::Stage& st, double K, double w) {
  const std::complex<double> jw(0, w);
  // Denominator of the second-order section. At w = wp it becomes j·wp²/Qp, so the lowpass gain
  // there is K·Qp, for example 3K when Qp = 3.
  const std::complex<double> d = jw * jw + jw * st.wp / st.Qp + st.wp * st.wp;
  switch (st.type & 0x7F) {
    case core::ptSLP:
      return std::abs(K * st.wp * st.wp / d);
    case core::ptSHP:
      return std::abs(K * jw * jw / d);
    case core::ptSBP:
      // The numerator equals the middle term of d times K, so at w = wp the bandpass gain is
      // exactly K.
      return std::abs(K * jw * st.wp / st.Qp / d);
    default:
      // Any other type is treated as a notch with zeros at ±j·wz: the gain is K·|wz² − w²| / |d|,
      // which is 0 at w = wz.
      return std::abs(K * (jw * jw + st.wz * st.wz) / d);
  }
}

// The highest gain between a and b and where it is.
std::pair<double, double> PeakOf(const std::function<double(double)>& g, double a, double b) {
  // Two stages: a coarse scan of 20001 frequencies evenly spaced on a log scale from a to b, then
  // a golden-section refinement around the best. This assumes one peak near the best grid point.
  double best = a;
  for (int i = 0; i <= 20000; ++i) {
    const double w = a * std::pow(b / a, i / 20000.0);
    if (g(w) > g(best)) best = w;
  }
  // The bracket is one grid step on each side of the best point. For a = wp/10 and b = 10·wp the
  // step factor is 100^(1/20000) ≈ 1.00023.
  double lo = best * std::pow(b / a, -1 / 20000.0), hi = best * std::pow(b / a, 1 / 20000.0);
  // Each pass keeps 0.618 of the interval. After 200 passes the width has shrunk by about 1e-42,
  // far below double precision, so the midpoint has converged.
  for (int i = 0; i < 200; ++i) {
    const double x1 = lo + (hi - lo) * 0.382, x2 = lo + (hi - lo) * 0.618;
    if (g(x1) > g(x2))
      hi = x2;
    else
      lo = x1;
  }
  return {(lo + hi) / 2, g((lo + hi) / 2)};
}

// "791.115 Hz" in rad/s; "1.5 KHz" too.
double RadPerSec(const QString& text) {
  // Only "number unit" with a single blank parses. Anything else gives -1, which then fails the
  // tolerance checks.
  const QStringList parts = text.split(QLatin1Char(' '));
  if (parts.size() != 2) return -1;
  const double prefix = parts[1].startsWith(QLatin1Char('K'))   ? 1e3
                        : parts[1].startsWith(QLatin1Char('M')) ? 1e6
                                                                : 1;
  // A unit ending in "Hz" is scaled by 2π, and any other unit is read as rad/s. Example: "1.5 KHz"
  // is 1.5 × 1000 × 2π ≈ 9424.8 rad/s.
  return parts[0].toDouble() * prefix * (parts[1].endsWith(QLatin1String("Hz")) ? 2 * kPi : 1);
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// init builds a fresh fixture for each test and cleanup destroys it, so no design state carries
// over between tests.
class TuningPageTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    f_ = std::make_unique<uitest::Fixture>();
    f_->Make();
  }
  void cleanup() { f_.reset(); }

  void markupColoursAndBackgroundsArePainted();
  void markupStylesAndFonts();
  void markupSizes();
  void markupRaisedAndLoweredRuns();
  void markupBlanksJoinsAndLines();
  void markupLinesBreakBeforeLongWordsOnly();
  void markupPlaceholdersCodesAndUnknownWords();
  void everyInstructionTextDrawsWithoutUnknownWords();
  void lowpassStageShowsItsOwnNumbers();
  void invertingStagesAskForTheirPhases();
  void notchStageShowsItsRatioAndSteps();
  void threeStepNotchRowsDrawThreeSteps();
  void firstOrderAndHighpassPages();
  void bandpassPageGivesTheBandEdges();
  void untunableStagesSayNotRecommended();
  void stageTabsAndUnits();

 private:
  tavrin::ui::TfmMain& Main() { return *f_->main; }
  // The page of stage s drawn on a recording device.
  std::unique_ptr<RecordingDevice> DrawPage(tavrin::ui::TuningPage& page, int stage,
                                            QStringList* unknown = nullptr) {
    auto device = std::make_unique<RecordingDevice>();
    QPainter painter(device.get());
    const auto drawing = page.Render(painter, QRectF(0, 0, 760, 0), stage, false);
    if (unknown != nullptr) *unknown = drawing.unknownWords;
    return device;
  }

  std::unique_ptr<uitest::Fixture> f_;
};

void TuningPageTest::markupColoursAndBackgroundsArePainted() {
  // \f20 enlarges the text so each word leaves enough solid pixels to count.
  const std::string text = R"(\f20 \red MMMM \grn MMMM \blu MMMM \bye \blk MMMM)";
  const QImage colour = Paint(text);
  QVERIFY(PixelsNear(colour, QColor(255, 0, 0)) > 20);
  QVERIFY(PixelsNear(colour, QColor(0, 128, 0)) > 20);
  QVERIFY(PixelsNear(colour, QColor(0, 0, 255)) > 20);
  // The background fill is solid, so it is matched exactly, while the coloured text above is
  // matched within 40.
  QVERIFY(PixelsNear(colour, QColor(255, 255, 0), 0) > 100);  // the yellow behind the last word
  // A box is filled with the background colour and framed.
  const QImage boxed = Paint(R"(\f20 \bgr \whi \box MMMM)");
  QVERIFY(PixelsNear(boxed, QColor(0, 128, 0), 0) > 100);
  QVERIFY(PixelsNear(boxed, QColor(255, 255, 255), 0) > 100);
  // Black and white printing: only black text on white, whatever the colours asked.
  MarkupOptions bw;
  bw.printing = true;
  bw.blackAndWhite = true;
  const QImage grey = Paint(text, bw);
  int coloured = 0;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) {
      const QColor p = grey.pixelColor(x, y);
      // A pixel counts as coloured when its channels spread by more than 8. Grey blends at the
      // edges of black text on white pass; any tint fails.
      if (std::max({p.red(), p.green(), p.blue()}) - std::min({p.red(), p.green(), p.blue()}) > 8) ++coloured;
    }
  QCOMPARE(coloured, 0);
  QVERIFY(PixelsNear(grey, Qt::black, 30) > 20);
  // The button-face background is the palette's.
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  QVERIFY(PixelsNear(Paint(R"(\f20 \btn MMMM)"), face, 0) > 100);
}

void TuningPageTest::markupStylesAndFonts() {
  const Drawn d = Record(R"(plain \bo1 bold \ita italic \und under \bld boldunder \bit bolditalic \unf back)"
                         R"( \xx2 serif \xx1 a \xx3 \252 \xx0 sans)");
  QVERIFY(d.unknown.isEmpty());
  struct Expect {
    const char* word;
    bool bold, italic, underline;
  };
  for (const Expect e : {Expect{"plain", false, false, false}, Expect{"bold", true, false, false},
                         Expect{"italic", false, true, false}, Expect{"under", false, false, true},
                         Expect{"boldunder", true, false, true}, Expect{"bolditalic", true, true, false},
                         Expect{"back", false, false, false}}) {
    const TextItem* i = d.device->Find(QString::fromLatin1(e.word));
    QVERIFY2(i, e.word);
    QCOMPARE(i->font.bold(), e.bold);
    QCOMPARE(i->font.italic(), e.italic);
    QCOMPARE(i->font.underline(), e.underline);
    QCOMPARE(i->font.family(), QStringLiteral("Liberation Sans"));
  }
  QCOMPARE(d.device->Find(QStringLiteral("serif"))->font.family(), QStringLiteral("Liberation Serif"));
  // Symbol letters are Greek, Wingdings 252 is the check mark.
  QVERIFY(d.device->Find(QStringLiteral("\u03b1")));
  QVERIFY(d.device->Find(QStringLiteral("\u2713")));
  QCOMPARE(d.device->Find(QStringLiteral("sans"))->font.family(), QStringLiteral("Liberation Sans"));
  QCOMPARE(d.device->Find(QStringLiteral("plain"))->colour, QColor(Qt::black));
  // Colours as the words name them.
  const Drawn c =
      Record(R"(\red r \grn g \pnk p \lgn l \tea t \mar m \aqu a \nav n \pur u \oli o \whi w \yel y \blk k)");
  // Every word here is a single letter drawn once, so Find returns the item that follows each
  // colour word.
  const std::pair<const char*, QColor> colours[] = {
      {"r", QColor(255, 0, 0)},   {"g", QColor(0, 128, 0)},     {"p", QColor(255, 0, 255)},
      {"l", QColor(0, 255, 0)},   {"t", QColor(0, 128, 128)},   {"m", QColor(128, 0, 0)},
      {"a", QColor(0, 255, 255)}, {"n", QColor(0, 0, 128)},     {"u", QColor(128, 0, 128)},
      {"o", QColor(128, 128, 0)}, {"w", QColor(255, 255, 255)}, {"y", QColor(255, 255, 0)},
      {"k", QColor(0, 0, 0)}};
  for (const auto& [word, colour] : colours)
    QCOMPARE(c.device->Find(QString::fromLatin1(word))->colour, colour);
}

void TuningPageTest::markupSizes() {
  // Unmarked text is 8 point on screen and \f12 gives 12 point. When printing the base is 9 point
  // and \f12 is ignored.
  const Drawn screen = Record(R"(eight \f12 twelve)");
  QCOMPARE(screen.device->Find(QStringLiteral("eight"))->font.pointSizeF(), 8.0);
  QCOMPARE(screen.device->Find(QStringLiteral("twelve"))->font.pointSizeF(), 12.0);
  MarkupOptions print;
  print.printing = true;
  const Drawn printed = Record(R"(nine \f12 still)", {}, 10, 0, 1500, print);
  QCOMPARE(printed.device->Find(QStringLiteral("nine"))->font.pointSizeF(), 9.0);
  QCOMPARE(printed.device->Find(QStringLiteral("still"))->font.pointSizeF(), 9.0);
}

void TuningPageTest::markupRaisedAndLoweredRuns() {
  // C, a subscript 1 below and a superscript 22 above, then back beside the wider of them.
  const Drawn d = Record(R"(C \y+4 \f06 1 \rt0 \y-5 \f06 22 \rt1 next)");
  QVERIFY(d.unknown.isEmpty());
  const TextItem* c = d.device->Find(QStringLiteral("C"));
  const TextItem* low = d.device->Find(QStringLiteral("1"));
  const TextItem* high = d.device->Find(QStringLiteral("22"));
  const TextItem* next = d.device->Find(QStringLiteral("next"));
  QVERIFY(c && low && high && next);
  QCOMPARE(low->font.pointSizeF(), 6.0);
  // Both runs start where the pen was, after "C" and its blank.
  QCOMPARE(low->at.x(), high->at.x());
  // The baselines move by the pixels asked, plus the smaller font's lower ascent.
  const double ascent8 = Metrics(c->font).ascent();
  const double ascent6 = Metrics(low->font).ascent();
  // Rearranged, low.y − ascent6 = c.y − ascent8 + 4: the top of the smaller run sits 4 pixels
  // below the top of "C", which is why the ascents enter.
  QCOMPARE(low->at.y(), c->at.y() - ascent8 + ascent6 + 4);
  QCOMPARE(high->at.y(), c->at.y() - ascent8 + ascent6 - 5);
  // \rt1: back on the line in the remembered font, past the wider run ("22" and its blank).
  QCOMPARE(next->at.y(), c->at.y());
  QCOMPARE(next->font.pointSizeF(), 8.0);
  const double wider = Advance(high->font, QStringLiteral("22 "));
  QVERIFY(std::abs(next->at.x() - (high->at.x() + wider)) < 0.01);
  // \rt0 returns to the remembered place itself.
  const Drawn r = Record(R"(A \y+3 xyz \rt0 B)");
  // B takes xyz's own x and A's baseline, so \rt0 drops everything xyz advanced and undoes the
  // \y+3 shift.
  QCOMPARE(r.device->Find(QStringLiteral("B"))->at,
           r.device->Find(QStringLiteral("xyz"))->at - QPointF(0, 3));
}

void TuningPageTest::markupBlanksJoinsAndLines() {
  const QFont f = tavrin::ui::MarkupDefaultFont();
  const double blank = Advance(f, QStringLiteral(" "));
  // A word and its blank; \bsp takes the blank back so that the next word joins on.
  const Drawn apart = Record("10* fp");
  const Drawn joined = Record(R"(10* \bsp fp)");
  const double after = Advance(f, QStringLiteral("10*"));
  QVERIFY(std::abs(apart.device->Find(QStringLiteral("fp"))->at.x() - (10 + after + blank)) < 0.01);
  QVERIFY(std::abs(joined.device->Find(QStringLiteral("fp"))->at.x() - (10 + after)) < 0.01);
  // A placeholder sits against what follows; a double blank gives one blank.
  MarkupPlaceholders ph;
  ph[1] = "fp";
  // The first "." joins the placeholder with no blank. The second placeholder is followed by two
  // blanks, yet "(x)" sits only one blank after it.
  const Drawn d = Record(R"(at \d01 . and \d01  (x))", ph);
  const TextItem* fp = d.device->Find(QStringLiteral("fp"));
  const TextItem* dot = d.device->Find(QStringLiteral("."));
  QVERIFY(std::abs(dot->at.x() - (fp->at.x() + Advance(f, QStringLiteral("fp")))) < 0.01);
  const TextItem* fp2 = d.device->Find(QStringLiteral("fp"), 1);
  QVERIFY(std::abs(d.device->Find(QStringLiteral("(x)"))->at.x() -
                   (fp2->at.x() + Advance(f, QStringLiteral("fp")) + blank)) < 0.01);
  // \par: the next word at the left bound plus the indent, one text height lower.
  const Drawn lines = Record(R"(one \par two)", {}, 10, 25);
  const TextItem* one = lines.device->Find(QStringLiteral("one"));
  const TextItem* two = lines.device->Find(QStringLiteral("two"));
  // Left bound 10 plus indent 25.
  QCOMPARE(two->at.x(), 35.0);
  QVERIFY(std::abs(two->at.y() - one->at.y() - Metrics(f).height()) < 0.01);
  // The pen ends one line height below its start, at 20 + height.
  QCOMPARE(lines.pen.y(), 20 + Metrics(f).height());
}

void TuningPageTest::markupLinesBreakBeforeLongWordsOnly() {
  const QFont f = tavrin::ui::MarkupDefaultFont();
  const double lineH = Metrics(f).height();
  // The bound falls inside "beta": it starts the next line at left + indent.
  const double right = 10 + Advance(f, QStringLiteral("alpha be"));
  const Drawn d = Record("alpha beta gamma", {}, 10, 6, right);
  QCOMPARE(d.device->Find(QStringLiteral("beta"))->at.x(), 16.0);
  QVERIFY(std::abs(d.device->Find(QStringLiteral("beta"))->at.y() -
                   d.device->Find(QStringLiteral("alpha"))->at.y() - lineH) < 0.01);
  // A one-character word never wraps, even past the bound.
  const Drawn one = Record("alpha x", {}, 10, 6, 10 + Advance(f, QStringLiteral("alpha ")));
  QCOMPARE(one.device->Find(QStringLiteral("x"))->at.y(), one.device->Find(QStringLiteral("alpha"))->at.y());
  // A placeholder wraps as one word, blanks inside it included.
  MarkupPlaceholders ph;
  ph[5] = "707.107 Hz";
  // The bound cuts through "Hz", so the whole placeholder goes to the next line at x = 10 and is
  // recorded as a single item "707.107 Hz".
  const Drawn p = Record(R"(at \d05 .)", ph, 10, 0, 10 + Advance(f, QStringLiteral("at 707.107")));
  QCOMPARE(p.device->Find(QStringLiteral("707.107 Hz"))->at.x(), 10.0);
}

void TuningPageTest::markupPlaceholdersCodesAndUnknownWords() {
  MarkupPlaceholders ph;
  // Placeholders 0 to 12 are all set to "P" followed by their number.
  for (int n = 0; n < 13; ++n) ph[static_cast<std::size_t>(n)] = "P" + std::to_string(n);
  const Drawn d =
      Record(R"(\d00 \d01 \d02 \d03 \d04 \d05 \d06 \d07 \d08 \d09 \d11 \d12 \d10 \qqq \zzzz)", ph);
  QStringList expected;
  // P10 is missing from the drawn words: \d10 appears among the unknown words instead, as does
  // \qqq.
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) expected << QStringLiteral("P%1").arg(n);
  expected << QStringLiteral("\\zzzz");  // five characters: a word, not a control word
  QCOMPARE(d.device->Words(), expected);
  QCOMPARE(d.unknown, (QStringList{QStringLiteral("\\d10"), QStringLiteral("\\qqq")}));
  // Character codes: 186 the degree sign, the rest Windows-1252.
  const Drawn codes = Record(R"(\186 \065 \128 \150 \233 \xx1 \176 \068 \xx3 \232)");
  QCOMPARE(codes.device->Words(),
           (QStringList{QStringLiteral("\u00b0"), QStringLiteral("A"), QStringLiteral("\u20ac"),
                        QStringLiteral("\u2013"), QStringLiteral("\u00e9"), QStringLiteral("\u00b0"),
                        QStringLiteral("\u0394"), QStringLiteral("\u2794")}));
  QVERIFY(codes.unknown.isEmpty());
  // Both codes are reported unknown, in the order they were written.
  QCOMPARE(Record(R"(\999 \007)").unknown, (QStringList{QStringLiteral("\\999"), QStringLiteral("\\007")}));
}

void TuningPageTest::everyInstructionTextDrawsWithoutUnknownWords() {
  // Every stage type, with and without a peak, inverting or not, in both units: every
  // content line of its sections draws clean, and each placeholder it names is drawn.
  for (int type = core::ptFLP; type <= core::ptSHPN; ++type)
    for (const double Qp : {0.6, 3.0})
      for (const bool inverting : {false, true})
        for (const core::FrequencyUnit unit : {core::FrequencyUnit::Hz, core::FrequencyUnit::RadPerSec}) {
          circuits::TuningStageData s;
          s.type = type;
          s.wp = 1000;
          s.Qp = Qp;
          // Only the lowpass notch gets its zero above wp = 1000; every other type gets wz = 400,
          // below it.
          s.wz = type == core::ptSLPN ? 2500 : 400;
          s.K = 1.7;
          s.inverting = inverting;
          s.unit = unit;
          const circuits::TuningSectionPlan plan = circuits::TuningSections(type, circuits::StageHasPeak(Qp));
          for (const auto& [sections, part] : {std::pair{plan.magnitude, circuits::TuningPart::Magnitude},
                                               std::pair{plan.phase, circuits::TuningPart::Phase}}) {
            const circuits::TuningPlaceholderTexts ph = circuits::TuningPlaceholders(s, part);
            for (const std::string& section : sections)
              for (const std::string& line : circuits::TuningSectionLines(type, section)) {
                // Each line is drawn on its own at 8 point with the placeholder texts for that
                // part.
                const Drawn d = Record("\\f08 " + line, ph);
                const QString where = QStringLiteral("%1 [%2] %3").arg(type).arg(Q(section), Q(line));
                QVERIFY2(d.unknown.isEmpty(), qPrintable(where + QStringLiteral(": ") + d.unknown.join(' ')));
                for (const QString& w : d.device->Words())
                  QVERIFY2(!w.contains(QLatin1Char('\\')), qPrintable(where));
                for (int n = 0; n < 13; ++n) {
                  // Builds the two-digit control word: n = 7 gives "\d07" and n = 12 gives "\d12".
                  const std::string word = "\\d" + std::string(n < 10 ? "0" : "") + std::to_string(n);
                  if (line.find(word) == std::string::npos) continue;
                  // A placeholder named by a line must have text, and that text must appear as a
                  // whole drawn word.
                  const QString text = Q(ph[static_cast<std::size_t>(n)]);
                  QVERIFY2(!text.isEmpty(), qPrintable(where + QStringLiteral(" needs ") + Q(word)));
                  QVERIFY2(d.device->Words().contains(text), qPrintable(where));
                }
              }
          }
        }
}

void TuningPageTest::lowpassStageShowsItsOwnNumbers() {
  QVERIFY(BuildDesign(Main(), kChebyshevLowpass,
                      [](int type) { return type == core::ptFLP ? "FLP01" : "SLP02"; }));
  const core::DesignState& s = Main().State();
  tavrin::ui::TuningPage page(Main());
  int peaks = 0;
  for (int k = 1; k <= s.stageCount; ++k) {
    const core::Stage& st = s.stages[static_cast<std::size_t>(k)];
    if ((st.type & 0x7F) != core::ptSLP) continue;
    const double K = s.circuits[static_cast<std::size_t>(k)].CircuitGain;
    QStringList unknown;
    const auto d = DrawPage(page, k, &unknown);
    QVERIFY(unknown.isEmpty());
    // The stage parameters and the theoretical gains of the magnitude steps.
    QCOMPARE(d->After({QStringLiteral("Qp:")}), Q(core::FormatFixed(st.Qp, 5, 3)).trimmed());
    QCOMPARE(d->After({QStringLiteral("fp:")}), Q(core::FormatFrequency(st.wp, core::FrequencyUnit::Hz)));
    QCOMPARE(d->After({QStringLiteral("(1)"), QStringLiteral("Determine"), QStringLiteral("gain"),
                       QStringLiteral("at"), QStringLiteral("<0.1*"), QStringLiteral("fp"),
                       QStringLiteral("(theoretical"), QStringLiteral("gain"), QStringLiteral("=")}),
             Q(core::FormatFixed(K, 5, 3)));
    // Well above wp, |d| ≈ w², so at 10·fp the second-order lowpass gain is about K/100, which is
    // the 0.01 × K expected here.
    QCOMPARE(d->After({QStringLiteral("10*"), QStringLiteral("fp"), QStringLiteral("(theoretical"),
                       QStringLiteral("gain"), QStringLiteral("=")}),
             Q(core::FormatFixed(0.01 * K, 5, 3)));
    // The Qp step: the peak where the gain is highest, or the 3 dB point.
    auto gain = [&](double w) { return StageGain(st, K, w); };
    // The slight excess over 1/√2 keeps a Qp that lies right on the boundary out of the peaked
    // case.
    if (st.Qp > 1.00001 / std::sqrt(2.0)) {
      ++peaks;
      const auto [wpk, top] = PeakOf(gain, st.wp / 10, st.wp * 10);
      QCOMPARE(d->After({QStringLiteral("peak"), QStringLiteral("gain"), QStringLiteral("of")}),
               Q(core::FormatFixed(top, 5, 3)));
      const double shown = RadPerSec(d->After({QStringLiteral("gain"), QStringLiteral("of"),
                                               Q(core::FormatFixed(top, 5, 3)), QStringLiteral("at")}));
      // The tolerance is 0.001 Hz expressed in rad/s, or 1000 times that when the peak is above 1
      // kHz.
      QVERIFY2(std::abs(shown - wpk) < 0.001 * 2 * kPi * (wpk > 2 * kPi * 1000 ? 1000 : 1),
               qPrintable(QString::number(shown)));
      QVERIFY(!d->Words().contains(QStringLiteral("3dB")));
    }
    // The phase steps: -90 at fp, -45 and -135 at the 45-degree points.
    QCOMPARE(d->After({QStringLiteral("Adjust"), QStringLiteral("for"), QStringLiteral("a")}),
             QStringLiteral("-90"));
    // The lowpass phase is −45° where wp·w/Qp = wp² − w². Solving gives w = wp·(r − 1)/(2·Qp); for
    // Qp = 1, r = √5 and w ≈ 0.618·wp.
    const double r = std::sqrt(4 * st.Qp * st.Qp + 1);
    const QString lower = d->After({QStringLiteral("-45"), QStringLiteral("\u00b0"), QStringLiteral("phase"),
                                    QStringLiteral("shift"), QStringLiteral("at")});
    QVERIFY(std::abs(RadPerSec(lower) - st.wp * (r - 1) / (2 * st.Qp)) < 0.001 * 2 * kPi * 1000);
    QVERIFY(d->Words().contains(QStringLiteral("-135")));
  }
  QVERIFY(peaks > 0);
}

void TuningPageTest::invertingStagesAskForTheirPhases() {
  // Circuit 1 onward is searched for the first inverting second-order lowpass. The test then
  // requires every stage's circuit, FLP03 included, to be inverting.
  const std::string slp = CircuitWithPolarity(core::ptSLP, true);
  QVERIFY(!slp.empty());
  QVERIFY(BuildDesign(Main(), kChebyshevLowpass,
                      [&](int type) { return type == core::ptFLP ? std::string("FLP03") : slp; }));
  tavrin::ui::TuningPage page(Main());
  const core::DesignState& s = Main().State();
  for (int k = 1; k <= s.stageCount; ++k) {
    const auto d = DrawPage(page, k);
    QVERIFY(s.circuits[static_cast<std::size_t>(k)].Inverting);
    if ((s.stages[static_cast<std::size_t>(k)].type & 0x7F) == core::ptFLP) {
      QCOMPARE(d->After({QStringLiteral("method):"), QStringLiteral("Adjust"), QStringLiteral("for")}),
               QStringLiteral("+135"));
    } else {
      // An inversion adds 180° to the phase: the second-order lowpass's −90 at fp reads +90, and
      // the 45-degree points read +135 and +45.
      QCOMPARE(d->After({QStringLiteral("Adjust"), QStringLiteral("for"), QStringLiteral("a")}),
               QStringLiteral("+90"));
      QVERIFY(d->Find(QStringLiteral("+135")) && d->Find(QStringLiteral("+45")));
    }
  }
}

void TuningPageTest::notchStageShowsItsRatioAndSteps() {
  QVERIFY(BuildDesign(Main(), kEllipticLowpass,
                      [](int type) { return type == core::ptFLP ? "FLP01" : "SLPN05"; }));
  const core::DesignState& s = Main().State();
  tavrin::ui::TuningPage page(Main());
  int notches = 0;
  for (int k = 1; k <= s.stageCount; ++k) {
    const core::Stage& st = s.stages[static_cast<std::size_t>(k)];
    if ((st.type & 0x7F) != core::ptSLPN) continue;
    ++notches;
    const auto d = DrawPage(page, k);
    // (wz/wp)², the same ratio that separates a lowpass notch's gain at DC from its high-frequency
    // gain, shown with four decimals.
    const double ratio = (st.wz / st.wp) * (st.wz / st.wp);
    QCOMPARE(d->After({QStringLiteral("to"), QStringLiteral("be")}), Q(core::FormatFixed(ratio, 5, 4)));
    QCOMPARE(d->After({QStringLiteral("fz:")}), Q(core::FormatFrequency(st.wz, core::FrequencyUnit::Hz)));
    // The sequence as the row gives it, top to bottom.
    QStringList names;
    for (const QString& w : d->Words())
      if (w == QStringLiteral("R3") || w == QStringLiteral("R1") || w == QStringLiteral("C3") ||
          w == QStringLiteral("R4"))
        names << w;
    // Only the first four of these names are compared, in drawing order; the y check confirms the
    // sequence runs down the page.
    QCOMPARE(names.mid(0, 4), (QStringList{"R3", "R1", "C3", "R4"}));
    QVERIFY(d->Find(QStringLiteral("R3"))->at.y() < d->Find(QStringLiteral("C3"))->at.y());
    QVERIFY(d->Find(QStringLiteral("Ease of tuning: Fair")));
    QVERIFY(d->Words().contains(QStringLiteral("By")));
  }
  // The elliptic lowpass is expected to give exactly two lowpass notch stages.
  QCOMPARE(notches, 2);
}

void TuningPageTest::threeStepNotchRowsDrawThreeSteps() {
  // A row ending in "XXXX" draws its three steps only.
  QVERIFY(BuildDesign(Main(), kEllipticLowpass,
                      [](int type) { return type == core::ptFLP ? "FLP01" : "SLPN06"; }));
  const core::DesignState& s = Main().State();
  tavrin::ui::TuningPage page(Main());
  for (int k = 1; k <= s.stageCount; ++k) {
    if ((s.stages[static_cast<std::size_t>(k)].type & 0x7F) != core::ptSLPN) continue;
    const auto d = DrawPage(page, k);
    for (const char* step : {"R1", "R4", "R7"}) QVERIFY(d->Find(QString::fromLatin1(step)));
    // No drawn word may contain "XX", so the row's end marker never reaches the page.
    for (const QString& w : d->Words()) QVERIFY(!w.contains(QStringLiteral("XX")));
    QVERIFY(d->Find(QStringLiteral("Ease of tuning: Excellent")));
  }
}

void TuningPageTest::firstOrderAndHighpassPages() {
  QVERIFY(BuildDesign(Main(), kChebyshevHighpass,
                      [](int type) { return type == core::ptFHP ? "FHP01" : "SHP02"; }));
  {
    tavrin::ui::TuningPage page(Main());
    const core::DesignState& s = Main().State();
    bool firstOrder = false;
    for (int k = 1; k <= s.stageCount; ++k) {
      const core::Stage& st = s.stages[static_cast<std::size_t>(k)];
      const auto d = DrawPage(page, k);
      if ((st.type & 0x7F) == core::ptFHP) {
        firstOrder = true;
        // A first-order stage shows its cutoff from the stage's p. At fc the gain is K/√2, 3 dB
        // below the circuit gain.
        QCOMPARE(d->After({QStringLiteral("fc:")}), Q(core::FormatFrequency(st.p, core::FrequencyUnit::Hz)));
        QCOMPARE(d->After({QStringLiteral("method):"), QStringLiteral("Adjust"), QStringLiteral("for")}),
                 QStringLiteral("+45"));
        QCOMPARE(
            d->After({QStringLiteral("Adjust"), QStringLiteral("for"), QStringLiteral("3dB"),
                      QStringLiteral("attenuation"), QStringLiteral("at"), QStringLiteral("fc"),
                      QStringLiteral("(theoretical"), QStringLiteral("gain"), QStringLiteral("=")}),
            Q(core::FormatFixed(s.circuits[static_cast<std::size_t>(k)].CircuitGain / std::sqrt(2.0), 5, 3)));
        for (const char* label : {"0.01*fc", "fc", "100*fc"})
          QVERIFY2(d->Find(QString::fromLatin1(label)), label);
      } else {
        // The second-order highpass asks for +90 at fp and labels its graph from 0.1·fp to 10·fp.
        QCOMPARE(d->After({QStringLiteral("Adjust"), QStringLiteral("for"), QStringLiteral("a")}),
                 QStringLiteral("+90"));
        for (const char* label : {"0.1*fp", "fp", "10*fp", "Gain (V/V)", "Log Frequency"})
          QVERIFY2(d->Find(QString::fromLatin1(label)), label);
      }
    }
    QVERIFY(firstOrder);
  }
}

void TuningPageTest::bandpassPageGivesTheBandEdges() {
  QVERIFY(BuildDesign(Main(), kButterworthBandpass, [](int) { return std::string(); }));
  tavrin::ui::TuningPage page(Main());
  const core::DesignState& s = Main().State();
  int bandpass = 0;
  for (int k = 1; k <= s.stageCount; ++k) {
    const core::Stage& st = s.stages[static_cast<std::size_t>(k)];
    if ((st.type & 0x7F) != core::ptSBP) continue;
    ++bandpass;
    const auto d = DrawPage(page, k);
    const double K = s.circuits[static_cast<std::size_t>(k)].CircuitGain;
    // The band edges where the gain is 3 dB below the centre's.
    const QString low =
        d->After({Q(core::FormatFixed(K / std::sqrt(2.0), 5, 3)), QStringLiteral(")"), QStringLiteral("at")});
    // The 3 dB edges solve |wp² − w²| = w·wp/Qp, the same quadratic as the lowpass 45-degree
    // point, so the same formula gives the lower edge.
    const double r = std::sqrt(4 * st.Qp * st.Qp + 1);
    const double wl = st.wp * (r - 1) / (2 * st.Qp);
    QVERIFY2(std::abs(RadPerSec(low) - wl) < 0.001 * 2 * kPi * 1000, qPrintable(low));
    // Cross-checks the formula against StageGain: at wl the gain is K/√2 within 1e-9·K.
    QVERIFY(std::abs(StageGain(st, K, wl) - K / std::sqrt(2.0)) < 1e-9 * K);
    const bool inverting = s.circuits[static_cast<std::size_t>(k)].Inverting;
    QCOMPARE(d->After({QStringLiteral("Adjust"), QStringLiteral("for"), QStringLiteral("a")}),
             inverting ? QStringLiteral("180") : QStringLiteral("0"));
    for (const char* label : {"0.01*fp", "100*fp"}) QVERIFY2(d->Find(QString::fromLatin1(label)), label);
  }
  // The bandpass is expected to give at least two bandpass stages.
  QVERIFY(bandpass >= 2);
}

void TuningPageTest::untunableStagesSayNotRecommended() {
  QVERIFY(BuildDesign(Main(), kEllipticLowpass,
                      [](int type) { return type == core::ptFLP ? "FLP01" : "SLPN01"; }));
  core::DesignState& s = Main().State();
  tavrin::ui::TuningPage page(Main());
  int stage = 0;
  for (int k = 1; k <= s.stageCount; ++k)
    if ((s.stages[static_cast<std::size_t>(k)].type & 0x7F) == core::ptSLPN) stage = k;
  QVERIFY(stage > 0);
  auto check = [&](int k) {
    const auto d = DrawPage(page, k);
    QVERIFY(d->Find(QStringLiteral("Not recommended")));
    for (const QString& w : d->Words())
      QVERIFY2(!w.startsWith(QLatin1String("By")) && !w.startsWith(QLatin1String("Adjust")) &&
                   !w.startsWith(QLatin1String("Ease")),
               qPrintable(w));
    QVERIFY(d->Find(QStringLiteral("fz:")));
  };
  check(stage);
  // A notch with wz = wp has no recipe at all.
  core::Stage& st = s.stages[static_cast<std::size_t>(stage)];
  // The stage is turned into a notch of another type with its zero on its pole, using circuit 3 of
  // that type, and is checked again.
  st.type = core::ptSN;
  st.wz = st.wp;
  s.circuits[static_cast<std::size_t>(stage)].CircuitId =
      static_cast<std::int16_t>(circuits::CircuitIdOf(core::ptSN, 3));
  check(stage);
}

void TuningPageTest::stageTabsAndUnits() {
  QVERIFY(BuildDesign(Main(), kChebyshevLowpass,
                      [](int type) { return type == core::ptFLP ? "FLP01" : "SLP02"; }));
  tavrin::ui::TuningPage page(Main());
  page.resize(800, 560);
  page.show();
  auto* tabs = uitest::Find<QTabBar>(page, QStringLiteral("TuneStageTabs"));
  QVERIFY(tabs);
  const int count = Main().State().stageCount;
  QCOMPARE(tabs->count(), count);
  // Tab labels carry a blank on each side. Tab index i is stage i + 1, so selecting index 2 makes
  // stage 3 current.
  for (int i = 0; i < count; ++i) QCOMPARE(tabs->tabText(i), QStringLiteral(" Stage %1 ").arg(i + 1));
  tabs->setCurrentIndex(2);
  QCOMPARE(page.CurrentStage(), 3);
  page.ShowStage(2);
  // ShowStage takes a stage number: stage 2 is tab index 1.
  QCOMPARE(tabs->currentIndex(), 1);
  page.ShowStage(count + 1);  // not a stage: nothing changes
  QCOMPARE(page.CurrentStage(), 2);
  // The canvas is as tall as the instructions need, so a short window scrolls.
  auto* canvas = uitest::Find<QWidget>(page, QStringLiteral("TuneCanvas"));
  QVERIFY(canvas->minimumHeight() > 300);
  // The frequency names follow the display unit once the page is refreshed.
  Main().SetFrequencyUnit(core::FrequencyUnit::RadPerSec);
  page.Refresh();
  const auto d = DrawPage(page, 2);
  QVERIFY(d->Find(QStringLiteral("wp:")));
  QVERIFY(d->Find(QStringLiteral("10*wp")));
  QVERIFY(!d->Find(QStringLiteral("fp")));
  // After the unit change and a Refresh, the labels switch from f to w and the frequencies are
  // given in rad/s.
  QVERIFY(d->After({QStringLiteral("wp:")}).endsWith(QStringLiteral("rad/s")));
  // Fewer stages after a recomputation: the tabs follow and the page keeps to a stage that exists.
  page.ShowStage(count);
  // The stage count here is at least 3, since stage 3 was shown above. After the count drops to 2,
  // Refresh leaves the page on stage 2, the last one that still exists.
  Main().State().stageCount = 2;
  page.Refresh();
  QCOMPARE(tabs->count(), 2);
  QCOMPARE(page.CurrentStage(), 2);
}

// The moc output is included because the test class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TuningPageTest)
#include "tuning_page_test.moc"
