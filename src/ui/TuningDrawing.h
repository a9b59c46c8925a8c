// The three parts of a stage's tuning page, drawn on any painter (the page on screen, a
// printed page): the tuning sequence with the stage parameters, a sketch of the stage's
// gain, and the trimming instructions by magnitude and by phase.
#pragma once

#include <QRectF>
#include <QStringList>

#include "circuits/TuningText.h"
#include "core/DesignState.h"

class QPainter;

namespace tavrin::ui {

struct TuningDrawOptions {
  bool printing = false;
  bool blackAndWhite = false;
};

// "Tuning sequence" with its steps in a frame, and the "Stage Parameters" frame below it.
// Returns the bottom of what was drawn.
double DrawTuningSequence(QPainter& painter, const core::DesignState& state, int stage, const QRectF& rect,
                          const TuningDrawOptions& options = {});

// The sketch of the stage's ideal gain over log frequency, with the marked frequencies.
void DrawTuningGraph(QPainter& painter, const circuits::TuningStageData& stage, const QRectF& rect,
                     const TuningDrawOptions& options = {});

// The instructions; nothing for a circuit that is not recommended for tuning.  Returns the
// bottom of what was drawn (rect.top() when nothing was), and adds any control word the
// markup did not know to `unknown`.
double DrawTuningText(QPainter& painter, const core::DesignState& state, int stage, const QRectF& rect,
                      const TuningDrawOptions& options = {}, QStringList* unknown = nullptr);

// The whole page of a stage in `rect` (its height is only a lower bound: the instructions
// take what they need).
struct TuningPageDrawing {
  double height = 0;         // from rect.top() to the end of the instructions
  QStringList unknownWords;  // control words the markup did not know
};
TuningPageDrawing DrawTuningPage(QPainter& painter, const core::DesignState& state, int stage,
                                 const QRectF& rect, const TuningDrawOptions& options = {});

}  // namespace tavrin::ui
