/*
 * Paints the tuning page of one stage with a QPainter, for the screen or a printer. DrawTuningPage
 * lays it out: the tuning sequence and stage parameters in two frames on the left, the gain sketch
 * to the right and at least as tall, then the tuning instructions as markup text across the width
 * below both. Every length is given in 96-dpi screen pixels and scaled by Px, so the layout keeps
 * its size on any device. The options turn every colour black for black-and-white output and pass
 * printing through to the markup; markup words that cannot be placed are collected in the result.
 */
#include "ui/TuningDrawing.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "circuits/TuningTable.h"
#include "core/NumberFormat.h"
#include "ui/MarkupPainter.h"

namespace tavrin::ui {

namespace {

using circuits::TuningStageData;

const QColor kCurveBlue(0, 0, 200);
const QColor kMarkGrey(150, 150, 150);

// Device pixels per pixel of a 96-dpi screen: the page is laid out in screen pixels and
// comes out the same size on a printer.
double Px(const QPainter& p) {
  const QPaintDevice* d = p.device();
  // Example: on a 600-dpi printer this gives 6.25, so a 10-pixel margin becomes 62.5 device
  // pixels; with no device the factor is 1.
  return d != nullptr ? d->logicalDpiX() / 96.0 : 1.0;
}

QColor Ink(const TuningDrawOptions& o, const QColor& c) {
  return o.blackAndWhite ? QColor(Qt::black) : c;
}

QFont PageFont(double pt, bool bold = false) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(pt);
  f.setBold(bold);
  return f;
}

// Text with its top left at `at`.
double DrawText(QPainter& p, QPointF at, const QString& text, const QFont& font, const QColor& colour) {
  // The metrics are taken for the painter's device so that widths match printer resolution;
  // drawText places the baseline, hence the ascent is added. The returned width lets callers place
  // what follows.
  const QFontMetricsF fm(font, p.device());
  p.setFont(font);
  p.setPen(colour);
  p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
  return fm.horizontalAdvance(text);
}

double Width(const QPainter& p, const QString& text, const QFont& font) {
  return QFontMetricsF(font, p.device()).horizontalAdvance(text);
}

void ArrowHead(QPainter& p, QPointF tip, QPointF from, double size) {
  // The two back corners lie `size` away from the tip at 0.45 radians either side of the shaft;
  // the brush is filled with the pen colour only for the head and cleared after, so later shapes
  // stay hollow.
  const double angle = std::atan2(tip.y() - from.y(), tip.x() - from.x());
  const double spread = 0.45;
  QPolygonF head;
  head << tip << QPointF(tip.x() - size * std::cos(angle - spread), tip.y() - size * std::sin(angle - spread))
       << QPointF(tip.x() - size * std::cos(angle + spread), tip.y() - size * std::sin(angle + spread));
  p.setBrush(p.pen().color());
  p.drawPolygon(head);
  p.setBrush(Qt::NoBrush);
}

void Arrow(QPainter& p, QPointF from, QPointF to, double size, bool bothEnds = false) {
  p.drawLine(from, to);
  ArrowHead(p, to, from, size);
  if (bothEnds) ArrowHead(p, from, to, size);
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The parameter a step trims, as the page names it.
QString ParameterName(const std::string& code, core::FrequencyUnit unit) {
  // Codes other than these four are shown as they are.
  if (code == "QP") return QStringLiteral("Qp");
  if (code == "QZ") return QStringLiteral("Qz");
  if (code == "WP") return Q(circuits::TuningFrequencyName('p', unit));
  if (code == "WZ") return Q(circuits::TuningFrequencyName('z', unit));
  return Q(code);
}

bool IsFirstOrder(int type) {
  return type == core::ptFLP || type == core::ptFHP;
}
bool IsNotch(int type) {
  return type == core::ptSLPN || type == core::ptSHPN || type == core::ptSN;
}

bool NotRecommended(const TuningStageData& d, const circuits::TuningRecipe& r) {
  // A notch of type ptSN counts as not recommended whatever its rating.
  return r.rating == "NR" || d.type == core::ptSN;
}

// The steps of a tuning row: one line each, name -> parameter, with the interaction arrows.
double DrawSteps(QPainter& p, const TuningStageData& d, const circuits::TuningRecipe& r, double left,
                 double right, double y, const TuningDrawOptions& o) {
  const double u = Px(p);
  const QFont normal = PageFont(9);
  const QFont bold = PageFont(9, true);
  const QFontMetricsF fm(normal, p.device());
  const double lineH = fm.height();
  const QColor ink = Ink(o, Qt::black);

  // Checked before the empty rating, so a ptSN stage reads "Not recommended" even with no circuit
  // chosen; either message takes one line.
  if (NotRecommended(d, r)) {
    const QString nr = QStringLiteral("Not recommended");
    DrawText(p, QPointF((left + right - Width(p, nr, bold)) / 2, y), nr, bold, Ink(o, QColor(200, 0, 0)));
    return y + lineH;
  }
  if (r.rating.empty()) {
    const QString none = QStringLiteral("No circuit chosen");
    DrawText(p, QPointF((left + right - Width(p, none, normal)) / 2, y), none, normal, ink);
    return y + lineH;
  }

  struct Row {
    QString name;
    QString parameter;
    std::string link;
  };
  std::vector<Row> rows;
  // A first-order stage has a single row: the recipe's sequence trimming the cutoff frequency.
  if (IsFirstOrder(d.type)) {
    rows.push_back({Q(r.sequence), Q(circuits::TuningFrequencyName('c', d.unit)), ""});
  } else {
    for (const circuits::TuningStep& s : r.steps)
      rows.push_back({Q(s.component), ParameterName(s.parameter, d.unit), s.link});
  }
  // A link of "01" joins a step to the next one with a two-way arrow. A "02" on the first row
  // draws a return arrow from the third row, unless the third row is itself linked onward by "01".
  const bool linked02 =
      std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.link == "02"; });
  const bool returnArrow = rows.size() >= 3 && rows[0].link == "02" && rows[2].link != "01";

  double nameW = 0;
  double paramW = 0;
  for (const Row& row : rows) {
    nameW = std::max(nameW, Width(p, row.name, bold));
    paramW = std::max(paramW, Width(p, row.parameter, normal));
  }
  // The block of rows is centred; a row with a return link moves right by an "X".
  const double arrowLen = 28 * u;
  const double gap = 6 * u;
  const double rowW = nameW + gap + arrowLen + gap + paramW;
  const double indent = linked02 ? Width(p, QStringLiteral("X"), normal) : 0;
  // Example at u = 1: left 0, right 200 and rowW 120 centre at 40; with a "02" link and an "X" 7
  // wide the rows start at max(10, 40) + 7 = 47.
  const double x = std::max(left + (linked02 ? 10 * u : 0), (left + right - rowW) / 2) + indent;
  const double rowH = 1.8 * lineH;
  const double head = 5 * u;
  p.setPen(QPen(ink, 1.2 * u));

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double top = y + static_cast<double>(i) * rowH;
    const double mid = top + lineH / 2;
    DrawText(p, QPointF(x, top), rows[i].name, bold, ink);
    // DrawText leaves a thin pen in the text colour, so the 1.2-pixel line pen is set again before
    // each arrow.
    p.setPen(QPen(ink, 1.2 * u));
    Arrow(p, QPointF(x + nameW + gap, mid), QPointF(x + nameW + gap + arrowLen, mid), head);
    DrawText(p, QPointF(x + nameW + 2 * gap + arrowLen, top), rows[i].parameter, normal, Ink(o, kCurveBlue));
    p.setPen(QPen(ink, 1.2 * u));
    if (rows[i].link == "01" && i + 1 < rows.size()) {
      // The two steps interact: repeated in turn until both are right.
      const double lx = x + rowW + 10 * u;
      // The double arrow stands to the right of the block, from this row's middle to the next
      // row's.
      Arrow(p, QPointF(lx, mid + 1 * u), QPointF(lx, mid + rowH - 1 * u), head, true);
    }
  }
  if (returnArrow) {
    // Steps 1 to 3 interact: from the third step back up to the first.
    const double mid0 = y + lineH / 2;
    const double mid2 = y + 2 * rowH + lineH / 2;
    // The return path leaves the third row on the left, runs up a column just left of the indent,
    // and ends in an arrow pointing into the first row.
    const double back = x - indent - 6 * u;
    const double end = x - 3 * u;
    p.drawLine(QPointF(end, mid2), QPointF(back, mid2));
    p.drawLine(QPointF(back, mid2), QPointF(back, mid0));
    Arrow(p, QPointF(back, mid0), QPointF(end, mid0), head);
  }
  // The bottom of the last row's text, not a full row height below it.
  return y + static_cast<double>(rows.size() - 1) * rowH + lineH;
}

}  // namespace

double DrawTuningSequence(QPainter& p, const core::DesignState& state, int stage, const QRectF& rect,
                          const TuningDrawOptions& o) {
  const TuningStageData d = circuits::TuningStageOf(state, stage);
  const circuits::TuningRecipe r = circuits::TuningRecipeOf(d.catalogueIndex);
  const double u = Px(p);
  const QFont normal = PageFont(9);
  const QFont bold = PageFont(9, true);
  const double lineH = QFontMetricsF(normal, p.device()).height();
  const double pad = 8 * u;
  const QColor ink = Ink(o, Qt::black);
  const QPen frame(Ink(o, QColor(110, 110, 110)), 1 * u);

  // Pen, brush and font changes stay inside this function.
  p.save();
  double y = rect.top() + pad;
  DrawText(p, QPointF(rect.left() + pad, y), QStringLiteral("Tuning sequence"), bold, ink);
  y += lineH + 8 * u;
  y = DrawSteps(p, d, r, rect.left() + pad, rect.right() - pad, y, o);
  // The ease line appears only for a recommended circuit that has been chosen.
  if (!r.rating.empty() && !NotRecommended(d, r)) {
    y += 8 * u;
    const QString ease = QStringLiteral("Ease of tuning: ") + Q(circuits::TuningRatingName(r.rating));
    DrawText(p, QPointF(rect.left() + pad, y), ease, normal, Ink(o, QColor(70, 70, 70)));
    y += lineH;
  }
  y += pad;
  p.setPen(frame);
  p.setBrush(Qt::NoBrush);
  // The frame is drawn last because its height is known only once the contents are placed.
  p.drawRect(QRectF(rect.left(), rect.top(), rect.width(), y - rect.top()));

  // The stage's own figures, as designed.
  const double top = y + 8 * u;
  y = top + pad;
  DrawText(p, QPointF(rect.left() + pad, y), QStringLiteral("Stage Parameters"), bold, ink);
  y += lineH + 4 * u;
  std::vector<std::pair<QString, QString>> figures;
  const core::FrequencyUnit unit = d.unit;
  if (IsFirstOrder(d.type)) {
    figures.emplace_back(Q(circuits::TuningFrequencyName('c', unit)) + QLatin1Char(':'),
                         Q(core::FormatFrequency(d.wp, unit)));
  } else if (d.type >= 0) {
    figures.emplace_back(QStringLiteral("Qp:"), Q(core::FormatFixed(d.Qp, 5, 3)));
    figures.emplace_back(Q(circuits::TuningFrequencyName('p', unit)) + QLatin1Char(':'),
                         Q(core::FormatFrequency(d.wp, unit)));
    // Rows with four step places and the untunable rows are exactly the notch circuits.
    if (IsNotch(d.type))
      figures.emplace_back(Q(circuits::TuningFrequencyName('z', unit)) + QLatin1Char(':'),
                           Q(core::FormatFrequency(d.wz, unit)));
  }
  double labelW = 0;
  for (const auto& f : figures) labelW = std::max(labelW, Width(p, f.first, normal));
  for (const auto& f : figures) {
    DrawText(p, QPointF(rect.left() + pad, y), f.first, normal, ink);
    // FormatFixed and FormatFrequency may pad the figure, so it is trimmed to sit next to its
    // label.
    DrawText(p, QPointF(rect.left() + pad + labelW + 8 * u, y), f.second.trimmed(), normal, ink);
    y += lineH + 2 * u;
  }
  y += pad;
  p.setPen(frame);
  p.drawRect(QRectF(rect.left(), top, rect.width(), y - top));
  p.restore();
  // The bottom of the parameters frame, which DrawTuningPage uses to size the graph and place the
  // text.
  return y;
}

void DrawTuningGraph(QPainter& p, const TuningStageData& d, const QRectF& rect, const TuningDrawOptions& o) {
  // Written as !(wp > 0) so that a NaN frequency is also rejected.
  if (d.type < 0 || !(d.wp > 0)) return;
  const double u = Px(p);
  const QFont font = PageFont(8);
  const QFont titleFont = PageFont(8, true);
  const QFontMetricsF fm(font, p.device());
  const double lineH = fm.height();
  const QColor ink = Ink(o, Qt::black);
  const circuits::TuningGraphPlan plan = circuits::TuningGraphPlanOf(d);

  // The curve, sampled evenly in log frequency with every marked frequency among the samples
  // so that a narrow peak or the notch is drawn where it is.
  std::vector<double> ws;
  // 501 points from wLow to wHigh, evenly spaced in log frequency, plus the marked frequencies;
  // sorting keeps the path in frequency order.
  const int n = 500;
  const double span = std::log10(plan.wHigh / plan.wLow);
  for (int i = 0; i <= n; ++i) ws.push_back(plan.wLow * std::pow(10.0, span * i / n));
  for (const circuits::TuningGraphMark& m : plan.marks) ws.push_back(m.w);
  std::sort(ws.begin(), ws.end());
  // The highest gain, refined between the samples so that the figure on the axis is the
  // peak the instructions give.
  std::size_t best = 0;
  for (std::size_t i = 0; i < ws.size(); ++i)
    if (circuits::TuningSketchGain(d, ws[i]) > circuits::TuningSketchGain(d, ws[best])) best = i;
  // A golden-section search over the two neighbours of the best sample: each step keeps the side
  // holding the larger gain and shrinks the bracket to 0.618 of its width. At the first or last
  // sample the bracket reaches only one neighbour.
  double lo = ws[best > 0 ? best - 1 : 0];
  double hi = ws[std::min(best + 1, ws.size() - 1)];
  for (int i = 0; i < 100; ++i) {
    const double a = lo + (hi - lo) * 0.382;
    const double b = lo + (hi - lo) * 0.618;
    if (circuits::TuningSketchGain(d, a) > circuits::TuningSketchGain(d, b))
      hi = b;
    else
      lo = a;
  }
  const double top =
      std::max(circuits::TuningSketchGain(d, ws[best]), circuits::TuningSketchGain(d, (lo + hi) / 2));
  // Y divides by the peak, so no graph is drawn for a zero, negative, NaN or infinite peak.
  if (!(top > 0) || !std::isfinite(top)) return;

  p.save();
  p.setPen(QPen(Ink(o, QColor(110, 110, 110)), 1 * u));
  p.drawRect(rect);

  const QString peakText = Q(core::FormatFixed(top, 5, 3)).trimmed();
  const double yLabelW = std::max(Width(p, peakText, font), Width(p, QStringLiteral("0"), font));
  // Room on the left for the axis title and the figures, below for two rows of labels and
  // the axis title.
  const double leftMargin = lineH + yLabelW + 14 * u;
  const double topMargin = lineH + 4 * u;
  const double bottomMargin = 3 * lineH + 14 * u;
  const QRectF plot(rect.left() + leftMargin, rect.top() + topMargin, rect.width() - leftMargin - 14 * u,
                    rect.height() - topMargin - bottomMargin);
  // Only the frame is left when the plot would be under 20 device units either way.
  if (plot.width() < 20 || plot.height() < 20) {
    p.restore();
    return;
  }
  // The 12% headroom keeps the peak below the top edge and its arrow.
  const double yMax = top * 1.12;
  // wLow lands on the left edge and wHigh on the right; a mark outside that range falls outside
  // the plot.
  auto X = [&](double w) { return plot.left() + plot.width() * std::log10(w / plan.wLow) / span; };
  auto Y = [&](double g) { return plot.bottom() - plot.height() * g / yMax; };

  // Marked frequencies: a dashed line up the plot, the label below the axis (a second row
  // when two labels would touch, as fp and fz of a close notch do).
  p.setFont(font);
  double lastRight[2] = {-1e9, -1e9};
  for (const circuits::TuningGraphMark& m : plan.marks) {
    const double x = X(m.w);
    p.setPen(QPen(Ink(o, kMarkGrey), 1 * u, Qt::DashLine));
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    const QString label = Q(m.label);
    const double lw = Width(p, label, font);
    const double lx = std::clamp(x - lw / 2, rect.left() + 2 * u, rect.right() - lw - 2 * u);
    // lastRight keeps the right end of the last label in each row. Only the first row is checked,
    // so a label within 4 pixels of the last first-row label drops to the second. Example at u =
    // 1: a label spanning 90 to 110 is followed by one starting at 98, which goes down a row.
    const int row = lx < lastRight[0] + 4 * u ? 1 : 0;
    lastRight[row] = lx + lw;
    const double ly = plot.bottom() + 4 * u + row * lineH;
    DrawText(p, QPointF(lx, ly), label, font, ink);
  }

  // Axes and their titles.
  p.setPen(QPen(ink, 1.2 * u));
  Arrow(p, QPointF(plot.left(), plot.bottom()), QPointF(plot.left(), plot.top() - 6 * u), 5 * u);
  Arrow(p, QPointF(plot.left(), plot.bottom()), QPointF(plot.right() + 8 * u, plot.bottom()), 5 * u);
  DrawText(p, QPointF(plot.left() - Width(p, QStringLiteral("0"), font) - 4 * u, plot.bottom() - lineH / 2),
           QStringLiteral("0"), font, ink);
  // A tick and the peak figure mark the refined peak on the gain axis.
  p.drawLine(QPointF(plot.left() - 3 * u, Y(top)), QPointF(plot.left(), Y(top)));
  DrawText(p, QPointF(plot.left() - Width(p, peakText, font) - 5 * u, Y(top) - lineH / 2), peakText, font,
           ink);
  const QString xTitle = QStringLiteral("Log Frequency");
  DrawText(p, QPointF(plot.center().x() - Width(p, xTitle, titleFont) / 2, rect.bottom() - lineH - 3 * u),
           xTitle, titleFont, ink);
  const QString yTitle = QStringLiteral("Gain (V/V)");
  p.save();
  // The origin is moved to the left edge, half the title's width below the plot's centre, and the
  // turn of -90 degrees makes the title run upward, centred on the plot.
  p.translate(rect.left() + 3 * u, plot.center().y() + Width(p, yTitle, titleFont) / 2);
  p.rotate(-90);
  DrawText(p, QPointF(0, 0), yTitle, titleFont, ink);
  p.restore();

  // The sketch itself, and a dot where each marked frequency meets it.
  QPainterPath curve;
  for (std::size_t i = 0; i < ws.size(); ++i) {
    const QPointF pt(X(ws[i]), Y(circuits::TuningSketchGain(d, ws[i])));
    if (i == 0)
      curve.moveTo(pt);
    else
      curve.lineTo(pt);
  }
  // Antialiasing is used only for the curve and dots; restore() puts the hint back.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Ink(o, kCurveBlue), 1.8 * u));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  p.setBrush(Ink(o, kCurveBlue));
  p.setPen(Qt::NoPen);
  for (const circuits::TuningGraphMark& m : plan.marks)
    p.drawEllipse(QPointF(X(m.w), Y(circuits::TuningSketchGain(d, m.w))), 2.5 * u, 2.5 * u);
  p.restore();
}

double DrawTuningText(QPainter& p, const core::DesignState& state, int stage, const QRectF& rect,
                      const TuningDrawOptions& o, QStringList* unknown) {
  const TuningStageData d = circuits::TuningStageOf(state, stage);
  const circuits::TuningRecipe r = circuits::TuningRecipeOf(d.catalogueIndex);
  // Without a chosen recommended circuit or a known section, no text is drawn and the height is
  // zero.
  if (r.rating.empty() || NotRecommended(d, r) || circuits::SectionStart(d.type) < 0) return rect.top();

  const double u = Px(p);
  MarkupOptions mo;
  mo.printing = o.printing;
  mo.blackAndWhite = o.blackAndWhite;
  const double lineH = MarkupLineHeight(p, mo);
  const double left = rect.left();
  const double sectionLeft = left + 14 * u;
  const double right = rect.right();
  const MarkupPlaceholders none{};
  QPointF pen(left, rect.top());
  auto draw = [&](const std::string& text, const MarkupPlaceholders& ph, double l) {
    const QStringList missed = DrawMarkup(p, text, ph, l, 0, right, pen, mo);
    // Words the markup could not place are added to `unknown` when the caller asked for them.
    if (unknown != nullptr) *unknown << missed;
  };
  auto nextLine = [&](double x, double lines) { pen = QPointF(x, pen.y() + lines * lineH); };

  // The size word puts every line in the screen's size; printing turns it into 9 points.
  const std::string size = "\\f08 ";
  const circuits::TuningSectionPlan plan = circuits::TuningSections(d.type, circuits::StageHasPeak(d.Qp));
  struct Part {
    const char* heading;
    const std::vector<std::string>* sections;
    circuits::TuningPart part;
  };
  const Part parts[] = {{"\\bo1 By magnitude:", &plan.magnitude, circuits::TuningPart::Magnitude},
                        {"\\bo1 By phase (preferred method):", &plan.phase, circuits::TuningPart::Phase}};

  draw("\\bld Adjusting the stage parameters:", none, left);
  for (const Part& part : parts) {
    // A gap of 1.7 lines comes before the magnitude heading and 2.2 lines before the phase
    // heading.
    nextLine(left, part.part == circuits::TuningPart::Magnitude ? 1.7 : 2.2);
    draw(part.heading, none, left);
    const circuits::TuningPlaceholderTexts ph = circuits::TuningPlaceholders(d, part.part);
    for (const std::string& section : *part.sections) {
      nextLine(sectionLeft, 1.5);
      for (const std::string& line : circuits::TuningSectionLines(d.type, section))
        draw(size + line, ph, sectionLeft);
    }
  }
  // One line below the last pen position, as the bottom of the text.
  return pen.y() + lineH;
}

TuningPageDrawing DrawTuningPage(QPainter& p, const core::DesignState& state, int stage, const QRectF& rect,
                                 const TuningDrawOptions& o) {
  TuningPageDrawing result;
  const double u = Px(p);
  const double m = 10 * u;
  // The left column is 220 pixels, or 42% of the page when that is narrower; example: a page 400
  // pixels wide at u = 1 gives 168.
  const double leftW = std::min(220 * u, rect.width() * 0.42);
  const QRectF sequence(rect.left() + m, rect.top() + m, leftW, rect.height());
  const double sequenceBottom = DrawTuningSequence(p, state, stage, sequence, o);
  const double graphLeft = sequence.right() + 14 * u;
  // The graph is as tall as the left column, but never under 200 pixels.
  const double graphHeight = std::max(sequenceBottom - sequence.top(), 200 * u);
  const QRectF graph(graphLeft, sequence.top(), rect.right() - m - graphLeft, graphHeight);
  DrawTuningGraph(p, circuits::TuningStageOf(state, stage), graph, o);
  const double textTop = std::max(sequenceBottom, graph.bottom()) + 16 * u;
  const double textBottom = DrawTuningText(
      p, state, stage, QRectF(rect.left() + m, textTop, rect.width() - 2 * m, 0), o, &result.unknownWords);
  // The height is measured from the page's top and includes the bottom margin.
  result.height = std::max(textBottom, textTop) + m - rect.top();
  return result;
}

}  // namespace tavrin::ui
