/*
 * The circuit-selection page shows, for each stage of the design, the candidate circuits of the
 * stage's type: schematic, ratings, warnings and gain-spread bars, and a way to choose one. The
 * constructor builds the widgets and routes each click to an engine operation on main_.State()
 * (RateCandidates, SelectCircuit, ToggleIncluded, ToggleShowPassive or ToggleShowActive), followed
 * by ShowPanel, which redraws the whole page from the state. The page's own view state is only
 * stage_ and candidate_: ShowStage rates the stage and starts at its chosen circuit, and
 * ShowCandidate moves within the stage. SpreadBars reads the same DesignState by reference and
 * repaints whenever ShowPanel calls SetStage.
 */
#include "ui/TfmCirSel.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "circuits/Catalogue.h"
#include "circuits/Ratings.h"
#include "circuits/Schematic.h"
#include "circuits/SchematicScripts.h"
#include "core/NumberFormat.h"
#include "ui/FileDialogs.h"
#include "ui/SchematicPainter.h"
#include "ui/TfmMain.h"

namespace tavrin::ui {

namespace {

// Stage and candidate numbers index the state's vectors directly, from 1, without subtracting one,
// so each container needs an element at the highest number used.
std::size_t At(int i) {
  return static_cast<std::size_t>(i);
}

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

// Keeps the low seven bits of the stage's type; the result picks the catalogue of candidates and
// the circuit keys. For example, a stored 0x83 gives type 3.
int TypeOf(const core::DesignState& s, int stage) {
  return s.stages[At(stage)].type & 0x7F;
}

// Shared by the bars and the legend swatches, so that the legend's text colours match the bar
// parts.
const QColor kPassiveColour(52, 101, 164);
const QColor kActiveColour(230, 145, 56);
const QColor kChosenColour(0, 120, 0);

// A colour swatch in front of a legend check box, so the legend reads like the bars.
QString Swatch(const QColor& c) {
  // c.name() gives the colour as #rrggbb, so the passive swatch reads color: #3465a4.
  return QStringLiteral("QCheckBox { color: %1; font-weight: bold; }").arg(c.name());
}

}  // namespace

// The gain-spread bars of every candidate of the stage, one row each, the current one
// framed: a passive part and an active part, both scaled by the largest total of the stage
// so that the bars of one stage compare at a glance.
class SpreadBars : public QWidget {
 public:
  // Keeps a reference to the design state and reads it live at each paint, so the state must
  // outlive the widget. The height of 120 holds until SetStage sizes the widget to its rows.
  SpreadBars(const core::DesignState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("SpreadBars"));
    setMinimumHeight(120);
  }

  // The height is one row per candidate plus 4 for the 2-pixel top margin and slack. For example,
  // with a font 14 high, rows are 20, and 5 candidates give 104. max(1, rows) keeps one row for a
  // type without circuits.
  void SetStage(int stage, int current) {
    stage_ = stage;
    current_ = current;
    const int rows = circuits::CircuitCount(TypeOf(state_, stage_));
    setMinimumHeight(std::max(1, rows) * RowHeight() + 4);
    update();
  }

  // A failed design reads N/A even if it is also excluded. Otherwise the text is the spread in
  // view, formatted to two decimals and then trimmed: passive 1.44 plus active 0.81 gives a square
  // root of 1.5.
  QString BarText(int n) const {
    const core::CircuitRating& r = state_.stageAnalysis[At(stage_)].candidate[At(n)];
    if (r.DesignFailed) return QStringLiteral("N/A");
    if (!r.Included) return QString::fromLatin1(circuits::kExcludedText);
    return Text(core::TrimZeros(core::FormatFixed(Shown(r), 0, 2))) + QStringLiteral(" dB");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int type = TypeOf(state_, stage_);
    const int rows = circuits::CircuitCount(type);
    const core::StageAnalysisEntry& entry = state_.stageAnalysis[At(stage_)];
    const QFontMetrics fm(font());
    // The key column is sized for the sample "MMMM00 " and the text column for "Excluded ". The
    // bar takes what remains, but never less than 10 pixels.
    const int keyWidth = fm.horizontalAdvance(QStringLiteral("MMMM00 "));
    const int textWidth = fm.horizontalAdvance(QStringLiteral("Excluded "));
    const int barLeft = keyWidth;
    const int barWidth = std::max(10, width() - keyWidth - textWidth - 6);
    // scale becomes the largest spread shown among included candidates that did not fail, so the
    // longest bar fills barWidth. With both parts in view and a positive maxTotal, that total can
    // only raise the scale, never lower it.
    double scale = 0;
    for (int n = 1; n <= rows; ++n) {
      const core::CircuitRating& r = entry.candidate[At(n)];
      if (!r.DesignFailed && r.Included) scale = std::max(scale, Shown(r));
    }
    scale = std::max(scale, entry.maxTotal > 0 && state_.ratingShowPassive && state_.ratingShowActive
                                ? entry.maxTotal
                                : scale);
    for (int n = 1; n <= rows; ++n) {
      const core::CircuitRating& r = entry.candidate[At(n)];
      const int y = 2 + (n - 1) * RowHeight();
      const QRect row(0, y, width(), RowHeight());
      // The current candidate's row gets a pale fill before its text and bar are drawn over it.
      if (n == current_) p.fillRect(row, QColor(255, 250, 215));
      // The pen is reset on each row, so the red or grey chosen for a failed or excluded row does
      // not carry over to the next one.
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(QRect(2, y, keyWidth - 4, RowHeight()), Qt::AlignVCenter | Qt::AlignLeft,
                 Text(circuits::CircuitKey(type, n)));
      const QString label = BarText(n);
      // With both parts unchecked, every spread is 0 and the scale stays 0, so no bars are drawn,
      // only labels.
      if (!r.DesignFailed && r.Included && scale > 0) {
        const double passive = state_.ratingShowPassive ? r.PassiveVariance : 0;
        const double active = state_.ratingShowActive ? r.ActiveVariance : 0;
        const double shown = passive + active;
        // The length follows the square root of the summed variances, but the split between the
        // two colours follows the variances themselves. For example, passive 3 and active 1 give a
        // total of 4. With scale 2 and barWidth 200, the bar is 200 long and its first 150 are
        // passive. The check that shown is above 0 avoids dividing by zero.
        const double length = std::sqrt(shown) / scale * barWidth;
        const double passiveLength = shown > 0 ? length * passive / shown : 0;
        const int h = RowHeight() - 6;
        p.fillRect(QRectF(barLeft, y + 3, passiveLength, h), kPassiveColour);
        p.fillRect(QRectF(barLeft + passiveLength, y + 3, length - passiveLength, h), kActiveColour);
      } else {
        p.setPen(r.DesignFailed ? Qt::red : Qt::gray);
      }
      p.drawText(QRect(barLeft + barWidth + 4, y, textWidth + 2, RowHeight()),
                 Qt::AlignVCenter | Qt::AlignLeft, label);
    }
    // The dotted frame is drawn after all rows, so the next row's fill cannot paint over it.
    if (current_ >= 1 && current_ <= rows) {
      p.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
      p.drawRect(QRect(0, 2 + (current_ - 1) * RowHeight(), width() - 1, RowHeight() - 1));
    }
  }

 private:
  // Bars are RowHeight() - 6 tall and drawn at y + 3, which leaves 3 pixels above and below each
  // bar.
  int RowHeight() const { return QFontMetrics(font()).height() + 6; }
  // The same measure is used for the scale and for the labels, so a bar's length and its dB text
  // always agree with the legend check boxes.
  double Shown(const core::CircuitRating& r) const {
    return std::sqrt((state_.ratingShowPassive ? r.PassiveVariance : 0) +
                     (state_.ratingShowActive ? r.ActiveVariance : 0));
  }

  const core::DesignState& state_;
  int stage_ = 1;
  int current_ = 1;
};

TfmCirSel::TfmCirSel(TfmMain& main, QWidget* parent) : QWidget(parent), main_(main) {
  setObjectName(QStringLiteral("CircuitSelectionPage"));
  setWindowTitle(QString::fromLatin1(kCaption));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 10, 14, 10);
  auto* caption = new QLabel(QString::fromLatin1(kCaption));
  caption->setObjectName(QStringLiteral("Caption"));
  QFont big = caption->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.2);
  caption->setFont(big);
  layout->addWidget(caption);

  // The tabs hold one tab per stage, filled by RebuildTabs. Tab index k - 1 stands for stage k
  // everywhere on this page.
  tabs_ = new QTabBar;
  tabs_->setObjectName(QStringLiteral("StageTabs"));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  layout->addWidget(tabs_);

  // The browser: the circuit's name and the four moves.
  auto* browse = new QHBoxLayout;
  first_ = new QPushButton(QStringLiteral("|<"));
  first_->setObjectName(QStringLiteral("FirstBtn"));
  first_->setToolTip(QStringLiteral("First circuit"));
  previous_ = new QPushButton(QStringLiteral("<"));
  previous_->setObjectName(QStringLiteral("PreviousBtn"));
  previous_->setToolTip(QStringLiteral("Previous circuit"));
  nextCandidate_ = new QPushButton(QStringLiteral(">"));
  nextCandidate_->setObjectName(QStringLiteral("NextCircuitBtn"));
  nextCandidate_->setToolTip(QStringLiteral("Next circuit"));
  last_ = new QPushButton(QStringLiteral(">|"));
  last_->setObjectName(QStringLiteral("LastBtn"));
  last_->setToolTip(QStringLiteral("Last circuit"));
  for (QPushButton* b : {first_, previous_, nextCandidate_, last_}) b->setFixedWidth(40);
  position_ = new QLabel;
  position_->setObjectName(QStringLiteral("Position"));
  position_->setAlignment(Qt::AlignCenter);
  // The label is sized for a two-digit "n of m", so the browse buttons do not shift as the numbers
  // change.
  position_->setMinimumWidth(position_->fontMetrics().horizontalAdvance(QStringLiteral(" 13 of 13 ")));
  circuitCaption_ = new QLabel;
  circuitCaption_->setObjectName(QStringLiteral("CircuitCaption"));
  QFont bold = circuitCaption_->font();
  bold.setBold(true);
  circuitCaption_->setFont(bold);
  browse->addWidget(first_);
  browse->addWidget(previous_);
  browse->addWidget(position_);
  browse->addWidget(nextCandidate_);
  browse->addWidget(last_);
  browse->addSpacing(12);
  browse->addWidget(circuitCaption_, 1);
  layout->addLayout(browse);

  auto* body = new QHBoxLayout;
  // Left: the stage line and the schematic.
  auto* left = new QVBoxLayout;
  auto* lineRow = new QHBoxLayout;
  stageLine_ = new QLabel;
  stageLine_->setObjectName(QStringLiteral("StageLine"));
  polarity_ = new QLabel;
  polarity_->setObjectName(QStringLiteral("Polarity"));
  lineRow->addWidget(stageLine_, 1);
  lineRow->addWidget(polarity_);
  left->addLayout(lineRow);
  auto* frame = new QFrame;
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setStyleSheet(QStringLiteral("QFrame { background: white; }"));
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(2, 2, 2, 2);
  // The schematic view and the noSchematic_ label share the frame, and ShowPanel shows exactly one
  // of them.
  schematic_ = new SchematicView;
  schematic_->setObjectName(QStringLiteral("Schematic"));
  schematic_->setMinimumSize(340, 220);
  noSchematic_ = new QLabel(QString::fromLatin1(kNoSchematicText));
  noSchematic_->setObjectName(QStringLiteral("NoSchematic"));
  noSchematic_->setAlignment(Qt::AlignCenter);
  noSchematic_->setMinimumSize(340, 220);
  frameLayout->addWidget(schematic_, 1);
  frameLayout->addWidget(noSchematic_, 1);
  left->addWidget(frame, 1);
  body->addLayout(left, 3);

  // Right: the information panel.
  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("InfoPanel"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(panel);
  grid->setVerticalSpacing(3);
  int row = 0;
  // heading places a bold label across two columns and advances the row. value only creates a
  // selectable named label; the caller places it.
  const auto heading = [&](const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text));
    l->setFont(bold);
    grid->addWidget(l, row++, 0, 1, 2);
  };
  const auto value = [&](const char* name) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  heading(circuits::kComponentSpreadCaption);
  spread_ = value("SpreadText");
  grid->addWidget(spread_, row++, 0, 1, 2);
  heading(circuits::kComponentCountCaption);
  count_ = value("CountText");
  grid->addWidget(count_, row++, 0, 1, 2);
  grid->addWidget(new QLabel(QString::fromLatin1(circuits::kDesiredGainLabel)), row, 0);
  desiredGain_ = value("DesiredGain");
  grid->addWidget(desiredGain_, row++, 1);
  grid->addWidget(new QLabel(QString::fromLatin1(circuits::kActualGainLabel)), row, 0);
  actualGain_ = value("ActualGain");
  grid->addWidget(actualGain_, row++, 1);
  grid->addWidget(new QLabel(QString::fromLatin1(circuits::kEaseOfTuningLabel)), row, 0);
  ease_ = value("EaseOfTuning");
  grid->addWidget(ease_, row++, 1);
  heading(circuits::kMinGbwCaption);
  grid->addWidget(new QLabel(QString::fromLatin1(circuits::kMinGbwLabel)), row, 0);
  minGbw_ = value("MinGbw");
  grid->addWidget(minGbw_, row++, 1);
  warning_ = value("WarningBox");
  warning_->setAlignment(Qt::AlignCenter);
  warning_->setStyleSheet(
      QStringLiteral("QLabel { color: red; font-weight: bold; border: 2px solid red; padding: 4px; }"));
  // The warning box sits in column 2, over rows 0 to 3, beside the first entries; it uses fixed
  // rows rather than the row counter.
  grid->addWidget(warning_, 0, 2, 4, 1, Qt::AlignTop | Qt::AlignRight);
  included_ = new QCheckBox(QStringLiteral("Included in the comparison"));
  included_->setObjectName(QStringLiteral("IncludedChk"));
  grid->addWidget(included_, row++, 0, 1, 3);
  auto* spreadHead = new QHBoxLayout;
  auto* spreadCaption = new QLabel(QString::fromLatin1(circuits::kGainSpreadCaption));
  spreadCaption->setFont(bold);
  spreadHead->addWidget(spreadCaption);
  spreadHead->addSpacing(8);
  spreadHead->addWidget(new QLabel(QString::fromLatin1(circuits::kGainSpreadGbwLabel)));
  gbw_ = value("GbwText");
  spreadHead->addWidget(gbw_);
  spreadHead->addStretch(1);
  grid->addLayout(spreadHead, row++, 0, 1, 3);
  auto* legend = new QHBoxLayout;
  showPassive_ = new QCheckBox(QStringLiteral("Passive"));
  showPassive_->setObjectName(QStringLiteral("ShowPassiveChk"));
  showPassive_->setStyleSheet(Swatch(kPassiveColour));
  showActive_ = new QCheckBox(QStringLiteral("Active"));
  showActive_->setObjectName(QStringLiteral("ShowActiveChk"));
  showActive_->setStyleSheet(Swatch(kActiveColour));
  legend->addWidget(showPassive_);
  legend->addWidget(showActive_);
  legend->addStretch(1);
  grid->addLayout(legend, row++, 0, 1, 3);
  // The bars get the same state the page edits, so each ShowPanel repaint sees the latest ratings
  // and legend flags.
  bars_ = new SpreadBars(main_.State(), panel);
  grid->addWidget(bars_, row++, 0, 1, 3);
  activeZero_ = value("ActiveZeroNote");
  activeZero_->setText(QString::fromLatin1(circuits::kActiveSpreadZeroText));
  activeZero_->setWordWrap(true);
  grid->addWidget(activeZero_, row++, 0, 1, 3);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  panel->setMinimumWidth(300);
  body->addWidget(panel, 2);
  layout->addLayout(body, 1);

  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("NextNote"));
  note_->setWordWrap(true);
  note_->setStyleSheet(QStringLiteral("QLabel { color: #204a87; }"));
  note_->hide();
  layout->addWidget(note_);

  auto* buttons = new QHBoxLayout;
  select_ = new QPushButton(QStringLiteral("Select"));
  select_->setObjectName(QStringLiteral("SelectBtn"));
  auto* components = new QPushButton(QStringLiteral("Components"));
  components->setObjectName(QStringLiteral("ComponentsBtn"));
  components->setToolTip(QString::fromLatin1(kComponentsTip));
  // The button stays disabled here; its tooltip says where component characteristics appear.
  components->setEnabled(false);
  auto* save = new QPushButton(QStringLiteral("Save..."));
  save->setObjectName(QStringLiteral("SaveSchematicBtn"));
  save->setToolTip(QStringLiteral("Save the schematic shown as a PNG picture or an SVG drawing"));
  auto* strategy = new QPushButton(QStringLiteral("Strategy"));
  strategy->setObjectName(QStringLiteral("StrategyBtn"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("HelpBtn"));
  auto* back = new QPushButton(QStringLiteral("Back"));
  back->setObjectName(QStringLiteral("BackBtn"));
  next_ = new QPushButton(QStringLiteral("Next"));
  next_->setObjectName(QStringLiteral("NextBtn"));
  auto* close = new QPushButton(QStringLiteral("&Close"));
  close->setObjectName(QStringLiteral("CloseBtn"));
  for (QPushButton* b : {select_, components, strategy, help, back, next_, close}) b->setMinimumWidth(80);
  buttons->addWidget(select_);
  buttons->addWidget(components);
  buttons->addWidget(save);
  buttons->addStretch(1);
  buttons->addWidget(strategy);
  buttons->addWidget(help);
  buttons->addSpacing(16);
  buttons->addWidget(back);
  buttons->addWidget(next_);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // The tab index plus one is the stage number. The check skips a repeat of the stage already
  // shown. ShowStage sets the index itself under a signal blocker, so the two never call each
  // other in a loop.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0 && index + 1 != stage_) ShowStage(index + 1);
  });
  // The suggested file name is the circuit key of the candidate in view plus .svg. SaveSchematic
  // picks the format from the chosen suffix, and its result is not reported.
  connect(save, &QPushButton::clicked, this, [this] {
    FileDialogRequest request;
    request.caption = QStringLiteral("Save schematic as");
    request.folder = main_.DesignsFolder();
    request.preset = QString::fromStdString(circuits::CircuitKey(TypeOf(main_.State(), stage_), candidate_)) +
                     QStringLiteral(".svg");
    request.filter = QStringLiteral("SVG drawing (*.svg);;PNG picture (*.png)");
    request.defaultSuffix = QStringLiteral("svg");
    const QString file = main_.Dialogs().SaveFileName(this, request);
    if (!file.isEmpty()) SaveSchematic(file);
  });
  connect(first_, &QPushButton::clicked, this, [this] { ShowCandidate(1); });
  connect(previous_, &QPushButton::clicked, this, [this] { ShowCandidate(candidate_ - 1); });
  connect(nextCandidate_, &QPushButton::clicked, this, [this] { ShowCandidate(candidate_ + 1); });
  // The last candidate is the circuit count of the stage's type.
  connect(last_, &QPushButton::clicked, this,
          [this] { ShowCandidate(circuits::CircuitCount(TypeOf(main_.State(), stage_))); });
  connect(included_, &QCheckBox::clicked, this, [this] { ToggleIncluded(); });
  // The flag changes in the state. ShowPanel then sets the box from the state and repaints the
  // bars with the new scale.
  connect(showPassive_, &QCheckBox::clicked, this, [this] {
    circuits::ToggleShowPassive(main_.State());
    ShowPanel();
  });
  connect(showActive_, &QCheckBox::clicked, this, [this] {
    circuits::ToggleShowActive(main_.State());
    ShowPanel();
  });
  connect(select_, &QPushButton::clicked, this, [this] { Select(); });
  connect(next_, &QPushButton::clicked, this, [this] { main_.ShowCalculation(); });
  connect(back, &QPushButton::clicked, this, [this] { main_.BackFromCircuitSelection(); });
  // The design is reset only when SavePrompt returns true.
  connect(close, &QPushButton::clicked, this, [this] {
    if (main_.SavePrompt()) main_.ResetDesign();
  });
  connect(strategy, &QPushButton::clicked, this, [this] { main_.ShowStrategy(8); });
  connect(help, &QPushButton::clicked, this,
          [this] { main_.ShowHelp(QStringLiteral("circuit-selection.html")); });
}

// There are two paths. A design that needs a fresh start is restarted at stage 1 with new tabs.
// Otherwise, the stage in view is kept, clamped to the stage count. max(1, ...) keeps the clamp's
// range valid when there are no stages; ShowStage then ignores the out-of-range stage.
void TfmCirSel::Open() {
  core::DesignState& s = main_.State();
  note_->hide();
  if (circuits::NeedsFreshStart(s)) {
    circuits::StartAfresh(s);
    RebuildTabs();
    ShowStage(1);
    return;
  }
  // The choices stand, but ratings are never saved: rate the stage shown again.
  if (tabs_->count() != s.stageCount) RebuildTabs();
  ShowStage(std::clamp(stage_, 1, std::max(1, static_cast<int>(s.stageCount))));
}

// Unlike Open, this path does not rate the candidates again or reset the candidate. It rebuilds
// the tabs only if the stage count changed, clamps the stage and redraws.
void TfmCirSel::Refresh() {
  const core::DesignState& s = main_.State();
  if (tabs_->count() != s.stageCount) RebuildTabs();
  stage_ = std::clamp(stage_, 1, std::max(1, static_cast<int>(s.stageCount)));
  ShowPanel();
}

void TfmCirSel::RebuildTabs() {
  // The blocker keeps the removals and additions from sending currentChanged, which would
  // otherwise call ShowStage halfway through the rebuild. The tab count is capped at kMaxStages.
  const QSignalBlocker block(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (int k = 1; k <= main_.State().stageCount && k <= core::kMaxStages; ++k)
    tabs_->addTab(QStringLiteral("Stage %1").arg(k));
  MarkTabs();
}

// A stage counts as chosen when its CircuitNumber is 1 or more. Such a tab turns green with the
// circuit's key in its tooltip; a tab without a choice turns red.
void TfmCirSel::MarkTabs() {
  const core::DesignState& s = main_.State();
  for (int k = 1; k <= tabs_->count(); ++k) {
    const bool chosen = s.circuits[At(k)].CircuitNumber >= 1;
    tabs_->setTabTextColor(k - 1, chosen ? kChosenColour : QColor(Qt::red));
    tabs_->setTabToolTip(
        k - 1, chosen ? QStringLiteral("Circuit chosen: %1")
                            .arg(Text(circuits::CircuitKey(TypeOf(s, k), s.circuits[At(k)].CircuitNumber)))
                      : QStringLiteral("No circuit chosen yet"));
  }
}

void TfmCirSel::ShowStage(int stage) {
  core::DesignState& s = main_.State();
  // A stage outside 1 to stageCount is ignored, leaving stage_ and the panel as they were.
  if (stage < 1 || stage > s.stageCount) return;
  stage_ = stage;
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(stage - 1);
  }
  // Candidates are rated each time a stage is shown, which gives every candidate a rating before
  // ShowPanel and the bars read them.
  circuits::RateCandidates(s, stage_);
  // Back at the calculation, the components come from the capacitor memory, so a look at
  // the candidates costs the user none of their adjustments.  Before the first calculation
  // there is no memory to come back to.
  if (s.designStep >= 7 && !s.stepsStale) s.useCapMemory = true;
  // The stage's own circuit is the one to look at first; a stage not chosen yet starts
  // with the first circuit of its type.
  candidate_ = std::max(1, static_cast<int>(s.circuits[At(stage_)].CircuitNumber));
  ShowPanel();
}

// Returns false when the candidate has no schematic script. Only a .png suffix, in any case, gives
// a PNG; any other name is written as SVG.
bool TfmCirSel::SaveSchematic(const QString& fileName) const {
  const std::string_view script = circuits::ScriptFor(TypeOf(main_.State(), stage_), candidate_, false);
  if (script.empty()) return false;
  const circuits::SchematicDrawing drawing = circuits::ParseSchematic(script);
  if (fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
    return SaveSchematicPng(drawing, nullptr, fileName);
  return SaveSchematicSvg(drawing, nullptr, fileName);
}

// A number outside the stage's candidates is ignored, so the browse buttons can never move past
// either end.
void TfmCirSel::ShowCandidate(int n) {
  const int count = circuits::CircuitCount(TypeOf(main_.State(), stage_));
  if (n < 1 || n > count) return;
  candidate_ = n;
  ShowPanel();
}

// Gives the same text as the bar chart's label for candidate n of the stage in view.
QString TfmCirSel::BarText(int n) const {
  return bars_->BarText(n);
}

void TfmCirSel::ShowPanel() {
  const core::DesignState& s = main_.State();
  // With no stages there is nothing to show, and every control keeps its last state, Next
  // included.
  if (s.stageCount < 1) return;
  const int type = TypeOf(s, stage_);
  const int count = circuits::CircuitCount(type);
  // The clamp covers a stage whose type has fewer circuits than the candidate number held. For
  // example, candidate 7 on a type with 5 circuits becomes 5.
  candidate_ = std::clamp(candidate_, 1, std::max(1, count));
  const core::Stage& stage = s.stages[At(stage_)];
  const core::CircuitRating& r = s.stageAnalysis[At(stage_)].candidate[At(candidate_)];

  first_->setEnabled(candidate_ > 1);
  previous_->setEnabled(candidate_ > 1);
  nextCandidate_->setEnabled(candidate_ < count);
  last_->setEnabled(candidate_ < count);
  position_->setText(QStringLiteral("%1 of %2").arg(candidate_).arg(count));
  // (chosen) is appended only when the candidate in view is the stage's recorded circuit.
  const bool chosenHere = s.circuits[At(stage_)].CircuitNumber == candidate_;
  circuitCaption_->setText(QStringLiteral("%1   %2%3")
                               .arg(Text(circuits::CircuitKey(type, candidate_)),
                                    Text(circuits::Caption(circuits::CatalogueIndex(type, candidate_))),
                                    chosenHere ? QStringLiteral("   (chosen)") : QString()));

  const circuits::StageLine line = circuits::StageLineText(stage, r.Inverting, s.frequencyUnit);
  stageLine_->setText(Text(line.parameters));
  polarity_->setText(Text(line.polarity));

  const std::string_view script = circuits::ScriptFor(type, candidate_, false);
  // A failed design shows the stage's failure in the schematic view. A candidate without a script
  // shows the text label instead of an empty drawing.
  if (r.DesignFailed) {
    schematic_->SetDesignFailure(stage_);
    schematic_->show();
    noSchematic_->hide();
  } else if (script.empty()) {
    schematic_->Clear();
    schematic_->hide();
    noSchematic_->show();
  } else {
    schematic_->SetSchematic(circuits::ParseSchematic(script));
    schematic_->show();
    noSchematic_->hide();
  }

  spread_->setText(Text(circuits::ComponentSpreadLine(r)));
  count_->setText(Text(circuits::ComponentCountLine(r)));
  const circuits::GainDisplay gains = circuits::GainTexts(r, stage);
  desiredGain_->setText(Text(gains.desired));
  actualGain_->setText(Text(gains.actual));
  // The actual gain turns red only when the engine reports exactly kPanelRed; any other colour
  // shows black.
  actualGain_->setStyleSheet(gains.actualColour == circuits::kPanelRed
                                 ? QStringLiteral("QLabel { color: red; }")
                                 : QStringLiteral("QLabel { color: black; }"));
  ease_->setText(Text(circuits::EaseOfTuningText(type, candidate_)));
  minGbw_->setText(Text(circuits::MinGbwText(type, r.MinGbw)));
  gbw_->setText(Text(circuits::GbwText(s.circuits[At(stage_)].OpAmpGbw)));

  QStringList words;
  for (const std::string& w : circuits::WarningWords(r)) words << Text(w);
  warning_->setText(words.join(QLatin1Char('\n')));
  // The warning box is hidden when there are no warning words, so an empty red frame never shows.
  warning_->setVisible(!words.isEmpty());

  {
    // clicked is sent only by the user, and the blockers also silence toggled, so setting the
    // boxes from the state runs no engine operation. Inclusion cannot be changed for a failed
    // design.
    const QSignalBlocker b1(included_), b2(showPassive_), b3(showActive_);
    included_->setChecked(r.Included);
    included_->setEnabled(!r.DesignFailed);
    included_->setToolTip(Text(circuits::IncludeHint(r)));
    showPassive_->setChecked(s.ratingShowPassive);
    showPassive_->setToolTip(Text(circuits::PassiveHint(s)));
    showActive_->setChecked(s.ratingShowActive);
    showActive_->setToolTip(Text(circuits::ActiveHint(s)));
  }
  activeZero_->setVisible(circuits::ActiveSpreadZeroForAll(s, stage_));
  // The bars are told the stage and candidate last, after candidate_ has been clamped, so the
  // highlighted row is the one on the panel.
  bars_->SetStage(stage_, candidate_);

  MarkTabs();
  // Next is enabled only when there is at least one stage and every stage up to kMaxStages has a
  // circuit chosen.
  bool all = s.stageCount >= 1;
  for (int k = 1; k <= s.stageCount && k <= core::kMaxStages; ++k)
    all = all && s.circuits[At(k)].CircuitNumber >= 1;
  next_->setEnabled(all);
}

void TfmCirSel::Select() {
  // Records the candidate in view as the stage's circuit. The redraw then turns its tab green,
  // adds (chosen) and may enable Next.
  circuits::SelectCircuit(main_.State(), stage_, candidate_);
  ShowPanel();
}

void TfmCirSel::ToggleIncluded() {
  // Flips whether the candidate counts in the comparison. The redraw updates its bar, label and
  // scale.
  circuits::ToggleIncluded(main_.State(), stage_, candidate_);
  ShowPanel();
}

}  // namespace tavrin::ui
