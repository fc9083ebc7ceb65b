#pragma once
// A test of the program as a process of its own: the test's X server and a
// folder holding the program, as a user's would.
#include "tests/app/x11/ProgramProcess.h"

#include <gtest/gtest.h>

namespace program_process {

class TProgramFolderTest : public testing::Test {
protected:
  void SetUp() override {
    display = XDisplay();
    ASSERT_FALSE(display.empty()) << "no X server could be started for the test";
    PlaceProgram(folder);
  }

  fs::path Exe() const { return folder.File("welkatidor"); }

  std::string display;
  TTempDir folder;
};

} // namespace program_process
