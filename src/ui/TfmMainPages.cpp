// The main window's part in moving between the design windows and in opening help, the
// guidance pages and the tools.
#include <QStackedWidget>

#include "ui/TfmCalc.h"
#include "ui/TfmCirSel.h"
#include "ui/TfmGraph.h"
#include "ui/HelpWindow.h"
#include "ui/TfmCascade.h"
#include "ui/TfmDbConv.h"
#include "ui/TfmMain.h"
#include "ui/TfmPairs.h"
#include "ui/TfmParEnt.h"
#include "ui/TfmStrategy.h"
#include "ui/TfmTransfer.h"
#include "ui/TfmUser.h"

namespace tavrin::ui {

// ---------------------------------------------------------------------------------------
// The design windows

void TfmMain::ShowRequirements() {
  // Unlike the graph and user-defined pages, this page updates its copy command itself instead of
  // calling SetCopyTargetHidden.
  pages_->setCurrentWidget(parEnt_);
  parEnt_->UpdateCopyCommand();
}

void TfmMain::ShowGraphs() {
  pages_->setCurrentWidget(graphs_);
  graphs_->ShowWindow();
  SetCopyTargetHidden(false);
}

void TfmMain::ShowUserDefined() {
  pages_->setCurrentWidget(user_);
  SetCopyTargetHidden(false);
}

void TfmMain::ShowTransferFunction() {
  // The window keeps its place beside the design; asking again brings it to the front
  // with the stages as they are now.
  if (transfer_->isVisible()) transfer_->Refresh();
  transfer_->show();
  transfer_->raise();
  transfer_->activateWindow();
}

void TfmMain::RefreshDesignWindows() {
  // Only the page now on the stack is refreshed; the other pages keep what they last showed, and a
  // page not listed here gets nothing.
  QWidget* page = pages_->currentWidget();
  if (page == parEnt_) {
    parEnt_->RefreshForUnit();
  } else if (page == user_) {
    user_->RefreshForUnit();
  } else if (page == graphs_) {
    graphs_->RefreshForUnit();
  } else if (page == pairs_) {
    pairs_->Refresh();
  } else if (page == cascade_) {
    cascade_->Refresh();
  } else if (page == cirSel_) {
    cirSel_->Refresh();
  } else if (page == calc_) {
    calc_->Refresh();
  }
}

// ---------------------------------------------------------------------------------------
// Help, guidance, tools

std::filesystem::path TfmMain::HelpFolder() const {
  // Paths already held in paths_ win; otherwise they are resolved again on each call, and if that
  // fails the relative "help" folder is used, which depends on the working directory.
  const std::optional<core::Paths> paths = paths_ ? paths_ : core::ResolvePaths();
  return paths ? paths->programData / "help" : std::filesystem::path("help");
}

HelpWindow* TfmMain::Help() const {
  // Stays null until one of the ShowHelp methods has created the window.
  return help_;
}

void TfmMain::ShowHelp(const QString& page) {
  // The help window is made on first use, parented to this window, and reused by every later help
  // request.
  if (!help_) help_ = new HelpWindow(HelpFolder(), this);
  help_->ShowPage(page);
}

void TfmMain::ShowHelpContents() {
  if (!help_) help_ = new HelpWindow(HelpFolder(), this);
  help_->ShowContents();
}

void TfmMain::ShowHelpSearch() {
  if (!help_) help_ = new HelpWindow(HelpFolder(), this);
  help_->ShowSearch();
}

void TfmMain::ShowHelpOnHelp() {
  // Goes through ShowHelp so that the window is created when needed.
  ShowHelp(QString::fromLatin1(HelpWindow::kHelpOnHelpPage));
}

void TfmMain::ShowStrategy(int page) {
  // A new window is made on each call and no pointer is kept; WA_DeleteOnClose frees it when it
  // closes.
  auto* window = new TfmStrategy(HelpFolder() / "strategy", this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->ShowPage(page);
  window->open();
}

void TfmMain::ShowDbConverter() {
  // presenter_ is dereferenced, so it must be set before the converter is asked for.
  auto* converter = new TfmDbConv(*presenter_, this);
  converter->setAttribute(Qt::WA_DeleteOnClose);
  converter->open();
}

}  // namespace tavrin::ui
