/*
 * Builds the modal dialog that sets one capacitor of one stage. Its caption gives the exact value
 * and the value in force, a box shows the allowable minimum and maximum, and an entry takes the
 * new value. Run checks the indices and asks the engine whether the circuit permits the adjustment
 * before building the dialog. OK passes the raw text to AdjustCapacitor and shows every message it
 * returns. Unless the entry was refused, OK then writes the stage's capacitor memory and closes.
 * Ran tells the caller that the stage's values may have changed.
 */
#include "ui/TfmAdjCap.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "circuits/Adjustment.h"
#include "circuits/Catalogue.h"
#include "core/NumberFormat.h"
#include "core/RecordParts.h"
#include "ui/MessageBoxes.h"
#include "ui/TfmMain.h"

namespace tavrin::ui {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Both indices are 1-based: stage runs from 1 to stageCount, and capacitor from 1 to the number of
// capacitors in that stage's circuit. Every entry point checks this before indexing through
// core::At.
bool HasCapacitor(const core::DesignState& state, int stage, int capacitor) {
  return stage >= 1 && stage <= state.stageCount && capacitor >= 1 &&
         capacitor <= core::CapacitorsOf(state.circuits[core::At(stage)]);
}

// "C1 of stage 2 (SLPN08): exact value 10nF", and the value in force when it differs.
QString Describe(const core::DesignState& state, int stage, int capacitor) {
  const core::CircuitRecord& cr = state.circuits[core::At(stage)];
  // Only the low seven bits of the stage type select the circuit key, so types 0x85 and 0x05 name
  // the same circuit.
  const int type = state.stages[core::At(stage)].type & 0x7F;
  const double exact = circuits::AdjustmentExactValue(cr, capacitor);
  const double now = cr.C[core::At(capacitor)].Value;
  QString text = QStringLiteral("C%1 of stage %2 (%3): exact value %4")
                     .arg(capacitor)
                     .arg(stage)
                     .arg(Q(circuits::CircuitKey(type, cr.CircuitNumber)), Q(core::FormatCapacitance(exact)));
  // The comparison is exact, so any difference at all from the exact value, however small, adds
  // the ", now" part.
  if (now != exact) text += QStringLiteral(", now %1").arg(Q(core::FormatCapacitance(now)));
  return text;
}

}  // namespace

TfmAdjCap::TfmAdjCap(TfmMain& main, int stage, int capacitor, QWidget* parent)
    : QDialog(parent), main_(main), stage_(stage), capacitor_(capacitor) {
  setObjectName(QStringLiteral("TfmAdjCap"));
  setWindowTitle(QString::fromLatin1(kCaption));
  // Modal to the main window only, so the help window stays usable beside it.
  setWindowModality(Qt::WindowModal);

  const core::DesignState& state = main_.State();
  const bool valid = HasCapacitor(state, stage, capacitor);
  // With invalid indices the dialog is still built, reading stage 1's record for display only. It
  // shows an empty caption, an exact value of 0 and a default range, and OK and Stnd are disabled
  // further down.
  const core::CircuitRecord& cr = state.circuits[core::At(valid ? stage : 1)];
  const double exact = valid ? circuits::AdjustmentExactValue(cr, capacitor) : 0;
  const circuits::CapacitorRange range =
      valid ? circuits::AllowableRange(cr, capacitor) : circuits::CapacitorRange{};

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(10);

  auto* caption = new QLabel(valid ? Describe(state, stage, capacitor) : QString());
  caption->setObjectName(QStringLiteral("CapCaption"));
  layout->addWidget(caption);

  auto* groups = new QHBoxLayout;
  groups->setSpacing(10);

  auto* rangeBox = new QGroupBox(QStringLiteral(" Allowable Range "));
  rangeBox->setObjectName(QStringLiteral("RangeGroup"));
  auto* rangeGrid = new QGridLayout(rangeBox);
  rangeGrid->setHorizontalSpacing(10);
  // Each range row pairs a plain label with a bold, mouse-selectable value. The value labels are
  // named MinLabel and MaxLabel so that they can be found by object name.
  auto addRangeRow = [rangeGrid](int row, const char* label, const char* name, double farads) {
    rangeGrid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
    auto* value = new QLabel(Q(circuits::FormatRangeEnd(farads)));
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    rangeGrid->addWidget(value, row, 1);
  };
  addRangeRow(0, "Min:", "MinLabel", range.min);
  addRangeRow(1, "Max:", "MaxLabel", range.max);
  rangeGrid->setColumnStretch(1, 1);
  groups->addWidget(rangeBox);

  auto* valueBox = new QGroupBox(QStringLiteral(" New Value "));
  valueBox->setObjectName(QStringLiteral("NewValueGroup"));
  auto* valueGrid = new QGridLayout(valueBox);
  valueGrid->setHorizontalSpacing(6);
  valueGrid->addWidget(new QLabel(QStringLiteral("Enter:")), 0, 0);
  CapEdit = new QLineEdit;
  CapEdit->setObjectName(QStringLiteral("CapEdit"));
  CapEdit->setMaxLength(24);
  CapEdit->setMinimumWidth(90);
  // The exact value appears only as placeholder text. An untouched entry therefore reaches
  // AdjustCapacitor as an empty string.
  CapEdit->setPlaceholderText(Q(core::FormatCapacitance(exact)));
  valueGrid->addWidget(CapEdit, 0, 1);
  // A bare number is read in this unit; a unit letter typed with it wins.
  auto* unit = new QLabel(Q(circuits::CapacitanceEntryUnit(exact)));
  unit->setObjectName(QStringLiteral("UnitLabel"));
  unit->setToolTip(QStringLiteral("A number without a unit is read in this unit"));
  valueGrid->addWidget(unit, 0, 2);
  auto* stnd = new QPushButton(QStringLiteral("Stnd"));
  stnd->setObjectName(QStringLiteral("StndBtn"));
  // Stnd, Help and Cancel are not auto-default, so Enter in the entry presses OK, which is the
  // only default button.
  stnd->setAutoDefault(false);
  stnd->setToolTip(QStringLiteral("The nearest E12 standard value"));
  valueGrid->addWidget(stnd, 1, 1, 1, 2, Qt::AlignLeft);
  groups->addWidget(valueBox, 1);
  layout->addLayout(groups);

  auto* hint = new QLabel(QStringLiteral("The resistors of the stage are recomputed to keep its wp and Qp."));
  hint->setObjectName(QStringLiteral("Hint"));
  hint->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(hint);

  auto* buttons = new QHBoxLayout;
  auto* help = new QPushButton(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpBtn"));
  help->setAutoDefault(false);
  buttons->addWidget(help);
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  cancel->setAutoDefault(false);
  for (QPushButton* b : {help, ok, cancel}) b->setMinimumWidth(84);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(stnd, &QPushButton::clicked, this, &TfmAdjCap::StndBtnClick);
  connect(ok, &QPushButton::clicked, this, &TfmAdjCap::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &TfmAdjCap::CancelBtnClick);
  connect(help, &QPushButton::clicked, this,
          [this] { main_.ShowHelp(QStringLiteral("adjust-values.html")); });

  ok->setEnabled(valid);
  stnd->setEnabled(valid);
  CapEdit->setFocus();
  // The size is fixed to the size hint once every widget exists, so the dialog cannot be resized.
  setFixedSize(sizeHint());
}

// A click outside the valid range returns false without opening a window. A refusal from the
// engine is shown as a message and also returns false. exec blocks until the dialog closes, and
// the result is Ran rather than the accept or reject code. An adjustment that ran but was not kept
// therefore still makes the caller redraw.
bool TfmAdjCap::Run(TfmMain& main, int stage, int capacitor, QWidget* parent) {
  if (!HasCapacitor(main.State(), stage, capacitor)) return false;
  if (const auto refusal = circuits::CapacitorAdjustmentRefusal(main.State(), stage, capacitor)) {
    ShowMessage(main.Presenter(), parent, *refusal);
    return false;
  }
  TfmAdjCap dialog(main, stage, capacitor, parent);
  dialog.exec();
  return dialog.Ran();
}

// When the engine finds no E12 value inside the allowable range, the dialog beeps and leaves the
// entry as it was. Otherwise the value is written formatted and the focus returns to the entry.
void TfmAdjCap::StndBtnClick() {
  const core::CircuitRecord& cr = main_.State().circuits[core::At(stage_)];
  const std::optional<double> standard = circuits::StandardCapacitorInRange(cr, capacitor_);
  if (!standard) {
    Beep();
    return;
  }
  CapEdit->setText(Q(core::FormatCapacitance(*standard)));
  CapEdit->setFocus();
}

void TfmAdjCap::OKBtnClick() {
  core::DesignState& state = main_.State();
  // The indices are checked again before the state is touched. An invalid pair leaves the dialog
  // open and unchanged.
  if (!HasCapacitor(state, stage_, capacitor_)) return;
  const circuits::AdjustOutcome out =
      circuits::AdjustCapacitor(state, stage_, capacitor_, CapEdit->text().toStdString());
  // Every message is shown before the outcome is acted on, so a refused entry still explains
  // itself.
  for (const approx::Message& m : out.messages) ShowMessage(main_.Presenter(), this, m);
  if (out.entryRefused) {
    // A refused entry leaves ran_ false and keeps the dialog open, with the text selected for
    // retyping.
    CapEdit->setFocus();
    CapEdit->selectAll();
    return;
  }
  // From this point the adjustment ran whether or not its value was kept. The caller must redraw,
  // and the design counts as modified.
  ran_ = true;
  state.modified = true;
  // The stage is recomputed from its capacitor memory on every later pass; with the exact
  // values kept beside the new ones the adjustment is re-applied there.
  circuits::WriteCapacitorMemory(state, stage_, false);
  // applied only chooses between accept and reject. Both close the dialog, and Run does not look
  // at which one happened.
  if (out.applied) {
    accept();
  } else {
    reject();
  }
}

void TfmAdjCap::CancelBtnClick() {
  reject();
}

}  // namespace tavrin::ui
