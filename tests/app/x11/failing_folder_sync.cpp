// Runs the command of its arguments as on a file system that offers no folder
// sync (some network and user-space ones): every fsync of a folder fails with
// EINVAL. Its exit code is the command's.
#include "tests/support/Tracing.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  return RunWithFailingCalls(
      [](long call, const std::string& path) {
        std::error_code error;
        return call == SYS_fsync && std::filesystem::is_directory(path, error) ? EINVAL : 0;
      },
      [argv] {
        // A leak check at the end stops the threads through the tracing that
        // this tracer holds: a sanitizer build makes none here.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        execvp(argv[1], argv + 1);
        return 127;
      });
}
