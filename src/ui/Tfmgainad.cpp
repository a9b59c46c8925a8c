/*
 * A modal dialog that lets the user fix the gain of single stages of the design held in
 * main_.State(). The constructor lists each stage whose gain may be chosen in stages_, one tab per
 * entry. ShowStage fills the entry and buttons for the selected tab. Typing enables Accept and
 * disables OK until the text is accepted or the tab changes. Accept hands the text to
 * AcceptStageGainEntry, which may refuse it with a message; Reset hands the stage back through
 * ReleaseStageGain; OK runs ApplyStageGains under a wait cursor before the dialog closes as
 * accepted.
 */
#include "ui/Tfmgainad.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>

#include "circuits/CalculationWorkflow.h"
#include "circuits/GainDistribution.h"
#include "core/NumberFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEdit.h"
#include "ui/TfmMain.h"
#include "ui/WaitCursor.h"

namespace tavrin::ui {

namespace {

std::size_t At(int i) {
  // Turns a stage number or tab index into a vector index so that the lookups below need no casts.
  return static_cast<std::size_t>(i);
}

QString Fixed(double x, int width, int decimals) {
  return QString::fromStdString(core::FormatFixed(x, width, decimals));
}

QString Trimmed(double x, int decimals) {
  // Width 0 adds no padding, unlike Fixed, and TrimZeros then shortens the figure for running
  // text.
  return QString::fromStdString(core::TrimZeros(core::FormatFixed(x, 0, decimals)));
}

}  // namespace

Tfmgainad::Tfmgainad(TfmMain& main, QWidget* parent) : QDialog(parent), main_(main) {
  setObjectName(QStringLiteral("Tfmgainad"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);

  const core::DesignState& s = main_.State();
  // Stages count from 1 and index circuits directly. A stage is listed when its circuit does not
  // constrain its gain, or when the user already fixed it, so that it can still be reset. Example:
  // with three stages and only stage 2 constrained and not fixed, the tabs read "Stage 1" and
  // "Stage 3".
  for (int stage = 1; stage <= std::min<int>(s.stageCount, core::kMaxStages); ++stage) {
    const core::CircuitRecord& cr = s.circuits[At(stage)];
    if (!cr.GainConstrained || cr.UserGainFixed) stages_.push_back(stage);
  }

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(14);

  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  tabs_ = new QTabBar;
  tabs_->setObjectName(QStringLiteral("GainTabs"));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  for (int stage : stages_) tabs_->addTab(QStringLiteral("Stage %1").arg(stage));
  left->addWidget(tabs_);

  auto* page = new QFrame;
  page->setObjectName(QStringLiteral("GainPage"));
  page->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(12, 12, 12, 10);
  pageLayout->setSpacing(8);
  auto* row = new QHBoxLayout;
  auto* caption = new QLabel(QStringLiteral("Gain:"));
  entry_ = new TNumEdit;
  entry_->setObjectName(QStringLiteral("GainEdit"));
  entry_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Wide enough for "0000.000000" in the entry's font, plus 14 pixels for the frame.
  entry_->setFixedWidth(entry_->fontMetrics().horizontalAdvance(QStringLiteral("0000.000000")) + 14);
  caption->setBuddy(entry_);
  auto* unit = new QLabel(QStringLiteral("V/V"));
  accept_ = new QPushButton(QStringLiteral("Accept"));
  accept_->setObjectName(QStringLiteral("AcceptBtn"));
  accept_->setToolTip(QStringLiteral("Fix this stage's gain to the value typed"));
  reset_ = new QPushButton(QStringLiteral("Reset"));
  reset_->setObjectName(QStringLiteral("ResetBtn"));
  reset_->setToolTip(QStringLiteral("Give the stage its gain from the distribution again"));
  row->addWidget(caption);
  row->addWidget(entry_);
  row->addWidget(unit);
  row->addSpacing(10);
  row->addWidget(accept_);
  row->addWidget(reset_);
  row->addStretch(1);
  pageLayout->addLayout(row);
  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("StageNote"));
  note_->setWordWrap(true);
  note_->setForegroundRole(QPalette::PlaceholderText);
  pageLayout->addWidget(note_);
  left->addWidget(page);
  left->addStretch(1);
  layout->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  ok_ = new QPushButton(QStringLiteral("OK"));
  ok_->setObjectName(QStringLiteral("OkBtn"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("HelpBtn"));
  // No button is auto-default, so pressing Enter in the entry does not press OK or Accept.
  for (QPushButton* b : {ok_, help}) {
    b->setMinimumWidth(92);
    b->setAutoDefault(false);
    right->addWidget(b);
  }
  accept_->setAutoDefault(false);
  reset_->setAutoDefault(false);
  right->addStretch(1);
  layout->addLayout(right);

  // Signals are connected only after the tabs exist, so ShowStage is called directly below for the
  // first tab.
  connect(tabs_, &QTabBar::currentChanged, this, &Tfmgainad::TabClick);
  connect(entry_, &QLineEdit::textEdited, this, &Tfmgainad::EntryEdited);
  connect(accept_, &QPushButton::clicked, this, &Tfmgainad::AcceptClick);
  connect(reset_, &QPushButton::clicked, this, &Tfmgainad::ResetClick);
  connect(ok_, &QPushButton::clicked, this, &Tfmgainad::OkClick);
  connect(help, &QPushButton::clicked, this, &Tfmgainad::HelpClick);

  ShowStage();
  entry_->setFocus();
}

int Tfmgainad::CurrentStage() const {
  const int index = tabs_->currentIndex();
  // The index is -1 when there are no tabs, which gives 0.
  return index >= 0 && index < static_cast<int>(stages_.size()) ? stages_[At(index)] : 0;
}

// The selected stage's gain in the entry (as the user reads it: a lowpass notch at DC) and
// the buttons as they stand before anything is typed.
void Tfmgainad::ShowStage() {
  const int stage = CurrentStage();
  // Until something is typed there is nothing to accept, and OK is allowed.
  accept_->setEnabled(false);
  ok_->setEnabled(true);
  if (stage == 0) {
    entry_->clear();
    entry_->setEnabled(false);
    reset_->setEnabled(false);
    note_->setText(
        QStringLiteral("Every stage's circuit sets its own gain: there is no stage gain to adjust."));
    return;
  }
  const core::DesignState& s = main_.State();
  const core::CircuitRecord& cr = s.circuits[At(stage)];
  const core::Stage& st = s.stages[At(stage)];
  // A fixed stage shows the gain the user gave it; the distribution may have added a share
  // to its circuit's gain since.
  const double shown = cr.UserGainFixed ? cr.UserGain : cr.CircuitGain;
  entry_->setEnabled(true);
  entry_->setText(Fixed(circuits::DisplayedGain(st, shown), 7, 4));
  // Reset is offered when there is a fixed gain or a saved gain to give back.
  reset_->setEnabled(cr.UserGainFixed || cr.SavedGain != 0);
  ShowNote();
  entry_->selectAll();
  entry_->setFocus();
}

void Tfmgainad::ShowNote() {
  const int stage = CurrentStage();
  if (stage == 0) return;
  const core::DesignState& s = main_.State();
  const core::CircuitRecord& cr = s.circuits[At(stage)];
  const core::Stage& st = s.stages[At(stage)];
  QString note =
      QStringLiteral("Optimal gain %1 V/V.").arg(Trimmed(circuits::DisplayedGain(st, cr.RequestedGain), 4));
  note += cr.UserGainFixed
              ? QStringLiteral(" The gain is fixed by hand; Reset gives it back to the distribution.")
              : QStringLiteral(" The gain comes from the distribution.");
  // Only the low seven bits of the type name the section, so the top bit of the byte does not hide
  // a lowpass notch.
  if ((st.type & 0x7F) == core::ptSLPN) note += QStringLiteral(" A lowpass notch: gains are at DC.");
  note_->setText(note);
}

void Tfmgainad::TabClick(int /*index*/) {
  // Whatever was typed on the tab left and not accepted is dropped, so OK is free again.
  ShowStage();
}

void Tfmgainad::EntryEdited() {
  // textEdited fires only on typing, not on the setText calls in ShowStage and ResetClick, so
  // filling the entry never blocks OK.
  if (CurrentStage() == 0) return;
  accept_->setEnabled(true);
  ok_->setEnabled(false);
}

void Tfmgainad::AcceptClick() {
  const int stage = CurrentStage();
  if (stage == 0) return;
  if (const auto refusal =
          circuits::AcceptStageGainEntry(main_.State(), stage, entry_->text().toStdString())) {
    // On refusal the buttons are left as they were, so OK stays disabled until the text is
    // accepted or the tab is changed.
    ShowMessage(main_.Presenter(), this, *refusal);
    entry_->selectAll();
    entry_->setFocus();
    return;
  }
  accept_->setEnabled(false);
  ok_->setEnabled(true);
  // The stage is now fixed, so there is a gain for Reset to give back.
  reset_->setEnabled(true);
  ShowNote();
}

void Tfmgainad::ResetClick() {
  const int stage = CurrentStage();
  if (stage == 0) return;
  core::DesignState& s = main_.State();
  circuits::ReleaseStageGain(s, stage);
  const core::CircuitRecord& cr = s.circuits[At(stage)];
  // The entry shows the circuit gain as it stands after the release.
  entry_->setText(Fixed(circuits::DisplayedGain(s.stages[At(stage)], cr.CircuitGain), 7, 4));
  accept_->setEnabled(false);
  reset_->setEnabled(false);
  ok_->setEnabled(true);
  ShowNote();
  entry_->selectAll();
}

void Tfmgainad::OkClick() {
  {
    // The wait cursor goes when this block ends, before accept() closes the dialog.
    const WaitCursor busy;
    circuits::ApplyStageGains(main_.State());
  }
  accept();
}

void Tfmgainad::HelpClick() {
  // Uses the main window's shared help window.
  main_.ShowHelp(QString::fromLatin1(kHelpPage));
}

}  // namespace tavrin::ui
