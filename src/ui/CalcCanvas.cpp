/*
 * Draws one stage's schematic with two text boxes below it and a round info marker, and turns
 * hovering and clicking on them into cursors, highlights and signals. LayoutFor derives every
 * rectangle from the area alone, and painting and hit testing both call it, so what is drawn and
 * what is clicked always match. SetContent replaces what is shown. SetPickMode chooses which kind
 * of part, if any, can be clicked. UpdateCursor tracks which box the mouse is over in hot_ (1
 * parameters, 2 values, 3 marker), and Render highlights that box.
 */
#include "ui/CalcCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "ui/SchematicPainter.h"

namespace tavrin::ui {

namespace {

const QColor kBoxFrame(0x88, 0x8a, 0x85);
const QColor kBoxHot(0xea, 0xf2, 0xfb);
const QColor kTitle(0x55, 0x57, 0x53);
const QColor kMarker(0, 0, 200);

// The cursors take the shape of the part they pick, so the user sees at once which
// parts the step lets them click.
QCursor PartCursor(circuits::PartKind kind) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  // A white halo keeps the cursor visible over the black schematic.
  for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 4.5}, std::pair{QColor(Qt::black), 1.8}}) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    if (kind == circuits::PartKind::Capacitor) {
      p.drawLine(QPointF(16, 2), QPointF(16, 12));
      p.drawLine(QPointF(16, 20), QPointF(16, 30));
      p.drawLine(QPointF(6, 12), QPointF(26, 12));
      p.drawLine(QPointF(6, 20), QPointF(26, 20));
    } else {
      QPainterPath zig(QPointF(16, 1));
      zig.lineTo(16, 6);
      // The six zigzag points alternate right and left, 3.3 pixels apart from y = 8 down to y =
      // 24.5.
      for (int k = 0; k < 6; ++k) zig.lineTo(k % 2 == 0 ? 22 : 10, 8 + 3.3 * k);
      zig.lineTo(16, 27);
      zig.lineTo(16, 31);
      p.drawPath(zig);
    }
  }
  // The hotspot is the pixmap's centre, so the click lands on the middle of the drawn symbol.
  return QCursor(pixmap, 16, 16);
}

}  // namespace

CalcCanvas::CalcCanvas(QWidget* parent)
    : QWidget(parent),
      capacitorCursor_(PartCursor(circuits::PartKind::Capacitor)),
      resistorCursor_(PartCursor(circuits::PartKind::Resistor)) {
  setObjectName(QStringLiteral("CalcCanvas"));
  // Mouse tracking makes move events arrive with no button held, so hover highlights and cursors
  // follow the mouse.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CalcCanvas::SetContent(const Content& content) {
  content_ = content;
  update();
}

void CalcCanvas::SetPickMode(PickMode mode) {
  mode_ = mode;
  // The cursor is updated from its present position at once, rather than waiting for the next
  // mouse move.
  UpdateCursor(mapFromGlobal(QCursor::pos()));
}

CalcCanvas::Layout CalcCanvas::LayoutFor(const QRectF& area) const {
  Layout l;
  const QFontMetricsF fm(font());
  const double line = fm.lineSpacing();
  // The band below the schematic holds three text lines plus margin. With a line spacing of 16 the
  // band is 60, and the schematic loses 66 pixels of height.
  const double band = 3 * line + 12;
  l.schematic = QRectF(area.left(), area.top(), area.width(), std::max(0.0, area.height() - band - 6));
  const double top = area.bottom() - band;
  const double gap = 8;
  // A 500-pixel-wide canvas would give 130, so it is clamped up to 132. An 800-pixel one would
  // give 208, so it is clamped down to 170.
  const double valuesWidth = std::clamp(area.width() * 0.26, 132.0, 170.0);
  l.parameters = QRectF(area.left() + 4, top, area.width() - valuesWidth - gap - 8, band - 4);
  l.values = QRectF(l.parameters.right() + gap, top, valuesWidth, band - 4);
  const double unit = SchematicPainter::UnitFor(l.schematic);
  const double size = std::clamp(1.3 * unit, 14.0, 22.0);
  // Top right of the drawn grid, where no catalogue drawing puts a part.
  const double gridRight =
      l.schematic.left() + (l.schematic.width() + unit * circuits::kGridWidth) / 2;
  const double gridTop = l.schematic.top() + (l.schematic.height() - unit * circuits::kGridHeight) / 2;
  l.marker = QRectF(gridRight - size - 4, gridTop + 4, size, size);
  return l;
}

QRectF CalcCanvas::SchematicArea() const {
  return LayoutFor(QRectF(rect())).schematic;
}

QRectF CalcCanvas::PartArea(const circuits::Part& part, const QRectF& schematic) const {
  const double unit = SchematicPainter::UnitFor(schematic);
  // The catalogue grid is centred in the schematic area, the same placement LayoutFor uses for the
  // marker.
  const QPointF origin = schematic.topLeft() + QPointF((schematic.width() - unit * circuits::kGridWidth) / 2,
                                                       (schematic.height() - unit * circuits::kGridHeight) / 2);
  auto toPixels = [&](const circuits::GridRect& r) {
    return QRectF(origin + QPointF(r.left * unit, r.top * unit), origin + QPointF(r.right * unit, r.bottom * unit))
        .normalized();
  };
  // The symbol with a little room around it, and its label: either may be aimed at.
  return toPixels(circuits::BodyBox(part)).adjusted(-0.35 * unit, -0.35 * unit, 0.35 * unit, 0.35 * unit) |
         toPixels(circuits::LabelBox(part));
}

QRect CalcCanvas::PartRect(circuits::PartKind kind, int number) const {
  // With no schematic drawn, or a failure drawn in its place, no part has an area.
  if (!content_.hasSchematic || content_.failedStage > 0) return {};
  const QRectF schematic = SchematicArea();
  for (const circuits::Part& p : content_.drawing.parts)
    if (p.kind == kind && p.number == number) return PartArea(p, schematic).toAlignedRect();
  return {};
}

QRect CalcCanvas::ParameterBoxRect() const {
  return LayoutFor(QRectF(rect())).parameters.toAlignedRect();
}

QRect CalcCanvas::ValueSwitchRect() const {
  return LayoutFor(QRectF(rect())).values.toAlignedRect();
}

QRect CalcCanvas::InfoMarkerRect() const {
  if (!content_.infoMarker || content_.failedStage > 0) return {};
  return LayoutFor(QRectF(rect())).marker.toAlignedRect();
}

std::optional<circuits::Part> CalcCanvas::PickablePartAt(const QPoint& at) const {
  if (mode_ == PickMode::None || !content_.hasSchematic || content_.failedStage > 0) return std::nullopt;
  const circuits::PartKind wanted =
      mode_ == PickMode::Capacitor ? circuits::PartKind::Capacitor : circuits::PartKind::Resistor;
  const QRectF schematic = SchematicArea();
  // The nearest part wins where two areas overlap (a label beside another part's body).
  std::optional<circuits::Part> best;
  double bestDistance = 0;
  for (const circuits::Part& p : content_.drawing.parts) {
    if (p.kind != wanted) continue;
    const QRectF area = PartArea(p, schematic);
    if (!area.contains(at)) continue;
    const QPointF d = area.center() - QPointF(at);
    const double distance = std::hypot(d.x(), d.y());
    // Strict less-than keeps the earlier part when two centres are equally far away.
    if (!best || distance < bestDistance) {
      best = p;
      bestDistance = distance;
    }
  }
  return best;
}

void CalcCanvas::DrawBox(QPainter& p, const QRectF& box, const QStringList& lines, bool hot) const {
  if (box.isEmpty() || lines.isEmpty()) return;
  p.save();
  p.setPen(QPen(kBoxFrame, 1));
  p.setBrush(hot ? kBoxHot : QColor(Qt::white));
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  const QFontMetricsF fm(p.font());
  double y = box.top() + 5 + fm.ascent();
  const double x = box.left() + 8;
  const double width = box.width() - 16;
  // The first line is the box's title and is drawn in grey. Each line is cut with an ellipsis to
  // fit inside the 8-pixel margins on both sides.
  for (int i = 0; i < lines.size(); ++i) {
    QFont f = p.font();
    f.setBold(false);
    p.setFont(f);
    p.setPen(i == 0 ? kTitle : QColor(Qt::black));
    p.drawText(QPointF(x, y), fm.elidedText(lines[i], Qt::ElideRight, width));
    y += fm.lineSpacing();
  }
  p.restore();
}

void CalcCanvas::Render(QPainter& p, const QRectF& area) const {
  const Layout l = LayoutFor(area);
  p.save();
  p.fillRect(area, Qt::white);
  SchematicPainter schematic(p);
  // A failed design's notice replaces the schematic, and it also suppresses the info marker below.
  if (content_.failedStage > 0) {
    schematic.PaintDesignFailure(l.schematic, content_.failedStage);
  } else if (content_.hasSchematic) {
    schematic.Paint(content_.drawing, l.schematic, &content_.values);
  }
  DrawBox(p, l.parameters, content_.parameterLines, hot_ == 1);
  DrawBox(p, l.values, content_.valueLines, hot_ == 2);
  if (content_.infoMarker && content_.failedStage == 0) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kMarker, 1.5));
    p.setBrush(hot_ == 3 ? kBoxHot : QColor(Qt::white));
    p.drawEllipse(l.marker);
    QFont f = p.font();
    f.setBold(true);
    f.setFamily(QStringLiteral("Liberation Serif"));
    // The letter is sized at three quarters of the marker's height, so it scales with the 14..22
    // pixel marker.
    f.setPixelSize(static_cast<int>(l.marker.height() * 0.75));
    p.setFont(f);
    p.drawText(l.marker, Qt::AlignCenter, QStringLiteral("i"));
  }
  p.restore();
}

void CalcCanvas::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  Render(painter, QRectF(rect()));
}

void CalcCanvas::UpdateCursor(const QPoint& at) {
  int hot = 0;
  // The checks run in a fixed order, so the parameter box wins wherever areas overlap, then the
  // value box, then the marker.
  if (ParameterBoxRect().contains(at)) {
    hot = 1;
  } else if (ValueSwitchRect().contains(at)) {
    hot = 2;
  } else if (InfoMarkerRect().contains(at)) {
    hot = 3;
  }
  // The widget repaints only when the highlighted box changes, not on every move.
  if (hot != hot_) {
    hot_ = hot;
    update();
  }
  // A pickable part takes precedence over the boxes, and its cursor shows the kind of part it is.
  if (const auto part = PickablePartAt(at)) {
    setCursor(part->kind == circuits::PartKind::Capacitor ? capacitorCursor_ : resistorCursor_);
  } else if (hot > 0) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
}

void CalcCanvas::mouseMoveEvent(QMouseEvent* event) {
  UpdateCursor(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

void CalcCanvas::leaveEvent(QEvent* event) {
  // Leaving the widget drops the highlight, since no move event will arrive to clear it.
  if (hot_ != 0) {
    hot_ = 0;
    update();
  }
  QWidget::leaveEvent(event);
}

void CalcCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // The precedence matches UpdateCursor, so a click acts on whatever the cursor showed.
  if (const auto part = PickablePartAt(at)) {
    emit partClicked(part->kind, part->number);
  } else if (ParameterBoxRect().contains(at)) {
    emit parameterBoxClicked();
  } else if (ValueSwitchRect().contains(at)) {
    emit valueSwitchClicked();
  } else if (InfoMarkerRect().contains(at)) {
    emit infoMarkerClicked();
  }
}

}  // namespace tavrin::ui
