/*
 * Builds the modal dialog that gives one resistor of a stage a value of the user's own. The entry
 * opens with the value in force: the user-assigned one if present, else the computed one, written
 * by EntryText with " ohm" and, when in stock, the inventory bullet. The up and down buttons, and
 * the arrow keys, step through the standard series chosen by the resistor tolerance, starting from
 * SpinValue. OK passes the text to AdjustResistor unless the entry is still exactly as it opened.
 * Changed reports whether the assignment moved.
 */
#include "ui/TfmAdjRes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "circuits/Adjustment.h"
#include "circuits/Catalogue.h"
#include "circuits/Inventory.h"
#include "circuits/StandardValues.h"
#include "core/NumberFormat.h"
#include "core/RecordParts.h"
#include "ui/MessageBoxes.h"
#include "ui/TfmMain.h"

namespace tavrin::ui {

namespace {

// The bullet the schematic puts before a value in stock.
const QChar kBullet(0x2022);
// This text is shown when there is no usable value. OK never treats it as an untouched entry, so
// it always reaches the engine.
constexpr const char* kNoValue = "xx.xx";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

bool HasResistor(const core::DesignState& state, int stage, int resistor) {
  return stage >= 1 && stage <= state.stageCount && resistor >= 1 &&
         resistor <= core::ResistorsOf(state.circuits[core::At(stage)]);
}

// The E12 case breaks out to the shared return, so E12 is also the name given to any value outside
// the three cases.
const char* SeriesName(circuits::Series series) {
  switch (series) {
    case circuits::Series::E96:
      return "E96";
    case circuits::Series::E24:
      return "E24";
    case circuits::Series::E12:
      break;
  }
  return "E12";
}

}  // namespace

TfmAdjRes::TfmAdjRes(TfmMain& main, int stage, int resistor, QWidget* parent)
    : QDialog(parent), main_(main), stage_(stage), resistor_(resistor) {
  setObjectName(QStringLiteral("TfmAdjRes"));
  setWindowTitle(QString::fromLatin1(kCaption));
  // Modal to the main window only, so the help window stays usable beside it.
  setWindowModality(Qt::WindowModal);

  const core::DesignState& state = main_.State();
  const bool valid = HasResistor(state, stage, resistor);
  // With invalid indices, stage 1 and resistor 1 are read for display only. OK and both arrows are
  // disabled further down.
  const core::CircuitRecord& cr = state.circuits[core::At(valid ? stage : 1)];
  const core::ComponentEntry& r = cr.R[core::At(valid ? resistor : 1)];
  const double tolerance = state.characteristics.RTolerance;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(8);

  QString about;
  if (valid) {
    // Only the low seven bits of the stage type select the circuit key, as in the caption of the
    // capacitor dialog.
    const int type = state.stages[core::At(stage)].type & 0x7F;
    about = QStringLiteral("R%1 of stage %2 (%3): computed value %4 ohm")
                .arg(resistor)
                .arg(stage)
                .arg(Q(circuits::CircuitKey(type, cr.CircuitNumber)), Q(core::FormatResistance(r.Value)));
  }
  auto* caption = new QLabel(about);
  caption->setObjectName(QStringLiteral("ResCaption"));
  layout->addWidget(caption);

  auto* prompt = new QLabel(QStringLiteral("Enter new value:"));
  prompt->setObjectName(QStringLiteral("PromptLabel"));
  layout->addWidget(prompt);

  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  ResEdit = new QLineEdit;
  ResEdit->setObjectName(QStringLiteral("ResEdit"));
  ResEdit->setMaxLength(24);
  QFont larger = ResEdit->font();
  // The entry font is 15 percent larger than the default. Its minimum width is that of the sample
  // text "• 999.9K ohm" in this font plus 40 pixels.
  larger.setPointSizeF(larger.pointSizeF() * 1.15);
  ResEdit->setFont(larger);
  ResEdit->setMinimumWidth(QFontMetrics(larger).horizontalAdvance(QStringLiteral("\u2022 999.9K ohm")) + 40);
  row->addWidget(ResEdit, 1);
  auto* spin = new QVBoxLayout;
  spin->setSpacing(0);
  // The arrow buttons auto-repeat, so holding one down steps repeatedly. Their fixed 24x15 size
  // lets the pair stack beside the entry.
  auto arrow = [](Qt::ArrowType type, const char* name, const char* tip) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(type);
    b->setAutoRepeat(true);
    b->setToolTip(QString::fromLatin1(tip));
    b->setFixedSize(24, 15);
    return b;
  };
  auto* up = arrow(Qt::UpArrow, "ResUpBtn", "Next standard value up");
  auto* down = arrow(Qt::DownArrow, "ResDownBtn", "Next standard value down");
  spin->addWidget(up);
  spin->addWidget(down);
  row->addLayout(spin);
  layout->addLayout(row);

  const circuits::Series series = circuits::SeriesFor(tolerance);
  QString note = QStringLiteral("The arrows step through %1 (%2 % resistors).")
                     .arg(QString::fromLatin1(SeriesName(series)),
                          Q(core::TrimZeros(core::FormatFixed(tolerance, 1, 2))));
  // The bullet note is added under the same condition that makes EntryText prepend the bullet: the
  // resistor inventory is in use.
  if (state.useResInventory) note += QStringLiteral("  %1 marks a value in stock.").arg(kBullet);
  stock_ = new QLabel(note);
  stock_->setObjectName(QStringLiteral("SeriesNote"));
  stock_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(stock_);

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

  connect(up, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
  connect(ok, &QPushButton::clicked, this, &TfmAdjRes::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &TfmAdjRes::CancelBtnClick);
  connect(help, &QPushButton::clicked, this,
          [this] { main_.ShowHelp(QStringLiteral("adjust-values.html")); });

  // The value in force: the user's own while one is assigned, else the computed one.
  const double shown = r.UserAssigned ? r.UserValue : r.Value;
  // openingText_ keeps the entry exactly as first shown, so that OK can recognise an untouched
  // entry.
  ResEdit->setText(valid && core::IsUsableValue(shown) ? EntryText(shown) : QString::fromLatin1(kNoValue));
  openingText_ = ResEdit->text();
  ResEdit->selectAll();
  ResEdit->setFocus();
  // Only OK and the arrows depend on valid indices. Cancel and Help always stay usable.
  for (QWidget* w : std::initializer_list<QWidget*>{ok, up, down}) w->setEnabled(valid);
  setFixedSize(sizeHint());
}

// No refusal check comes before the window opens: any existing resistor opens it. The caller
// redraws when Changed is true.
bool TfmAdjRes::Run(TfmMain& main, int stage, int resistor, QWidget* parent) {
  if (!HasResistor(main.State(), stage, resistor)) return false;
  TfmAdjRes dialog(main, stage, resistor, parent);
  dialog.exec();
  return dialog.Changed();
}

// The stock check uses the resistor tolerance as well as the value. The result is the bullet and a
// space when in stock, then the formatted value, then " ohm".
QString TfmAdjRes::EntryText(double ohms) const {
  const core::DesignState& state = main_.State();
  QString text = Q(core::FormatResistance(ohms)) + QStringLiteral(" ohm");
  if (state.useResInventory &&
      circuits::ResistorInStock(state.inventory, state.characteristics.RTolerance, ohms))
    text.prepend(QString(kBullet) + QLatin1Char(' '));
  return text;
}

// Typed text is parsed first. When the text is unparsable or the parsed value is unusable, the
// resistor's user-assigned value is used if present, else its computed one. Stepping from "xx.xx"
// therefore starts at the resistor's own value.
double TfmAdjRes::SpinValue() const {
  if (const auto typed = circuits::ParseResistanceEntry(ResEdit->text().toStdString());
      typed && core::IsUsableValue(*typed))
    return *typed;
  const core::ComponentEntry& r = main_.State().circuits[core::At(stage_)].R[core::At(resistor_)];
  return r.UserAssigned ? r.UserValue : r.Value;
}

void TfmAdjRes::Step(int direction) {
  if (!HasResistor(main_.State(), stage_, resistor_)) return;
  const double from = SpinValue();
  // An unusable starting value beeps and leaves the entry as it was.
  if (!core::IsUsableValue(from)) {
    Beep();
    return;
  }
  const double to = circuits::StepResistorValue(from, main_.State().characteristics.RTolerance, direction);
  // The new value is written through EntryText, so the stock bullet is refreshed for each step.
  ResEdit->setText(EntryText(to));
  ResEdit->setFocus();
}

void TfmAdjRes::keyPressEvent(QKeyEvent* event) {
  // Up and Down arrive here when the focused child does not use them. They are consumed as steps,
  // and all other keys keep the dialog's handling, such as Enter and Escape.
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    Step(event->key() == Qt::Key_Up ? +1 : -1);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfmAdjRes::OKBtnClick() {
  core::DesignState& state = main_.State();
  if (!HasResistor(state, stage_, resistor_)) return;
  // An untouched entry closes without calling the engine, so changed_ stays false and no rounded
  // value is assigned.
  if (ResEdit->text() == openingText_ && openingText_ != QLatin1String(kNoValue)) {
    accept();
    return;
  }
  const circuits::ResistorOutcome out =
      circuits::AdjustResistor(state, stage_, resistor_, ResEdit->text().toStdString());
  // The beep and the messages both come from the engine's outcome.
  if (out.beep) Beep();
  for (const approx::Message& m : out.messages) ShowMessage(main_.Presenter(), this, m);
  // Both a newly applied value and a cleared assignment count as a change that needs a redraw.
  if (out.applied || out.cleared) {
    changed_ = true;
    state.modified = true;
    accept();
    return;
  }
  // Any other outcome keeps the dialog open, with the text selected for correction.
  ResEdit->setFocus();
  ResEdit->selectAll();
}

void TfmAdjRes::CancelBtnClick() {
  reject();
}

}  // namespace tavrin::ui
