// What the user is told of the program's saves: each warning once for the
// run, and every text in the language the program speaks.
#include "engine/Savereport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Messages.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<std::string> Boxes;
int RecordBox(const char* text, const char* caption, int) {
  Boxes.push_back(std::string(caption) + ": " + text);
  return IDOK;
}

class SaveReport : public testing::Test {
protected:
  void SetUp() override {
    Boxes.clear();
    SetMessageBoxHook(RecordBox);
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    SetMessageLanguage(0);
  }
  TTempDir dir;
};

// A file system that syncs no folder is told of once, whichever file and
// folder of it a save meets first, and the save counts; page copies that a
// failing disk could not sync, and page copies that could not be written (a
// full disk fails every one after the first), are told of once per folder
// each, as errors.
TEST_F(SaveReport, EachWarningIsToldOnceForTheRun) {
  dir.Write("a/x", "");
  dir.Write("b/y", "");
  for (const char* file : {"a/x", "b/y", "a/x"})
    EXPECT_TRUE(ReportSave(msgNewsFile, dir.File(file), TSafeWrite::NoFolderSync)) << file;
  for (const char* file : {"a/x", "a/x", "b/y"})
    ReportCopySave(dir.File(file), TSafeWrite::Unsynced);
  for (const char* file : {"b/y", "b/new", "a/new", "a/x", "b/y"})
    ReportCopySave(dir.File(file), TSafeWrite::OldKept);
  const auto notWritten = [this](const char* folder) {
    return "Error: A page copy could not be written in the folder '" + dir.File(folder) +
           "'; the disk may be full. Page changes are still listed, but those whose copy could "
           "not be written have no link to one.";
  };
  EXPECT_EQ(Boxes, (std::vector<std::string>{
                       "Warning: The folder '" + dir.File("a") +
                           "' cannot be synced to the disk: its file system does not offer it. "
                           "Files are saved there, but a power cut may still undo the last saves.",
                       "Error: The page copies in the folder '" + dir.File("a") +
                           "' could not be synced to the disk: a power cut may still lose them.",
                       "Error: The page copies in the folder '" + dir.File("b") +
                           "' could not be synced to the disk: a power cut may still lose them.",
                       notWritten("b"), notWritten("a")}));

  Boxes.clear();
  SetMessageLanguage(1000);
  ReportCopySave(dir.File("c/z"), TSafeWrite::OldKept);
  EXPECT_EQ(Boxes, std::vector<std::string>{
                       "Erreur: Une copie de page n'a pas pu \352tre \351crite dans le dossier '" +
                       dir.File("c") +
                       "' ; le disque est peut-\352tre plein. Les changements de pages restent "
                       "list\351s, mais ceux dont la copie n'a pas pu \352tre \351crite n'ont "
                       "pas de lien vers elle."});
}

// A failed save says what it left, and that the memory ran out when it did,
// in the language set: a base with no table of its own speaks English.
TEST_F(SaveReport, AFailedSaveSaysWhatItLeftInTheProgramsLanguage) {
  const std::string there = dir.Write("there.INI", "old");
  const std::string none = dir.File("none.INI");
  struct Case {
    int Language;
    std::string File;
    TSafeWrite Outcome;
    std::string Box;
  };
  const Case cases[] = {
      {0, there, TSafeWrite::OldKept,
       "Error: Failed to save the settings file '{}'; the file there before is unchanged."},
      {0, none, TSafeWrite::OldKept,
       "Error: Failed to save the settings file '{}'; nothing was "
       "written."},
      {2000, there, TSafeWrite::Unsynced,
       "Error: Failed to save the settings file '{}': it was written but could not be synced to "
       "the disk; a power cut may still undo it."},
      {1000, there, TSafeWrite::OldKept,
       "Erreur: \311chec de l'enregistrement du fichier des param\350tres '{}' ; le fichier qui "
       "s'y trouvait reste inchang\351."},
      {1000, none, TSafeWrite::OldKept,
       "Erreur: \311chec de l'enregistrement du fichier des "
       "param\350tres '{}' ; rien n'a \351t\351 \351crit."},
      {0, there, TSafeWrite::NoMemory,
       "Error: Failed to save the settings file '{}': the program ran out of memory; the file "
       "there before is unchanged."},
      {0, none, TSafeWrite::NoMemory,
       "Error: Failed to save the settings file '{}': the program ran out of memory; nothing was "
       "written."},
      {1000, there, TSafeWrite::NoMemory,
       "Erreur: \311chec de l'enregistrement du fichier des param\350tres '{}' : le programme "
       "manque de m\351moire ; le fichier qui s'y trouvait reste inchang\351."},
      {1000, none, TSafeWrite::NoMemory,
       "Erreur: \311chec de l'enregistrement du fichier des param\350tres '{}' : le programme "
       "manque de m\351moire ; rien n'a \351t\351 \351crit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Box);
    Boxes.clear();
    SetMessageLanguage(c.Language);
    EXPECT_FALSE(ReportSave(msgSettingsFile, c.File, c.Outcome));
    std::string box = c.Box;
    box.replace(box.find("{}"), 2, c.File);
    EXPECT_EQ(Boxes, std::vector<std::string>{box});
  }
}

} // namespace
