/*
 * Renders named scenes of the application into PNG files. ScreenshotScenes lists every scene name,
 * and SaveSceneScreenshot drives the main window into the named scene and grabs one widget. The
 * name goes first to the graph and calculation helpers, which set an out flag when the name is
 * theirs. It then goes to the tuning, gain and value-dialog helpers by list membership, and any
 * name left is handled here. Each scene is reached with the same window calls and button clicks a
 * user would make. An unknown name, or a window that cannot be found, gives false.
 */
#include "ui/Screenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include "stages/Workflow.h"
#include "ui/FileDialogs.h"
#include "ui/CalcScreenshots.h"
#include "ui/ValueDialogScreenshots.h"
#include "ui/GainScreenshots.h"
#include "ui/TuningScreenshots.h"
#include "ui/GraphScreenshots.h"
#include "ui/HelpWindow.h"
#include "ui/SchematicSheet.h"
#include "ui/TfmACrit.h"
#include "ui/TfmCascade.h"
#include "ui/TfmCirSel.h"
#include "ui/TfmDbConv.h"
#include "ui/TfmMain.h"
#include "ui/TfmPairs.h"
#include "ui/TfmParEnt.h"
#include "ui/TfmStrategy.h"
#include "ui/TfmTransfer.h"
#include "ui/TfmUser.h"

namespace tavrin::ui {

namespace {

// Runs the event loop five times so that the layout, show and paint events posted by the last
// calls have reached the widgets before a grab.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Grabs what the widget currently shows, after settling, and writes it as PNG. The result is false
// when the file could not be written.
bool Save(QWidget& widget, const QString& fileName) {
  Settle();
  return widget.grab().save(fileName, "PNG");
}

}  // namespace

// Lists the names handled directly by SaveSceneScreenshot, followed by each helper's own list.
// Every name here is routed by SaveSceneScreenshot, so a new scene must be added both here and
// there.
QStringList ScreenshotScenes() {
  return QStringList{QStringLiteral("main"),
          QStringLiteral("requirements"),
          QStringLiteral("requirements-highpass"),
          QStringLiteral("requirements-bandpass"),
          QStringLiteral("requirements-bandstop"),
          QStringLiteral("results-lowpass"),
          QStringLiteral("results-bandstop"),
          QStringLiteral("save-dialog"),
          QStringLiteral("open-dialog"),
          QStringLiteral("dbconv"),
          QStringLiteral("help"),
          QStringLiteral("strategy"),
          QStringLiteral("user-defined"),
          QStringLiteral("transfer"),
          QStringLiteral("schematics"),
          QStringLiteral("pairing"),
          QStringLiteral("cascading"),
          QStringLiteral("criteria"),
          QStringLiteral("selection")} +
         GraphScenes() + CalculationScenes() + TuningScenes() + GainScenes() + ValueDialogScenes();
}

namespace {

// Enters sections in the user-defined window as a user does: the radio buttons (by
// object name), the values in NumEdit1..5 (empty: left alone), then Add.
void EnterSections(TfmUser& user, const QList<QStringList>& sections) {
  // Each section row holds three button object names at positions 0..2 and five field texts at
  // 3..7, so every row needs all eight entries.
  for (const QStringList& section : sections) {
    for (int i = 0; i < 3; ++i)
      if (auto* button = user.findChild<QAbstractButton*>(section[i])) button->click();
    // The five texts go to NumEdit1..NumEdit5 in order. An empty text leaves that field as it was,
    // as in the second section, where only the first field gets a value.
    for (int f = 0; f < 5; ++f)
      if (!section[3 + f].isEmpty())
        user.findChild<QWidget*>(QStringLiteral("NumEdit%1").arg(f + 1))->setProperty("text", section[3 + f]);
    if (auto* add = user.findChild<QAbstractButton*>(QStringLiteral("AddBtn"))) add->click();
  }
}

// Starts a user-defined design and enters three sections through the window's own controls. It
// then selects section 1 and calls ReadOut with 1000 before grabbing the whole main window rather
// than the user window.
bool SaveUserDefinedScene(TfmMain& main, const QString& fileName) {
  main.StartDesign(core::FilterKind::UserDefined);
  TfmUser& user = *main.UserWindow();
  // A third-order lowpass with a notch above its band, in Hz: a pole pair, a real pole
  // and a notch, entered by Q and frequency.
  EnterSections(user, {{"RB2", "RB3", "RB7", "1.3", "1000", "", "", "1.0"},
                       {"RB1", "RB3", "", "1200", "", "", "", "1.0"},
                       {"RB2", "RB6", "RB7", "2", "3000", "4000", "", "1.0"}});
  user.SelectSection(1);
  user.ReadOut(1000);
  return Save(main, fileName);
}

bool SaveTransferScene(TfmMain& main, const QString& fileName) {
  main.StartDesign(core::FilterKind::Lowpass);
  // The requirements are calculated first, because the stages are advanced from the ideal graphs
  // that this calculation produces.
  main.RequirementsWindow()->CalcBtnClick();
  // The automatic pairing and cascading of the elliptic approximation give the stages.
  core::DesignState& s = main.State();
  // Both automatic flags are set before advancing, so NextFromIdealGraphs builds the stages
  // without stopping at the pairing and cascading windows. The menus are then refreshed so that
  // the command states match the advanced design.
  s.pairingAutomatic = s.cascadingAutomatic = true;
  stages::NextFromIdealGraphs(s, static_cast<int>(core::Approximation::Elliptic));
  main.UpdateCommandStates();
  main.ShowTransferFunction();
  return Save(*main.TransferWindow(), fileName);
}

}  // namespace

namespace {

// Clicks the button with this object name when the window has one, and does nothing otherwise.
void ClickButton(QWidget& window, const char* name) {
  if (auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name))) button->click();
}

// An elliptic lowpass of order 5 (two notch stages and a first-order stage) taken to the
// stage windows, with the Options menu set for pairing and cascading by hand.
void StartStageScene(TfmMain& main, bool pairByHand) {
  // Pairing is set by hand only when pairByHand is true, and Automatic1 is triggered otherwise.
  // Userinteractive2 is triggered in both cases. An action that is not found is skipped.
  for (const char* name : {pairByHand ? "Userinteractive1" : "Automatic1", "Userinteractive2"})
    if (auto* action = main.findChild<QAction*>(QString::fromLatin1(name))) action->trigger();
  main.StartDesign(core::FilterKind::Lowpass);
  TfmParEnt& entry = *main.RequirementsWindow();
  // Two requirement fields are overwritten before Calc, so that the calculation yields the order-5
  // elliptic lowpass the stage scenes rely on.
  entry.findChild<QWidget*>(QStringLiteral("NumEdit2"))->setProperty("text", QStringLiteral("40"));
  entry.findChild<QWidget*>(QStringLiteral("NumEdit4"))->setProperty("text", QStringLiteral("1.5"));
  entry.CalcBtnClick();
  entry.BitBtn1Click();
  // The Elliptic radio button of the graphs, then their Next.
  QWidget& graphs = *main.Pages()->currentWidget();
  ClickButton(graphs, "ApproxRadio3");
  ClickButton(graphs, "NextBtn");
}

// Clicks list rows by their entry numbers, as the user selects them.
void SelectRows(QWidget& window, const char* list, std::initializer_list<int> entries) {
  // Rows are matched by the entry number stored in column 0 under Qt::UserRole, not by their
  // position, so the row order of the list does not matter. Selecting only adds to the selection,
  // and rows already selected stay selected. A list that is not found does nothing.
  auto* tree = window.findChild<QTreeWidget*>(QString::fromLatin1(list));
  if (!tree) return;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    for (int e : entries)
      if (item->data(0, Qt::UserRole).toInt() == e) item->setSelected(true);
  }
}

// The pairing scene pairs pole 1 with zero 2 by hand, then selects pole 2 and zero 1 without
// adding them. The other three names share the automatic start and select stage 3 in StageList.
// "cascading" grabs at that point, "selection" moves on and shows candidate 3, and any other name
// opens the criteria window.
bool SaveStageScene(TfmMain& main, const QString& scene, const QString& fileName) {
  if (scene == QLatin1String("pairing")) {
    // One stage made, the next one selected and ready for Add.
    StartStageScene(main, true);
    TfmPairs& pairs = *main.PairingWindow();
    SelectRows(pairs, "PoleList", {1});
    SelectRows(pairs, "ZeroList", {2});
    ClickButton(pairs, "AddBtn");
    SelectRows(pairs, "PoleList", {2});
    SelectRows(pairs, "ZeroList", {1});
    return Save(main, fileName);
  }
  StartStageScene(main, false);
  TfmCascade& cascade = *main.CascadingWindow();
  SelectRows(cascade, "StageList", {3});
  if (scene == QLatin1String("cascading")) return Save(main, fileName);
  if (scene == QLatin1String("selection")) {
    ClickButton(cascade, "NextBtn");
    // The third circuit of the first stage forces its own gain: the panel shows it in red.
    main.CircuitSelectionWindow()->ShowCandidate(3);
    return Save(main, fileName);
  }
  ClickButton(cascade, "CriteriaBtn");
  // The criteria window is looked up among main's children after the click. If none exists, the
  // result is false and nothing is grabbed.
  auto* criteria = main.findChild<TfmACrit*>();
  return criteria && Save(*criteria, fileName);
}

}  // namespace

bool SaveSceneScreenshot(TfmMain& main, const QString& scene, const QString& fileName) {
  // Showing and settling main first gives every helper realised widgets to find, click and grab.
  if (!main.isVisible()) main.show();
  Settle();
  // The graph helper's result counts only when it has set graphScene. Otherwise the name belongs
  // elsewhere and its return value says nothing.
  bool graphScene = false;
  const bool graphSaved = SaveGraphScene(main, scene, fileName, graphScene);
  if (graphScene) return graphSaved;
  bool calcScene = false;
  const bool calcSaved = SaveCalculationScene(main, scene, fileName, calcScene);
  if (calcScene) return calcSaved;
  if (TuningScenes().contains(scene)) return SaveTuningScene(main, scene, fileName);
  if (GainScenes().contains(scene)) return SaveGainScene(main, scene, fileName);
  if (ValueDialogScenes().contains(scene)) return SaveValueDialogScene(main, scene, fileName);
  if (scene == QLatin1String("main")) return Save(main, fileName);
  if (scene.startsWith(QLatin1String("requirements"))) {
    // section('-', 1) takes everything after the first dash. "requirements" gives an empty kind,
    // which is treated as lowpass, and "requirements-bandstop" gives "bandstop". An unknown kind
    // returns false before any design is started.
    const QString kind = scene.section(QLatin1Char('-'), 1);
    if (kind.isEmpty() || kind == QLatin1String("lowpass")) {
      main.StartDesign(core::FilterKind::Lowpass);
    } else if (kind == QLatin1String("highpass")) {
      main.StartDesign(core::FilterKind::Highpass);
    } else if (kind == QLatin1String("bandpass")) {
      main.StartDesign(core::FilterKind::Bandpass);
    } else if (kind == QLatin1String("bandstop")) {
      main.StartDesign(core::FilterKind::Bandstop);
    } else {
      return false;
    }
    return Save(main, fileName);
  }
  if (scene == QLatin1String("results-lowpass") || scene == QLatin1String("results-bandstop")) {
    main.StartDesign(scene.endsWith(QLatin1String("lowpass")) ? core::FilterKind::Lowpass
                                                              : core::FilterKind::Bandstop);
    main.RequirementsWindow()->CalcBtnClick();
    return Save(main, fileName);
  }
  if (scene == QLatin1String("save-dialog") || scene == QLatin1String("open-dialog")) {
    // Only the save dialog is shown over a freshly calculated lowpass design. The open dialog
    // appears over whatever design main holds.
    const bool save = scene.startsWith(QLatin1String("save"));
    if (save) {
      main.StartDesign(core::FilterKind::Lowpass);
      main.RequirementsWindow()->CalcBtnClick();
    }
    // The dialog is owned here and destroyed when the function returns, after the grab.
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(&main, save ? main.SaveDesignRequest() : main.OpenDesignRequest(), save);
    dialog->show();
    return Save(*dialog, fileName);
  }
  if (scene == QLatin1String("dbconv")) {
    // The converter exists only during this call. Its first field gets 6 and SpeedButton2 is
    // clicked before the grab, so the picture shows the window after that entry.
    TfmDbConv converter(main.Presenter(), &main);
    converter.show();
    converter.findChild<QWidget*>(QStringLiteral("NumEdit1"))->setProperty("text", QStringLiteral("6"));
    if (auto* vv = converter.findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))) vv->click();
    return Save(converter, fileName);
  }
  if (scene == QLatin1String("help")) {
    main.ShowHelp(QStringLiteral("approximations.html"));
    return Save(*main.Help(), fileName);
  }
  // Only the file name is passed, so this scene does not depend on the state of main.
  if (scene == QLatin1String("schematics")) return SaveSchematicContactSheet(fileName);
  if (scene == QLatin1String("user-defined")) return SaveUserDefinedScene(main, fileName);
  if (scene == QLatin1String("transfer")) return SaveTransferScene(main, fileName);
  if (scene == QLatin1String("pairing") || scene == QLatin1String("cascading") ||
      scene == QLatin1String("criteria") || scene == QLatin1String("selection"))
    return SaveStageScene(main, scene, fileName);
  if (scene == QLatin1String("strategy")) {
    // The strategy window is found among main's children after ShowStrategy. If none is found, the
    // scene gives false.
    main.ShowStrategy(2);
    auto* window = main.findChild<TfmStrategy*>();
    return window && Save(*window, fileName);
  }
  return false;
}

}  // namespace tavrin::ui
