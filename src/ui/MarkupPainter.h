// The small backslash markup of the tuning instructions and the analysis report pages:
// words separated by single blanks, four-character control words for colour, style, font,
// size, placeholders and pen moves, drawn word by word with line breaking.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QStringList>
#include <array>
#include <string>
#include <string_view>

class QPainter;

namespace tavrin::ui {

// The texts of \d00 .. \d12; slot n is \dn.
using MarkupPlaceholders = std::array<std::string, 13>;

struct MarkupOptions {
  bool printing = false;       // every \f size becomes 9 points, as does the default
  bool blackAndWhite = false;  // colours give black text on white
  double defaultFontPt = 0;    // 0: 8 points on screen, 9 when printing
};

// Draws one markup text from `pen` (the top left of the next word) and leaves `pen` after
// the last word.  Lines break at `right`; a new line starts at `left + indent`, one text
// height lower.  Each call starts in the default font (Arial) in black, plain, with no
// background.  Returns the control words it did not know, in order, so that a text with a
// typing error shows up in a test rather than as a silently missing word.
QStringList DrawMarkup(QPainter& painter, std::string_view text, const MarkupPlaceholders& placeholders,
                       double left, double indent, double right, QPointF& pen,
                       const MarkupOptions& options = {});

// The font the markup starts in, and the height of one of its lines on the painter's device.
QFont MarkupDefaultFont(const MarkupOptions& options = {});
double MarkupLineHeight(const QPainter& painter, const MarkupOptions& options = {});

// The character a code stands for in the markup's fonts: Windows-1252 for the text fonts
// (with 186 as the degree sign the texts mean by it), the Greek letters and signs of the
// Symbol font, the pictures of the Wingdings font where Unicode has them.
QChar MarkupCharacter(int code, int fontCode);

}  // namespace tavrin::ui
