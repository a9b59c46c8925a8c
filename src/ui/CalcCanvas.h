// The drawing area of the calculation window: one stage's schematic with its values, the
// stage-parameter box and the value-display switch below it, and the information marker of
// circuits whose input divider attenuates at DC.  Everything on it can be clicked: parts
// (when the step picks capacitors or resistors, and the cursor then takes the part's
// shape), the parameter box, the value switch and the marker.
#pragma once

#include <QCursor>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "circuits/Schematic.h"
#include "circuits/SchematicLabels.h"

namespace tavrin::ui {

class CalcCanvas : public QWidget {
  Q_OBJECT

 public:
  enum class PickMode { None, Capacitor, Resistor };

  struct Content {
    circuits::SchematicDrawing drawing;
    circuits::SchematicValues values;
    int failedStage = 0;          // > 0: the failure text instead of the schematic
    bool hasSchematic = false;    // a script exists for the circuit
    QStringList parameterLines;   // the stage-parameter box, first line its title
    QStringList valueLines;       // the value-display switch, first line its title
    bool infoMarker = false;      // the DC-attenuation marker
  };

  explicit CalcCanvas(QWidget* parent = nullptr);

  void SetContent(const Content& content);
  const Content& CurrentContent() const { return content_; }
  void SetPickMode(PickMode mode);
  PickMode CurrentPickMode() const { return mode_; }

  // Where things are, in widget pixels (empty when not shown): for the clicks and the tests.
  QRect PartRect(circuits::PartKind kind, int number) const;
  QRect ParameterBoxRect() const;
  QRect ValueSwitchRect() const;
  QRect InfoMarkerRect() const;
  QRectF SchematicArea() const;
  // The part under a point, when the pick mode lets it be clicked.
  std::optional<circuits::Part> PickablePartAt(const QPoint& at) const;

  // The whole canvas drawn on any device (copy, print).
  void Render(QPainter& painter, const QRectF& area) const;

  QSize sizeHint() const override { return {500, 340}; }
  QSize minimumSizeHint() const override { return {360, 300}; }

 signals:
  void partClicked(circuits::PartKind kind, int number);
  void parameterBoxClicked();
  void valueSwitchClicked();
  void infoMarkerClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The layout for a given area: the schematic above, the two boxes in a band below.
  struct Layout {
    QRectF schematic, parameters, values, marker;
  };
  Layout LayoutFor(const QRectF& area) const;
  QRectF PartArea(const circuits::Part& part, const QRectF& schematic) const;
  void DrawBox(QPainter& painter, const QRectF& box, const QStringList& lines, bool hot) const;
  void UpdateCursor(const QPoint& at);

  Content content_;
  PickMode mode_ = PickMode::None;
  QCursor capacitorCursor_;
  QCursor resistorCursor_;
  int hot_ = 0;  // 1 parameter box, 2 value switch, 3 marker under the mouse
};

}  // namespace tavrin::ui
