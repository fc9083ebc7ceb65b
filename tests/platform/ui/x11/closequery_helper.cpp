// A program with one main form, for the tests of the ways a program is ended
// from outside. It appends "query" to the file named by its argument each
// time the form's OnCloseQuery runs and "end" when its loop has ended, prints
// "ready" once its window is up, and exits with ExitCode (0 unless a close
// says otherwise) after a normal end. With "throw" after its title, its
// OnCloseQuery throws once it has written, as a close whose save breaks.
#include "platform/ui/Forms.h"
#include "platform/ui/Timers.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4)
    return 2;
  const std::string marker = argv[1];
  const bool throws = argc == 4 && std::string(argv[3]) == "throw";
  Application->Initialize();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(argv[2]);
  form->SetBounds(40, 40, 160, 100);
  form->OnCloseQuery = [&](TObject*, bool& canClose) {
    std::ofstream(marker, std::ios::app) << "query\n";
    canClose = true;
    if (throws)
      throw std::runtime_error("the save broke");
  };
  TTimer ready(nullptr);
  ready.SetInterval(300);
  ready.SetOnTimer([&](TObject*) {
    ready.SetEnabled(false);
    std::printf("ready\n");
    std::fflush(stdout);
  });
  Application->Run();
  std::ofstream(marker, std::ios::app) << "end\n";
  return ExitCode;
}
