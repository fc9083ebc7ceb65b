// Runs the command of its arguments as on a file system that offers no folder
// sync (some network and user-space ones): every fsync of a folder fails with
// EINVAL. With "--eio FOLDER" first, only the syncs of that folder fail, with
// EIO, as on a failing disk. Its exit code is the command's.
#include "tests/support/Tracing.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const bool eio = argc > 3 && std::strcmp(argv[1], "--eio") == 0;
  const std::string failing = eio ? argv[2] : "";
  char** command = argv + (eio ? 3 : 1);
  if (*command == nullptr)
    return 2;
  return RunWithFailingCalls(
      [eio, failing](long call, const std::string& path) {
        std::error_code error;
        if (call != SYS_fsync || !std::filesystem::is_directory(path, error))
          return 0;
        if (!eio)
          return EINVAL;
        return std::filesystem::equivalent(path, failing, error) ? EIO : 0;
      },
      [command] {
        // A leak check at the end stops the threads through the tracing that
        // this tracer holds: a sanitizer build makes none here.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        execvp(command[0], command);
        return 127;
      });
}
