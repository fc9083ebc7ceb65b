#pragma once
// A test of the program as a process of its own: the test's X server and a
// folder holding the program, as a user's would.
#include "tests/app/x11/ProgramProcess.h"
#include "tests/engine/NewsPages.h"
#include "tests/support/NginxServer.h"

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

// One page of six dated items, harbour.html, on an nginx of its own.
struct THarbourSite {
  THarbourSite() : nginx(Served(pages)) {}

  TTempDir pages;
  TNginxServer nginx;

private:
  static TNginxOptions Served(const TTempDir& pages) {
    pages.Write("harbour.html", DatedTablePage("harbour", 6));
    TNginxOptions options;
    options.DocumentRoot = pages.Path();
    return options;
  }
};

} // namespace program_process
