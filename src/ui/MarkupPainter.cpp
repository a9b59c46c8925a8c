/*
 * Draws a word-based markup on a QPainter: the text is split at single blanks, four-character
 * backslash words set colour, background, face, font, size, boxes, back-spaces, new lines and
 * raised or lowered runs, or insert placeholders and character codes, and every other word is
 * drawn at a pen that wraps past the right edge. DrawMarkup saves the painter, runs a MarkupWriter
 * and restores it; the pen is the caller's point, held by reference, so the caller goes on from
 * where drawing ended. Codes of the Symbol and Wingdings fonts become Unicode through
 * MarkupCharacter, others through Windows-1252. Control words not understood are returned.
 */
#include "ui/MarkupPainter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstring>

namespace tavrin::ui {

namespace {

// The fonts the markup names, as this system has them: the metric-compatible Liberation
// faces stand in for Arial and Times New Roman.  Symbol and Wingdings are picture fonts;
// their codes become Unicode characters (MarkupCharacter) drawn in a face that has them.
enum FontCode { kArial = 0, kSymbol = 1, kTimes = 2, kWingdings = 3 };

// Symbol falls to the default sans face; its codes are already mapped to Unicode by TextOf before
// drawing.
QString FamilyOf(int fontCode) {
  switch (fontCode) {
    case kTimes:
      return QStringLiteral("Liberation Serif");
    case kWingdings:
      return QStringLiteral("DejaVu Sans");
    default:
      return QStringLiteral("Liberation Sans");
  }
}

// A control word changes one or more of these fields, and the change holds for every later word
// until another control word changes it.
struct Style {
  int fontCode = kArial;
  double pt = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color = Qt::black;
  QColor background;  // invalid: nothing is filled behind the words
};

QFont FontOf(const Style& s) {
  QFont f(FamilyOf(s.fontCode));
  // The style hint lets font matching find a similar face when the named family is missing.
  f.setStyleHint(s.fontCode == kTimes ? QFont::Serif : QFont::SansSerif);
  f.setPointSizeF(s.pt);
  f.setBold(s.bold);
  f.setItalic(s.italic);
  f.setUnderline(s.underline);
  return f;
}

// Printing always uses 9 pt, ignoring defaultFontPt; a defaultFontPt of 0 or less gives 8.
double DefaultPt(const MarkupOptions& o) {
  if (o.printing) return 9;
  return o.defaultFontPt > 0 ? o.defaultFontPt : 8;
}

struct NamedColour {
  const char* word;
  QColor colour;
};
// clang-format off
const NamedColour kTextColours[] = {
    {"\\red", QColor(255, 0, 0)},   {"\\blu", QColor(0, 0, 255)},     {"\\grn", QColor(0, 128, 0)},
    {"\\blk", QColor(0, 0, 0)},     {"\\pnk", QColor(255, 0, 255)},   {"\\lgn", QColor(0, 255, 0)},
    {"\\tea", QColor(0, 128, 128)}, {"\\mar", QColor(128, 0, 0)},     {"\\aqu", QColor(0, 255, 255)},
    {"\\nav", QColor(0, 0, 128)},   {"\\pur", QColor(128, 0, 128)},   {"\\oli", QColor(128, 128, 0)},
    {"\\whi", QColor(255, 255, 255)}, {"\\yel", QColor(255, 255, 0)},
};
const NamedColour kBackgrounds[] = {
    {"\\bre", QColor(255, 0, 0)},   {"\\bye", QColor(255, 255, 0)},   {"\\bwh", QColor(255, 255, 255)},
    {"\\bbl", QColor(0, 0, 255)},   {"\\bgr", QColor(0, 128, 0)},     {"\\bbk", QColor(0, 0, 0)},
    {"\\bfu", QColor(255, 0, 255)}, {"\\bli", QColor(0, 255, 0)},     {"\\bte", QColor(0, 128, 128)},
    {"\\bma", QColor(128, 0, 0)},   {"\\baq", QColor(0, 255, 255)},   {"\\bna", QColor(0, 0, 128)},
    {"\\bpu", QColor(128, 0, 128)}, {"\\bol", QColor(128, 128, 0)},
};
// clang-format on

// Windows-1252 from 0x80 to 0x9F; the five unassigned codes give the replacement mark.
constexpr char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The Symbol font from 0x20 to 0x7E and from 0xA0 to 0xFE.
constexpr char16_t kSymbolLow[95] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C};
constexpr char16_t kSymbolHigh[95] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0xFFFD, 0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD};

// The Wingdings pictures that have a close Unicode character: pens and office things,
// faces, bullets and boxes, circled digits, arrows and check marks.
struct CodePoint {
  int code;
  char16_t unicode;
};
const CodePoint kWingdingsCodes[] = {
    {0x21, 0x270F}, {0x22, 0x2702}, {0x23, 0x2701}, {0x28, 0x260E}, {0x29, 0x2706}, {0x2A, 0x2709},
    {0x36, 0x231B}, {0x37, 0x2328}, {0x3E, 0x2707}, {0x3F, 0x270D}, {0x41, 0x270C}, {0x45, 0x261C},
    {0x46, 0x261E}, {0x47, 0x261D}, {0x48, 0x261F}, {0x4A, 0x263A}, {0x4C, 0x2639}, {0x4E, 0x2620},
    {0x4F, 0x2690}, {0x51, 0x2708}, {0x52, 0x263C}, {0x54, 0x2744}, {0x56, 0x271E}, {0x58, 0x2720},
    {0x59, 0x2721}, {0x5A, 0x262A}, {0x5B, 0x262F}, {0x5C, 0x0950}, {0x5D, 0x2638}, {0x5E, 0x2648},
    {0x5F, 0x2649}, {0x60, 0x264A}, {0x61, 0x264B}, {0x62, 0x264C}, {0x63, 0x264D}, {0x64, 0x264E},
    {0x65, 0x264F}, {0x66, 0x2650}, {0x67, 0x2651}, {0x68, 0x2652}, {0x69, 0x2653}, {0x6C, 0x25CF},
    {0x6D, 0x274D}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x72, 0x2752}, {0x73, 0x2B27},
    {0x74, 0x29EB}, {0x75, 0x25C6}, {0x76, 0x2756}, {0x77, 0x2B25}, {0x78, 0x2327}, {0x7A, 0x2318},
    {0x7B, 0x2740}, {0x7C, 0x273F}, {0x7D, 0x275D}, {0x7E, 0x275E}, {0x80, 0x24EA}, {0x81, 0x2460},
    {0x82, 0x2461}, {0x83, 0x2462}, {0x84, 0x2463}, {0x85, 0x2464}, {0x86, 0x2465}, {0x87, 0x2466},
    {0x88, 0x2467}, {0x89, 0x2468}, {0x8A, 0x2469}, {0x8B, 0x24FF}, {0x8C, 0x2776}, {0x8D, 0x2777},
    {0x8E, 0x2778}, {0x8F, 0x2779}, {0x90, 0x277A}, {0x91, 0x277B}, {0x92, 0x277C}, {0x93, 0x277D},
    {0x94, 0x277E}, {0x95, 0x277F}, {0x9E, 0x00B7}, {0x9F, 0x2022}, {0xA1, 0x25CB}, {0xA2, 0x2B55},
    {0xA4, 0x25C9}, {0xA5, 0x25CE}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xAA, 0x2726}, {0xAB, 0x2605},
    {0xAC, 0x2736}, {0xAD, 0x2734}, {0xAE, 0x2739}, {0xAF, 0x2735}, {0xB1, 0x2316}, {0xB2, 0x27E1},
    {0xB3, 0x2311}, {0xD5, 0x232B}, {0xD6, 0x2326}, {0xD8, 0x27A2}, {0xDF, 0x2190}, {0xE0, 0x2192},
    {0xE1, 0x2191}, {0xE2, 0x2193}, {0xE3, 0x2196}, {0xE4, 0x2197}, {0xE5, 0x2199}, {0xE6, 0x2198},
    {0xE7, 0x2B05}, {0xE8, 0x2794}, {0xE9, 0x2B06}, {0xEA, 0x2B07}, {0xEF, 0x21E6}, {0xF0, 0x21E8},
    {0xF1, 0x21E7}, {0xF2, 0x21E9}, {0xF3, 0x2B04}, {0xF4, 0x21F3}, {0xFB, 0x2717}, {0xFC, 0x2713},
    {0xFD, 0x2612}, {0xFE, 0x2611},
};

// Outside 0x80 to 0x9F the code is taken as the same Unicode value, which is where Windows-1252
// agrees with Latin-1.
QChar Cp1252(int code) {
  if (code >= 0x80 && code <= 0x9F) return QChar(kCp1252High[code - 0x80]);
  return QChar(static_cast<char16_t>(code));
}

// Where the pen and the font were before a \y move, and how far the raised and the lowered
// runs reached.
struct ShiftMemory {
  bool active = false;
  QPointF pen;
  Style style;
  char run = 0;  // '+' or '-' while a shifted run is being drawn
  double runStart = 0;
  // A '+' run moves the pen down, as y grows downward, so its width is kept here; Return advances
  // by the wider of the two.
  double widestDown = 0;
  double widestUp = 0;
};

class MarkupWriter {
 public:
  MarkupWriter(QPainter& painter, const MarkupPlaceholders& placeholders, double left, double indent,
               double right, QPointF& pen, const MarkupOptions& options)
      : painter_(painter),
        placeholders_(placeholders),
        left_(left),
        indent_(indent),
        right_(right),
        pen_(pen),
        options_(options) {
    style_.pt = DefaultPt(options);
    const QPaintDevice* device = painter.device();
    // pixel_ scales \y moves and box padding to the device: 96 dpi gives 1 and 192 dpi gives 2, so
    // \y+3 moves 6 units there. With no device it stays 1.
    pixel_ = device != nullptr ? device->logicalDpiY() / 96.0 : 1.0;
  }

  // Splits at each single blank; a word knows whether a blank followed it, and the last word has
  // none. "a  b" gives "a", an empty word and "b", the empty one turning into a blank's width.
  QStringList Run(std::string_view text) {
    std::size_t at = 0;
    while (true) {
      const std::size_t blank = text.find(' ', at);
      const bool blankFollows = blank != std::string_view::npos;
      const std::string_view word = text.substr(at, blankFollows ? blank - at : std::string_view::npos);
      Word(word, blankFollows);
      if (!blankFollows) break;
      at = blank + 1;
    }
    // The unknown control words come back in text order, repeats kept.
    return unknown_;
  }

 private:
  // A control word takes the blank after it along: placeholders and character codes sit
  // against what follows ("\d01 ." reads "fp."), and a double blank in the text is where
  // a blank is wanted.
  void Word(std::string_view word, bool blankFollows) {
    // Only words of exactly four characters starting with a backslash are control words; "\red,"
    // with a comma is drawn as text.
    if (word.size() == 4 && word[0] == '\\') {
      if (IsDigit(word[1]) && IsDigit(word[2]) && IsDigit(word[3])) {
        // "\065" gives 65; codes outside 32 to 255, such as "\007" or "\300", are recorded as
        // unknown.
        const int code = (word[1] - '0') * 100 + (word[2] - '0') * 10 + (word[3] - '0');
        if (code >= 32 && code <= 255)
          Draw(QString(MarkupCharacter(code, style_.fontCode)), false);
        else
          unknown_ << QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
        return;
      }
      if (!Control(word)) unknown_ << QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
      return;
    }
    Draw(TextOf(word), blankFollows);
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // In the Arial and Times faces the word's bytes are read as UTF-8; in Symbol and Wingdings each
  // byte is mapped on its own.
  QString TextOf(std::string_view word) const {
    if (style_.fontCode != kSymbol && style_.fontCode != kWingdings)
      return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    QString mapped;
    for (const char c : word) mapped += MarkupCharacter(static_cast<unsigned char>(c), style_.fontCode);
    return mapped;
  }

  // Returns false for a word it does not know, so Word records it. Under blackAndWhite every text
  // colour becomes black and every background is cleared.
  bool Control(std::string_view w) {
    const bool bw = options_.blackAndWhite;
    for (const NamedColour& c : kTextColours)
      if (w == c.word) {
        style_.color = bw ? QColor(Qt::black) : c.colour;
        return true;
      }
    for (const NamedColour& c : kBackgrounds)
      if (w == c.word) {
        style_.background = bw ? QColor() : c.colour;
        return true;
      }
    if (w == "\\btn") {
      // \btn takes the button colour of the application palette.
      style_.background = bw ? QColor() : QGuiApplication::palette().color(QPalette::Button);
      return true;
    }
    struct Face {
      const char* word;
      bool bold, italic, underline;
    };
    // Each face word sets all three flags at once, so \ita after \bo1 turns bold off.
    static const Face kFaces[] = {{"\\bo1", true, false, false}, {"\\unf", false, false, false},
                                  {"\\und", false, false, true}, {"\\bld", true, false, true},
                                  {"\\ita", false, true, false}, {"\\bit", true, true, false}};
    for (const Face& f : kFaces)
      if (w == f.word) {
        style_.bold = f.bold;
        style_.italic = f.italic;
        style_.underline = f.underline;
        return true;
      }
    // \xx0 to \xx3 choose the font code; \xx4 and above match nothing later and end as unknown.
    if (w.substr(0, 3) == "\\xx" && w[3] >= '0' && w[3] <= '3') {
      style_.fontCode = w[3] - '0';
      return true;
    }
    if (w == "\\box") {
      boxNext_ = true;
      return true;
    }
    if (w == "\\bsp") {
      // Moves the pen back one blank of the current font, taking back the blank the previous word
      // left.
      pen_.rx() -= Metrics().horizontalAdvance(QLatin1Char(' '));
      return true;
    }
    if (w == "\\par") {
      NewLine();
      return true;
    }
    // \d00 to \d09, \d11 and \d12 draw a placeholder with no blank after it; \d10 and \d13 to \d99
    // are unknown.
    if (w[1] == 'd' && IsDigit(w[2]) && IsDigit(w[3])) {
      const int n = (w[2] - '0') * 10 + (w[3] - '0');
      if (n == 10 || n > 12) return false;
      const std::string& t = placeholders_[static_cast<std::size_t>(n)];
      Draw(QString::fromStdString(t), false);
      return true;
    }
    if (w[1] == 'f' && IsDigit(w[2]) && IsDigit(w[3])) {
      const int size = (w[2] - '0') * 10 + (w[3] - '0');
      // \f00 is refused; other sizes apply on screen, while printing keeps 9 pt.
      if (size == 0) return false;
      style_.pt = options_.printing ? 9 : size;
      return true;
    }
    if (w[1] == 'y' && (w[2] == '+' || w[2] == '-') && IsDigit(w[3])) {
      Shift(w[2], w[3] - '0');
      return true;
    }
    if (w == "\\rt0" || w == "\\rt1") {
      Return(w[3] == '1');
      return true;
    }
    return false;
  }

  // The first shift saves pen and style; later shifts before a \rt1 keep that saved point and move
  // on from the current pen, so \y+3 then \y+2 goes 5 down in all. At pen y 100 and pixel 1, \y-4
  // gives 96. The previous run's width is closed first.
  void Shift(char direction, int pixels) {
    CloseRun();
    if (!shift_.active) {
      shift_ = ShiftMemory{};
      shift_.active = true;
      shift_.pen = pen_;
      shift_.style = style_;
    }
    pen_.ry() += (direction == '+' ? 1 : -1) * pixels * pixel_;
    shift_.run = direction;
    shift_.runStart = pen_.x();
  }

  void CloseRun() {
    if (!shift_.active || shift_.run == 0) return;
    // The run's width is measured from where it started to the pen now.
    const double width = pen_.x() - shift_.runStart;
    double& widest = shift_.run == '+' ? shift_.widestDown : shift_.widestUp;
    widest = std::max(widest, width);
    shift_.run = 0;
  }

  // A \rt with no shift active does nothing. Font and face come back, but colour and background
  // set inside the run stay. \rt0 keeps the shift memory, so another run can start from the same
  // point; \rt1 also forgets it.
  void Return(bool advance) {
    if (!shift_.active) return;
    CloseRun();
    pen_ = shift_.pen;
    style_.fontCode = shift_.style.fontCode;
    style_.pt = shift_.style.pt;
    style_.bold = shift_.style.bold;
    style_.italic = shift_.style.italic;
    style_.underline = shift_.style.underline;
    if (advance) {
      // A raised run 20 wide and a lowered one 12 wide move the pen 20 past the saved x.
      pen_.rx() += std::max(shift_.widestDown, shift_.widestUp);
      shift_ = ShiftMemory{};
    }
  }

  QFontMetricsF Metrics() const { return QFontMetricsF(FontOf(style_), painter_.device()); }

  void NewLine() {
    // The line height is that of the current font, not the default one.
    pen_.setX(left_ + indent_);
    pen_.ry() += Metrics().height();
  }

  void Draw(const QString& s, bool blankFollows) {
    const QFontMetricsF fm = Metrics();
    const double blank = blankFollows ? fm.horizontalAdvance(QLatin1Char(' ')) : 0;
    // An empty word, from a double blank, only moves the pen by its blank.
    if (s.isEmpty()) {
      pen_.rx() += blank;
      return;
    }
    // A boxed word gets a 2-pixel pad on each side.
    const double pad = boxNext_ ? 2 * pixel_ : 0;
    const double width = fm.horizontalAdvance(s) + 2 * pad;
    // Only words of two or more characters wrap, and only off the line start (0.5 tolerance): left
    // 0, indent 10, right 200, pen at 180 and width 30 give 210 > 200, so the word starts a new
    // line at x 10. A longer word at the line start runs past right.
    if (s.size() >= 2 && pen_.x() + width > right_ && pen_.x() > left_ + indent_ + 0.5) NewLine();
    const QRectF cell(pen_.x(), pen_.y(), width, fm.height());
    if (boxNext_) {
      // The box, filled with the background or white and outlined with a cosmetic pen in the text
      // colour, covers the word only; boxNext_ is cleared, so \box applies to one word.
      painter_.fillRect(cell, style_.background.isValid() ? style_.background : QColor(Qt::white));
      painter_.setPen(QPen(style_.color, 0));
      painter_.setBrush(Qt::NoBrush);
      painter_.drawRect(cell);
      boxNext_ = false;
    } else if (style_.background.isValid()) {
      // The background covers the word and its blank, so neighbouring words share one band.
      painter_.fillRect(QRectF(cell.x(), cell.y(), width + blank, cell.height()), style_.background);
    }
    const QFont font = FontOf(style_);
    painter_.setFont(font);
    painter_.setPen(style_.color);
    // An underlined phrase is underlined through its blanks too.
    if (style_.underline && gap_.open && gap_.end == pen_.x() && gap_.top == pen_.y())
      painter_.drawText(QPointF(gap_.start, pen_.y() + fm.ascent()), QStringLiteral(" "));
    // The pen's y is the top of the line; text is placed on the baseline, ascent below it.
    painter_.drawText(QPointF(pen_.x() + pad, pen_.y() + fm.ascent()), s);
    pen_.rx() += width;
    gap_ = Gap{style_.underline && blank > 0, pen_.x(), pen_.x() + blank, pen_.y()};
    pen_.rx() += blank;
  }

  QPainter& painter_;
  const MarkupPlaceholders& placeholders_;
  double left_;
  double indent_;
  double right_;
  QPointF& pen_;
  const MarkupOptions& options_;
  double pixel_ = 1;
  Style style_;
  // Set by \box; an empty word leaves it set, the next drawn word clears it.
  bool boxNext_ = false;
  // The blank after the last underlined word, until the next word shows whether the
  // underline goes on.
  struct Gap {
    bool open = false;
    double start = 0;
    double end = 0;
    double top = 0;
  };
  Gap gap_;
  ShiftMemory shift_;
  QStringList unknown_;
};

}  // namespace

// A Symbol code outside both ranges, or a Wingdings code with no entry, falls through to
// Windows-1252.
QChar MarkupCharacter(int code, int fontCode) {
  if (fontCode == kSymbol) {
    if (code >= 0x20 && code <= 0x7E) return QChar(kSymbolLow[code - 0x20]);
    if (code >= 0xA0 && code <= 0xFE) return QChar(kSymbolHigh[code - 0xA0]);
  }
  if (fontCode == kWingdings) {
    for (const CodePoint& p : kWingdingsCodes)
      if (p.code == code && p.unicode != 0) return QChar(p.unicode);
  }
  // The texts write 186 for a degree sign; the masculine ordinal Windows-1252 has there is
  // drawn underlined by these fonts.
  if (code == 186 && fontCode != kSymbol) return QChar(0x00B0);
  return Cp1252(code);
}

// The Arial face at the default size, with no bold, italic or underline.
QFont MarkupDefaultFont(const MarkupOptions& options) {
  Style s;
  s.pt = DefaultPt(options);
  return FontOf(s);
}

// Measured on the painter's device, as NewLine measures while the font is unchanged.
double MarkupLineHeight(const QPainter& painter, const MarkupOptions& options) {
  return QFontMetricsF(MarkupDefaultFont(options), painter.device()).height();
}

QStringList DrawMarkup(QPainter& painter, std::string_view text, const MarkupPlaceholders& placeholders,
                       double left, double indent, double right, QPointF& pen, const MarkupOptions& options) {
  // The writer changes font, pen and brush; restore hands the painter back as it came, while the
  // caller's pen point keeps its new place.
  painter.save();
  MarkupWriter writer(painter, placeholders, left, indent, right, pen, options);
  QStringList unknown = writer.Run(text);
  painter.restore();
  return unknown;
}

}  // namespace tavrin::ui
