/*
 * Runs the circuit calculation window. Side tabs hold the Calc page (stage tabs over a CalcCanvas,
 * beside the step panel), the tuning page and a Sens page. Open runs circuits::OpenCalculation,
 * then fills the stage tabs and the step list with the steps the engine offers. ShowStep and
 * ShowStage keep step_ and stage_ in line with the state's currentStep and currentStage, and
 * switch the action page and the canvas pick mode. Each action calls into circuits and then
 * Changed, which marks the design modified, refreshes the controls, redraws the canvas and
 * refreshes tuning. updating_ stops programmatic selections from re-entering ShowStep or
 * ShowStage.
 */
#include "ui/TfmCalc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "circuits/Catalogue.h"
#include "circuits/DcAttenuation.h"
#include "circuits/SchematicScripts.h"
#include "ui/CalcCanvas.h"
#include "ui/MessageBoxes.h"
#include "ui/TfmAdjCap.h"
#include "ui/TfmAdjRes.h"
#include "ui/TfmGain.h"
#include "ui/TfmMain.h"
#include "ui/TuningPage.h"
#include "ui/WaitCursor.h"

namespace tavrin::ui {

namespace {

using circuits::CalcStep;

std::size_t At(int i) {
  return static_cast<std::size_t>(i);
}

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

QStringList Lines(const std::vector<std::string>& lines) {
  QStringList out;
  for (const std::string& l : lines) out << Text(l);
  return out;
}

// The stage type with its high bit masked off, so only the low seven bits reach the circuit
// catalogue.
int TypeOf(const core::DesignState& s, int stage) {
  return s.stages[At(stage)].type & 0x7F;
}

// These buttons do not auto-repeat, so each click makes exactly one step.
QToolButton* ArrowButton(Qt::ArrowType arrow, const char* name, const char* tip) {
  auto* b = new QToolButton;
  b->setArrowType(arrow);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(QString::fromLatin1(tip));
  b->setAutoRepeat(false);
  b->setMinimumSize(30, 26);
  return b;
}

}  // namespace

TfmCalc::TfmCalc(TfmMain& main, QWidget* parent) : QWidget(parent), main_(main) {
  setObjectName(QStringLiteral("TfmCalc"));
  setWindowTitle(QString::fromLatin1(kCaption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);

  sideTabs_ = new QTabWidget;
  sideTabs_->setObjectName(QStringLiteral("SideTabs"));
  sideTabs_->setTabPosition(QTabWidget::West);
  sideTabs_->setDocumentMode(true);
  // The page order fixes the indices used elsewhere: 0 is Calc, 1 is Tune and 2 is Sens. The
  // page-change handler, Help and CopyPicture all rely on these numbers.
  sideTabs_->addTab(BuildCalcPage(), QStringLiteral("Calc"));
  tuning_ = new TuningPage(main_);
  sideTabs_->addTab(tuning_, QStringLiteral("Tune"));
  auto* sens = new QLabel(QString::fromLatin1(kSensText));
  sens->setObjectName(QStringLiteral("SensPage"));
  sens->setAlignment(Qt::AlignCenter);
  sens->setWordWrap(true);
  sideTabs_->addTab(sens, QStringLiteral("Sens"));
  layout->addWidget(sideTabs_, 1);

  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("NextNote"));
  note_->setWordWrap(true);
  note_->setStyleSheet(QStringLiteral("QLabel { color: #204a87; }"));
  note_->hide();
  layout->addWidget(note_);

  auto* buttons = new QHBoxLayout;
  auto* strategy = new QPushButton(QStringLiteral("Strategy"));
  strategy->setObjectName(QStringLiteral("StrategyBtn"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("HelpBtn"));
  auto* back = new QPushButton(QStringLiteral("Back"));
  back->setObjectName(QStringLiteral("BackBtn"));
  auto* next = new QPushButton(QStringLiteral("Next"));
  next->setObjectName(QStringLiteral("NextBtn"));
  auto* close = new QPushButton(QStringLiteral("&Close"));
  close->setObjectName(QStringLiteral("CloseBtn"));
  for (QPushButton* b : {strategy, help, back, next, close}) b->setMinimumWidth(80);
  buttons->addWidget(strategy);
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(back);
  buttons->addWidget(next);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // tabBarClicked fires only on a click in the tab bar and not for setCurrentIndex, so sideTabMark
  // records a user's visit to the side tabs.
  connect(sideTabs_, &QTabWidget::tabBarClicked, this, [this](int) { main_.State().sideTabMark = true; });
  connect(sideTabs_, &QTabWidget::currentChanged, this, [this](int page) {
    // The tuning page opens at the stage the calculation shows.
    if (page == 1) tuning_->ShowStage(stage_);
    if (page == 2) main_.State().sensShown = true;
  });
  connect(strategy, &QPushButton::clicked, this, [this] { main_.ShowStrategy(9); });
  connect(help, &QPushButton::clicked, this, [this] {
    main_.ShowHelp(sideTabs_->currentIndex() == 1 ? QString::fromLatin1(TuningPage::kHelpPage)
                                                  : QStringLiteral("calculation.html"));
  });
  connect(back, &QPushButton::clicked, this, [this] { BackBtnClick(); });
  connect(next, &QPushButton::clicked, this, [this] { NextBtnClick(); });
  connect(close, &QPushButton::clicked, this, [this] {
    // The design is reset only when SavePrompt returns true.
    if (main_.SavePrompt()) main_.ResetDesign();
  });
}

QWidget* TfmCalc::BuildCalcPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("CalcPage"));
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 2, 2);
  row->setSpacing(8);

  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  stageTabs_ = new QTabBar;
  stageTabs_->setObjectName(QStringLiteral("StageTabs"));
  stageTabs_->setExpanding(false);
  stageTabs_->setUsesScrollButtons(true);
  stageTabs_->setDrawBase(true);
  left->addWidget(stageTabs_);
  canvas_ = new CalcCanvas;
  left->addWidget(canvas_, 1);
  row->addLayout(left, 1);
  row->addWidget(BuildStepPanel());

  connect(stageTabs_, &QTabBar::currentChanged, this, [this](int index) {
    // Rebuilding the tabs emits currentChanged, and emits index -1 once they are empty. The guard
    // and the check ignore both, and tab index 0 is stage 1.
    if (!updating_ && index >= 0) ShowStage(index + 1);
  });
  connect(canvas_, &CalcCanvas::partClicked, this, [this](circuits::PartKind kind, int number) {
    if (kind == circuits::PartKind::Capacitor) {
      CapacitorClicked(number);
    } else {
      ResistorClicked(number);
    }
  });
  connect(canvas_, &CalcCanvas::parameterBoxClicked, this, [this] {
    // Both toggles change only how the canvas presents the stage. Neither touches the design
    // state, so they redraw without Changed.
    parameterMode_ = parameterMode_ == circuits::ParameterDisplay::Design ? circuits::ParameterDisplay::AsBuilt
                                                                          : circuits::ParameterDisplay::Design;
    Redraw();
  });
  connect(canvas_, &CalcCanvas::valueSwitchClicked, this, [this] {
    valueMode_ = valueMode_ == circuits::ValueDisplay::InForce ? circuits::ValueDisplay::Computed
                                                              : circuits::ValueDisplay::InForce;
    Redraw();
  });
  connect(canvas_, &CalcCanvas::infoMarkerClicked, this, [this] { InfoMarkerClicked(); });
  return page;
}

QWidget* TfmCalc::BuildStepPanel() {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("StepPanel"));
  panel->setFixedWidth(218);
  auto* v = new QVBoxLayout(panel);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(4);

  auto* stepsLabel = new QLabel(QStringLiteral("Steps:"));
  stepsLabel->setObjectName(QStringLiteral("StepsLabel"));
  v->addWidget(stepsLabel);
  auto* listRow = new QHBoxLayout;
  stepList_ = new QListWidget;
  stepList_->setObjectName(QStringLiteral("StepList"));
  stepList_->setSelectionMode(QAbstractItemView::SingleSelection);
  stepList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stepList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height fits ten rows, each the font height plus 3 pixels, with both scroll bars turned
  // off.
  const int rowHeight = stepList_->fontMetrics().height() + 3;
  stepList_->setFixedHeight(10 * rowHeight + 6);
  listRow->addWidget(stepList_, 1);
  auto* arrows = new QVBoxLayout;
  stepBack_ = ArrowButton(Qt::UpArrow, "StepBackBtn", "Previous step");
  stepForward_ = ArrowButton(Qt::DownArrow, "StepForwardBtn", "Next step");
  arrows->addStretch(1);
  arrows->addWidget(stepBack_);
  arrows->addWidget(stepForward_);
  arrows->addStretch(1);
  listRow->addLayout(arrows);
  v->addLayout(listRow);

  stepCaption_ = new QLabel;
  stepCaption_->setObjectName(QStringLiteral("StepCaption"));
  QFont bold = stepCaption_->font();
  bold.setBold(true);
  stepCaption_->setFont(bold);
  stepName_ = new QLabel;
  stepName_->setObjectName(QStringLiteral("StepName"));
  stepName_->setFont(bold);
  stepName_->setStyleSheet(QStringLiteral("QLabel { color: #204a87; }"));
  auto* captionRow = new QHBoxLayout;
  captionRow->addWidget(stepCaption_);
  captionRow->addWidget(stepName_, 1);
  v->addLayout(captionRow);
  v->addWidget(BuildActions());
  help_ = new QLabel;
  help_->setObjectName(QStringLiteral("StepHelp"));
  help_->setWordWrap(true);
  help_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  help_->setFrameShape(QFrame::StyledPanel);
  help_->setMargin(4);
  help_->setStyleSheet(QStringLiteral("QLabel { background: #fffbe6; color: #2e3436; }"));
  v->addWidget(help_, 1);

  connect(stepList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!updating_ && row >= 0) ShowStep(row + 1);
  });
  // ShowStep clamps its argument, so stepping back at step 1 or forward at the last step stays
  // where it is.
  connect(stepBack_, &QToolButton::clicked, this, [this] { ShowStep(step_ - 1); });
  connect(stepForward_, &QToolButton::clicked, this, [this] { ShowStep(step_ + 1); });
  return panel;
}

QWidget* TfmCalc::BuildActions() {
  actions_ = new QStackedWidget;
  actions_->setObjectName(QStringLiteral("StepActions"));
  // Each call appends a page to the stack and returns its layout, so the order of the calls fixes
  // each page's index.
  auto page = [this](const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(3);
    actions_->addWidget(w);
    return l;
  };
  // One page per step, in step order (index = step - 1).
  {
    // ShowStep selects the page by the CalcStep value minus 1, not by the position in the list.
    // The pages must therefore follow the enumerator order, whichever steps are offered.
    QVBoxLayout* l = page("VariationsActions");
    c2Variable_ = new QCheckBox(QStringLiteral(" C2 variable"));
    c2Variable_->setObjectName(QStringLiteral("C2VariableChk"));
    equalComponents_ = new QCheckBox(QStringLiteral(" C1=C2 : R1=R2"));
    equalComponents_->setObjectName(QStringLiteral("EqualComponentsChk"));
    l->addWidget(c2Variable_);
    l->addWidget(equalComponents_);
    l->addStretch(1);
    // The first argument tells VariationToggled which option was clicked: true for C2 variable,
    // false for equal components.
    connect(c2Variable_, &QCheckBox::clicked, this, [this](bool on) { VariationToggled(true, on); });
    connect(equalComponents_, &QCheckBox::clicked, this, [this](bool on) { VariationToggled(false, on); });
  }
  page("FreqResponseActions")->addStretch(1);
  {
    QVBoxLayout* l = page("GainActions");
    gainInfo_ = new QPushButton(QStringLiteral("Gain Info"));
    gainInfo_->setObjectName(QStringLiteral("GainInfoBtn"));
    l->addWidget(gainInfo_);
    l->addStretch(1);
    connect(gainInfo_, &QPushButton::clicked, this, [this] { GainInfoClick(); });
  }
  {
    QVBoxLayout* l = page("ComponentsActions");
    auto* components = new QPushButton(QStringLiteral("Components"));
    components->setObjectName(QStringLiteral("ComponentsBtn"));
    components->setToolTip(QString::fromLatin1(kComponentsTip));
    components->setEnabled(false);
    l->addWidget(components);
    l->addStretch(1);
  }
  {
    QVBoxLayout* l = page("CompensationActions");
    auto* compensate = new QPushButton(QStringLiteral("Compensate"));
    compensate->setObjectName(QStringLiteral("CompensateBtn"));
    compensate->setToolTip(QString::fromLatin1(kCompensateTip));
    compensate->setEnabled(false);
    l->addWidget(compensate);
    l->addStretch(1);
  }
  {
    QVBoxLayout* l = page("AdjustActions");
    auto* group = new QButtonGroup(this);
    allCapacitors_ = new QRadioButton(QStringLiteral(" All Capacitors"));
    allCapacitors_->setObjectName(QStringLiteral("AllCapacitorsRadio"));
    c2Only_ = new QRadioButton(QStringLiteral(" C2 only"));
    c2Only_->setObjectName(QStringLiteral("C2OnlyRadio"));
    rxRy_ = new QRadioButton(QStringLiteral(" Rx/Ry"));
    rxRy_->setObjectName(QStringLiteral("RxRyRadio"));
    for (QRadioButton* r : {allCapacitors_, c2Only_, rxRy_}) group->addButton(r);
    // All Capacitors is the default choice, and UpdateStepControls falls back to it when the stage
    // disables the checked alternative.
    allCapacitors_->setChecked(true);
    auto* row = new QHBoxLayout;
    auto* radios = new QVBoxLayout;
    radios->setSpacing(1);
    for (QRadioButton* r : {allCapacitors_, c2Only_, rxRy_}) radios->addWidget(r);
    row->addLayout(radios, 1);
    auto* arrows = new QVBoxLayout;
    valueUp_ = ArrowButton(Qt::UpArrow, "ValueUpBtn", "Step the values up");
    valueDown_ = ArrowButton(Qt::DownArrow, "ValueDownBtn", "Step the values down");
    arrows->addWidget(valueUp_);
    arrows->addWidget(valueDown_);
    row->addLayout(arrows);
    l->addLayout(row);
    reset_ = new QPushButton(QStringLiteral("Reset"));
    reset_->setObjectName(QStringLiteral("ResetValuesBtn"));
    l->addWidget(reset_);
    l->addStretch(1);
    connect(valueUp_, &QToolButton::clicked, this, [this] { StepValuesClick(+1); });
    connect(valueDown_, &QToolButton::clicked, this, [this] { StepValuesClick(-1); });
    connect(reset_, &QPushButton::clicked, this, [this] { ResetValuesClick(); });
  }
  {
    QVBoxLayout* l = page("ExactCActions");
    allCapsStandard_ = new QCheckBox(QStringLiteral(" All caps standard"));
    allCapsStandard_->setObjectName(QStringLiteral("AllCapsStandardChk"));
    l->addWidget(allCapsStandard_);
    l->addStretch(1);
    connect(allCapsStandard_, &QCheckBox::clicked, this, [this](bool on) { AllCapsStandardToggled(on); });
  }
  {
    QVBoxLayout* l = page("StandardRActions");
    // This caption is built for a tolerance of 1. UpdateStepControls replaces it with the caption
    // for the design's actual resistor tolerance.
    standardR_ = new QCheckBox(Text(circuits::StandardOptionCaption(1)));
    standardR_->setObjectName(QStringLiteral("StandardRChk"));
    auto* group = new QButtonGroup(this);
    strategy1_ = new QRadioButton(QStringLiteral(" Strategy 1"));
    strategy1_->setObjectName(QStringLiteral("Strategy1Radio"));
    strategy1_->setToolTip(QStringLiteral("Tries the neighbouring series values together and keeps the "
                                          "combination with the least gain error"));
    strategy2_ = new QRadioButton(QStringLiteral(" Strategy 2"));
    strategy2_->setObjectName(QStringLiteral("Strategy2Radio"));
    strategy2_->setToolTip(QStringLiteral("Takes each resistor's nearest series value"));
    group->addButton(strategy1_);
    group->addButton(strategy2_);
    strategy1_->setChecked(true);
    l->addWidget(standardR_);
    l->addWidget(strategy1_);
    l->addWidget(strategy2_);
    l->addStretch(1);
    connect(standardR_, &QCheckBox::clicked, this, [this](bool on) { StandardRToggled(on); });
    connect(strategy1_, &QRadioButton::clicked, this, [this] { StrategyChosen(1); });
    connect(strategy2_, &QRadioButton::clicked, this, [this] { StrategyChosen(2); });
  }
  page("UserRActions")->addStretch(1);
  page("FinalActions")->addStretch(1);
  // The stack keeps a fixed 96 pixels whichever page is shown, so the help box below it does not
  // move from step to step.
  actions_->setFixedHeight(96);
  return actions_;
}

// ---------------------------------------------------------------------------------------
// Opening, stages and steps

void TfmCalc::Open() {
  core::DesignState& s = main_.State();
  note_->hide();
  {
    WaitCursor busy;
    // The engine work runs under the wait cursor, which the inner scope removes before the widgets
    // are refreshed.
    circuits::OpenCalculation(s);
  }
  // The design step is raised to at least 7 and never lowered.
  if (s.designStep < 7) s.designStep = 7;
  allCapacitors_->setChecked(true);
  stage_ = 1;
  RebuildStageTabs();
  FillStepList();
  // stage_ is already 1 here, so the controls that ShowStep refreshes read stage 1's record before
  // ShowStage redraws it.
  ShowStep(1);
  ShowStage(1);
  tuning_->Refresh();
  sideTabs_->setCurrentIndex(0);
  main_.UpdateCommandStates();
}

void TfmCalc::Refresh() {
  const core::DesignState& s = main_.State();
  // The tabs are rebuilt only when their count differs from stageCount. stage_ is then clamped to
  // 1..stageCount, or to 1 when there are no stages.
  if (stageTabs_->count() != s.stageCount) RebuildStageTabs();
  stage_ = std::clamp(stage_, 1, std::max(1, static_cast<int>(s.stageCount)));
  const std::vector<CalcStep> offered = circuits::OfferedSteps(s);
  // When the offered steps change, the current step is kept by identity and not by number. For
  // example, steps A, B, C with C current, becoming A, C, give step_ 2. If C is no longer offered,
  // step_ falls back to 1.
  if (offered != steps_) {
    const CalcStep current = CurrentStep();
    FillStepList();
    const auto it = std::find(steps_.begin(), steps_.end(), current);
    step_ = it == steps_.end() ? 1 : static_cast<int>(it - steps_.begin()) + 1;
  }
  ShowStep(step_);
  ShowStage(stage_);
  tuning_->Refresh();
}

void TfmCalc::RebuildStageTabs() {
  updating_ = true;
  while (stageTabs_->count() > 0) stageTabs_->removeTab(0);
  // No more than kMaxStages tabs are made, even if stageCount is larger.
  for (int k = 1; k <= main_.State().stageCount && k <= core::kMaxStages; ++k)
    stageTabs_->addTab(QStringLiteral(" Stage %1 ").arg(k));
  updating_ = false;
}

void TfmCalc::FillStepList() {
  steps_ = circuits::OfferedSteps(main_.State());
  updating_ = true;
  stepList_->clear();
  // The rows follow the order of AllSteps, filtered by what is offered. CurrentStep reads steps_
  // by row number, so rows and steps_ agree only while OfferedSteps lists its steps in the same
  // order.
  for (const circuits::StepText& t : circuits::AllSteps())
    if (std::find(steps_.begin(), steps_.end(), t.step) != steps_.end()) stepList_->addItem(QString::fromLatin1(t.name));
  updating_ = false;
}

CalcStep TfmCalc::CurrentStep() const {
  // A step_ outside the list, including any value while no steps are offered, reads as
  // FreqResponse.
  if (step_ < 1 || step_ > static_cast<int>(steps_.size())) return CalcStep::FreqResponse;
  return steps_[At(step_ - 1)];
}

QString TfmCalc::StepCaption() const {
  return stepCaption_->text();
}

QStringList TfmCalc::StepNames() const {
  QStringList names;
  for (int i = 0; i < stepList_->count(); ++i) names << stepList_->item(i)->text();
  return names;
}

void TfmCalc::ShowStep(int n) {
  // With no offered steps nothing changes. Otherwise n is clamped, and currentStep stores the
  // position in the list, not the CalcStep value.
  if (steps_.empty()) return;
  n = std::clamp(n, 1, static_cast<int>(steps_.size()));
  step_ = n;
  main_.State().currentStep = static_cast<std::int16_t>(n);
  updating_ = true;
  stepList_->setCurrentRow(n - 1);
  updating_ = false;
  stepCaption_->setText(QStringLiteral("Step %1:").arg(n));
  stepName_->setText(stepList_->item(n - 1)->text());
  const CalcStep step = CurrentStep();
  for (const circuits::StepText& t : circuits::AllSteps())
    if (t.step == step) help_->setText(QString::fromLatin1(t.help));
  actions_->setCurrentIndex(static_cast<int>(step) - 1);
  stepBack_->setEnabled(n > 1);
  stepForward_->setEnabled(n < static_cast<int>(steps_.size()));
  // Only the exact-capacitor step makes capacitors clickable, and only the user-assigned-R step
  // makes resistors clickable. Every other step picks nothing.
  canvas_->SetPickMode(step == CalcStep::ExactCValues    ? CalcCanvas::PickMode::Capacitor
                       : step == CalcStep::UserAssignedR ? CalcCanvas::PickMode::Resistor
                                                         : CalcCanvas::PickMode::None);
  UpdateStepControls();
}

void TfmCalc::ShowStage(int stage) {
  core::DesignState& s = main_.State();
  // With no stages nothing is shown. Otherwise the clamped stage is also stored as the state's
  // currentStage.
  if (s.stageCount < 1) return;
  stage_ = std::clamp(stage, 1, static_cast<int>(s.stageCount));
  s.currentStage = static_cast<std::int16_t>(stage_);
  updating_ = true;
  stageTabs_->setCurrentIndex(stage_ - 1);
  updating_ = false;
  UpdateStepControls();
  Redraw();
}

void TfmCalc::UpdateStepControls() {
  const core::DesignState& s = main_.State();
  if (s.stageCount < 1) return;
  const core::CircuitRecord& cr = s.circuits[At(stage_)];
  const bool c2Offered = circuits::C2VariableOffered(s, stage_);
  c2Variable_->setEnabled(c2Offered);
  // C2 variable shows as checked only while it is offered. Equal components shows the record's
  // flag even when the box is disabled.
  c2Variable_->setChecked(c2Offered && cr.C2Variable);
  equalComponents_->setEnabled(circuits::EqualComponentsOffered(s, stage_));
  equalComponents_->setChecked(cr.EqualComponents);
  c2Only_->setEnabled(cr.C2OnlyAllowed);
  rxRy_->setEnabled(cr.HasScalePair);
  // A checked alternative that the stage does not permit falls back to All Capacitors, so Choice
  // never returns a disabled option.
  if ((c2Only_->isChecked() && !cr.C2OnlyAllowed) || (rxRy_->isChecked() && !cr.HasScalePair))
    allCapacitors_->setChecked(true);
  allCapsStandard_->setChecked(s.allCapsStandard);
  standardR_->setText(Text(circuits::StandardOptionCaption(s.characteristics.RTolerance)));
  standardR_->setChecked(s.standardResistors);
  (s.substStrategy == 2 ? strategy2_ : strategy1_)->setChecked(true);
}

void TfmCalc::Redraw() {
  const core::DesignState& s = main_.State();
  if (s.stageCount < 1) return;
  const core::CircuitRecord& cr = s.circuits[At(stage_)];
  const int type = TypeOf(s, stage_);
  CalcCanvas::Content c;
  const std::string_view script = circuits::ScriptFor(type, cr.CircuitNumber, cr.ActiveComp);
  // A failed stage shows only the failure marker. A circuit with no script gets no schematic, but
  // the parameter and value lines are filled in either case.
  if (cr.DesignFailed) {
    c.failedStage = stage_;
  } else if (!script.empty()) {
    c.drawing = circuits::ParseSchematic(script);
    c.hasSchematic = true;
    c.values = circuits::DisplayedValues(s, stage_, valueMode_);
  }
  c.parameterLines = Lines(circuits::StageParameterLines(s, stage_, parameterMode_));
  c.valueLines = Lines(circuits::ValueDisplayLines(s, valueMode_));
  c.infoMarker = circuits::DcInputDivider(type, cr.CircuitNumber).has_value();
  canvas_->SetContent(c);
  // Every tab is recoloured on each redraw: red with a failure note in its tooltip when that
  // stage's design failed, and the window text colour otherwise.
  for (int k = 1; k <= stageTabs_->count(); ++k) {
    const bool failed = s.circuits[At(k)].DesignFailed;
    stageTabs_->setTabTextColor(k - 1, failed ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    stageTabs_->setTabToolTip(
        k - 1, Text(circuits::CircuitKey(TypeOf(s, k), s.circuits[At(k)].CircuitNumber)) +
                   (failed ? QStringLiteral(": the design failed") : QString()));
  }
}

void TfmCalc::Changed() {
  main_.State().modified = true;
  UpdateStepControls();
  Redraw();
  // The tuning numbers follow the gains the change may have moved.
  tuning_->Refresh();
}

void TfmCalc::ShowSidePage(int page) {
  // The page index is clamped to the tabs that exist.
  sideTabs_->setCurrentIndex(std::clamp(page, 0, sideTabs_->count() - 1));
}

QPixmap TfmCalc::CopyPicture() {
  // The Calc page is rendered by the canvas onto a white pixmap of the canvas's size. Any other
  // page is grabbed as it appears on screen.
  if (sideTabs_->currentIndex() == 0) {
    QPixmap pixmap(canvas_->size());
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    canvas_->Render(p, QRectF(pixmap.rect()));
    return pixmap;
  }
  return sideTabs_->currentWidget()->grab();
}

// ---------------------------------------------------------------------------------------
// The steps' actions

circuits::AdjustChoice TfmCalc::Choice() const {
  if (c2Only_->isChecked()) return circuits::AdjustChoice::C2Only;
  if (rxRy_->isChecked()) return circuits::AdjustChoice::RxRy;
  return circuits::AdjustChoice::AllCapacitors;
}

void TfmCalc::VariationToggled(bool c2Variable, bool on) {
  core::DesignState& s = main_.State();
  {
    WaitCursor busy;
    if (c2Variable) {
      circuits::SetC2Variable(s, stage_, on);
    } else {
      circuits::SetEqualComponents(s, stage_, on);
    }
  }
  // The adjustment choice returns to All Capacitors after every variation change.
  allCapacitors_->setChecked(true);
  Changed();
}

void TfmCalc::StepValuesClick(int direction) {
  circuits::StepValues(main_.State(), stage_, Choice(), direction);
  Changed();
}

void TfmCalc::ResetValuesClick() {
  circuits::ResetValues(main_.State(), stage_);
  Changed();
}

void TfmCalc::AllCapsStandardToggled(bool on) {
  core::DesignState& s = main_.State();
  bool kept = true;
  {
    WaitCursor busy;
    kept = circuits::SetAllCapsStandard(s, on);
  }
  // The main window's check mirrors the resulting state, which differs from `on` when the engine
  // did not keep the change. That case also beeps.
  main_.SetAllCapsStandardCheck(s.allCapsStandard);
  if (!kept) Beep();
  Changed();
}

void TfmCalc::StandardRToggled(bool on) {
  {
    WaitCursor busy;
    circuits::SetStandardResistors(main_.State(), on);
  }
  Changed();
}

void TfmCalc::StrategyChosen(int strategy) {
  {
    WaitCursor busy;
    circuits::SetSubstitutionStrategy(main_.State(), strategy);
  }
  Changed();
}

void TfmCalc::GainInfoClick() {
  // Opening the summary recomputes the filter from the capacitor memory; the stage in
  // view shows the result at once, and again after stage gains were fixed in it.
  auto* gain = new TfmGain(main_, stage_, this);
  gain->setAttribute(Qt::WA_DeleteOnClose);
  connect(gain, &TfmGain::stagesRecomputed, this, [this] { Changed(); });
  connect(gain, &QDialog::finished, this, [this] { Changed(); });
  Changed();
  gain->open();
}

void TfmCalc::CapacitorClicked(int j) {
  // The stage is redrawn only when the dialog reports a change.
  if (TfmAdjCap::Run(main_, stage_, j, this)) Changed();
}

void TfmCalc::ResistorClicked(int j) {
  if (TfmAdjRes::Run(main_, stage_, j, this)) Changed();
}

void TfmCalc::InfoMarkerClicked() {
  const core::DesignState& s = main_.State();
  const core::CircuitRecord& cr = s.circuits[At(stage_)];
  const std::string text = circuits::DcAttenuationMessage(cr, TypeOf(s, stage_), cr.CircuitNumber);
  // A circuit with no DC attenuation text shows nothing.
  if (text.empty()) return;
  ShowMessage(main_.Presenter(), this, approx::Message{text, approx::MessageKind::Information});
}

// ---------------------------------------------------------------------------------------
// Leaving

void TfmCalc::NextBtnClick() {
  const circuits::LeavingCheck check = circuits::CheckLeavingForward(main_.State());
  // Any answer to the warning other than Ignore keeps the window where it is without the note.
  // With no warning, or after Ignore, the note is shown and stays until Open hides it.
  if (check.warning && ShowMessage(main_.Presenter(), this, *check.warning) != QMessageBox::Ignore) return;
  note_->setText(QStringLiteral(
      "The components of every stage are settled. The final response of the built filter is the next "
      "step; its window is not part of this version yet, so the design stays here."));
  note_->show();
}

void TfmCalc::BackBtnClick() {
  // The stage in view is passed back, so the previous window can open at it.
  main_.BackFromCalculation(stage_);
}

void TfmCalc::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous shows and hides, which come from the window system, are ignored, and so is a
  // detached window. Only shows and hides made by the application report to the main window.
  if (!event->spontaneous() && !detached_) main_.SetCircuitCalculationShown(true);
}

void TfmCalc::hideEvent(QHideEvent* event) {
  if (!event->spontaneous() && !detached_) main_.SetCircuitCalculationShown(false);
  QWidget::hideEvent(event);
}

}  // namespace tavrin::ui
