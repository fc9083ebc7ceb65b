// The entry routine: the application, the windows in their order, the message
// loop, and the HTTP transactions stopped once the loop has ended.
#include "app/Umain.h"
#include "app/Usmallview.h"
#include "app/Usmallviewhost.h"
#include "app/Uwizard.h"
#include "app/Uwizardhost.h"
#include "engine/Chttpthread.h"
#include "gif/Gifimage.h"
#include "platform/rtl/Descriptors.h"
#include "platform/ui/Forms.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

namespace {

// Without a display the windows would run where nobody sees them, holding the
// one instance's lock for ever. Nothing has been taken yet; the toolkit may be
// half started.
[[noreturn]] void EndForWantOfADisplay(const char* Problem) {
  std::fprintf(stderr, "Welka Tidor needs a display: %s\n", Problem);
  std::fflush(stderr);
  std::_Exit(1);
}

} // namespace

int main() {
  // Sorted lists follow the user's collation.
  std::setlocale(LC_COLLATE, "");
  // Before the toolkit takes its first descriptor: at its limit it waits
  // for ever on the display or traps.
  const AnsiString descriptorProblem = RaiseDescriptorLimit();
  if (!descriptorProblem.empty()) {
    std::fprintf(stderr, "Welka Tidor cannot run: %s\n", descriptorProblem.c_str());
    return 1;
  }
  TApplication::OpenDisplay(&EndForWantOfADisplay);
  // A start that ends in an exception (no memory for a file, say) ran
  // nothing: its exit code says it failed.
  bool started = false;
  try {
    GifimageInitialization();
    Application->Title = "Welka Tidor";
    Application->Initialize();
    Application->CreateForm(frmMain);
    // A second instance has ended itself while the main window was built.
    if (!Application->Terminated()) {
      Application->CreateForm(frmWizard);
      ConnectWizardToMain(frmWizard, frmMain);
      Application->CreateForm(frmSmallView);
      ConnectSmallViewToMain(frmSmallView);
    }
    started = true;
    Application->Run();
  } catch (const std::system_error& e) {
    // A thread the start makes for itself, refused by the system, ends the
    // start as a refused toolkit thread does: in words that say so, not in
    // the bare reason the system gives.
    if (e.code() == std::errc::resource_unavailable_try_again)
      Application->EndWithRefusedThread();
    Application->ShowException(e);
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  // The windows leave the screen before the requests are stopped.
  Application->HideAllForms();
  StopAllTransactions();
  // The windows go while the rest of the program still stands.
  Application->DestroyComponents();
  GifimageFinalization();
  return started ? ExitCode : 1;
}
