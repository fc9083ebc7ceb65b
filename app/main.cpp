// The entry routine: the application, the windows in their order, the message
// loop, and the HTTP transactions stopped once the loop has ended.
#include "app/Umain.h"
#include "app/Usmallview.h"
#include "app/Usmallviewhost.h"
#include "app/Usystemconfig.h"
#include "app/Uwizard.h"
#include "app/Uwizardhost.h"
#include "engine/Chttpthread.h"
#include "gif/Gifimage.h"
#include "platform/rtl/Descriptors.h"
#include "platform/rtl/Inifiles.h"
#include "platform/rtl/Messages.h"
#include "platform/ui/Forms.h"
#include "resources/Messagestrings.h"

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

// The settings are read once the one instance's lock is held, and the start
// may be refused a thread before that: it speaks the stored language all the
// same. Reading takes nothing. Settings that cannot be read (no memory for
// them, say) leave the messages English; the start proper reads them again
// and tells what failed.
void SpeakTheStoredLanguage() {
  try {
    const TMemIniFile settings(IniPathFromExe(ParamStr(0)));
    SetMessageLanguage(settings.ReadInteger("Misc", "Language", 0));
  } catch (const std::exception&) {
  }
}

// A start the system refused a thread (what making one throws when it has
// none to give) says so in the program's own words.
void ShowStartFailure(const std::exception& Failure) {
  const auto* refusal = dynamic_cast<const std::system_error*>(&Failure);
  if (refusal == nullptr || refusal->code() != std::errc::resource_unavailable_try_again) {
    Application->ShowException(Failure);
    return;
  }
  const TMessageWords words = ToolkitMessageWords(TToolkitMessage::ThreadRefused);
  Application->MessageBox(words.Text.c_str(), words.Caption.c_str(), MB_OK | MB_ICONERROR);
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
  SpeakTheStoredLanguage();
  // A start that ends in an exception (no memory for a file, say) ran
  // nothing: its exit code says it failed.
  bool started = false;
  try {
    // A start that fails at its first step is told in the program's words.
    Application->Title = "Welka Tidor";
    Application->ProgramWords = &ToolkitMessageWords;
    GifimageInitialization();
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
  } catch (const std::exception& e) {
    ShowStartFailure(e);
  }
  // The windows leave the screen before the requests are stopped.
  Application->HideAllForms();
  StopAllTransactions();
  // The windows go while the rest of the program still stands.
  Application->DestroyComponents();
  GifimageFinalization();
  return started ? ExitCode : 1;
}
