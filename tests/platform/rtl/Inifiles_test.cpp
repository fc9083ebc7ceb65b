#include "platform/rtl/Inifiles.h"

#include "tests/support/Privileges.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("wt-ini-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "welka.INI").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void Put(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
  std::string Contents() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                             std::filesystem::directory_iterator()));
  }

  std::filesystem::path dir;
  std::string path;
};

} // namespace

TEST_F(IniFileTest, ReadsIgnoringCaseAndTrimming) {
  Put("; written by hand\r\n"
      "orphan=before any section\n"
      "[Connection]\n"
      "  ProxyHost =  proxy.local  \n"
      "ProxyScript=\"http://x/p.pac\"\n"
      "Quoted=' kept inside '\n"
      "Lonely\"=\"\n"
      "[misc]\r\n"
      "Bip=0\r\n"
      "Language=1000\r\n"
      "Empty=\r\n");
  TIniFile ini(path);
  struct Case {
    const char *section, *key, *expected;
  };
  const Case cases[] = {
      {"connection", "PROXYHOST", "proxy.local"},
      {"Connection", "ProxyScript", "http://x/p.pac"},
      {"Connection", "Quoted", " kept inside "},
      {"Connection", "Bip", "default"}, // keys belong to their section
      {"Misc", "Empty", ""},
      {"Misc", "Missing", "default"},
      {"Nowhere", "orphan", "default"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
  EXPECT_FALSE(ini.ReadBool("Misc", "Bip", true));
  EXPECT_TRUE(ini.ReadBool("Misc", "Missing", true));
  EXPECT_EQ(ini.ReadInteger("MISC", "language", 0), 1000);
  EXPECT_TRUE(ini.SectionExists("MISC"));
  EXPECT_FALSE(ini.SectionExists("Hint"));
  EXPECT_TRUE(ini.ValueExists("misc", "empty"));

  TStringList keys;
  ini.ReadSection("misc", keys);
  EXPECT_EQ(keys.CommaText(), "Bip,Language,Empty");
  ini.ReadSections(keys);
  EXPECT_EQ(keys.CommaText(), "Connection,misc");
}

TEST_F(IniFileTest, IntegersFallBackToTheDefaultWhenNotANumber) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"604193827", 604193827},
      {"-25", -25},
      {"+7", 7},
      {"$1F", 31},
      {"0x10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", 99},
      {"12abc", 99},
      {"", 99},
      {"abc", 99},
      {"1 2", 99},
      {"$", 99},
      {"--1", 99},
  };
  for (const auto& c : cases) {
    Put(std::string("[Request]\nTimeOut=") + c.text + "\n");
    EXPECT_EQ(TIniFile(path).ReadInteger("Request", "TimeOut", 99), c.expected) << c.text;
  }
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndReadingCreatesNothing) {
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Connection", "ProxyPort", "80"), "80");
  EXPECT_EQ(ini.ReadInteger("Hint", "Pause", 500), 500);
  EXPECT_FALSE(std::filesystem::exists(path));
  TStringList keys;
  keys.Add("stale");
  ini.ReadSection("Hint", keys);
  EXPECT_EQ(keys.Count(), 0);
}

TEST_F(IniFileTest, WritingKeepsEverythingElse) {
  Put("; comment line\r\n"
      "[Misc]\r\n"
      "Debug=604193827\r\n"
      "bip=1\r\n"
      "Unknown=keep me\r\n"
      "\r\n"
      "[Private.Section]\r\n"
      "a=b\r\n");
  TIniFile ini(path);
  ini.WriteInteger("MISC", "Bip", 0);          // replaces in place
  ini.WriteString("Misc", "Language", "1000"); // new key joins its section
  ini.WriteBool("Request", "Enabled", true);   // new section at the end
  ini.WriteString("private.section", "A", "c");
  EXPECT_EQ(Contents(), "; comment line\r\n"
                        "[Misc]\r\n"
                        "Debug=604193827\r\n"
                        "Bip=0\r\n"
                        "Unknown=keep me\r\n"
                        "Language=1000\r\n"
                        "\r\n"
                        "[Private.Section]\r\n"
                        "A=c\r\n"
                        "\r\n"
                        "[Request]\r\n"
                        "Enabled=1\r\n");
  EXPECT_EQ(TIniFile(path).ReadInteger("misc", "debug", 0), 604193827);
  EXPECT_EQ(FilesInDir(), 1u); // no temporary file left behind
}

// A byte-order mark that an editor put before the first section is no part
// of its header: the section is read, and a write keeps it one section.
TEST_F(IniFileTest, AByteOrderMarkIsPassedOver) {
  const std::string text = "[Main.Window]\r\nLeft=100\r\nTop=120\r\n";
  const auto check = [&](TCustomIniFile& ini) {
    EXPECT_EQ(ini.ReadInteger("Main.Window", "Left", 25), 100);
    EXPECT_EQ(ini.ReadInteger("Main.Window", "Top", 25), 120);
    ini.WriteInteger("Main.Window", "Left", 7);
    ini.UpdateFile();
    EXPECT_EQ(Contents(), "[Main.Window]\r\nLeft=7\r\nTop=120\r\n");
  };
  Put("\xEF\xBB\xBF" + text);
  TIniFile direct(path);
  check(direct);
  Put("\xEF\xBB\xBF" + text);
  TMemIniFile memory(path);
  check(memory);
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
  Put("[A]\nx=1\ny=2\n[B]\nz=3\n");
  TIniFile ini(path);
  ini.DeleteKey("a", "X");
  ini.DeleteKey("a", "missing");
  ini.EraseSection("Nowhere");
  EXPECT_EQ(Contents(), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
  ini.EraseSection("A");
  EXPECT_EQ(Contents(), "[B]\r\nz=3\r\n");
  EXPECT_EQ(ini.ReadString("A", "y", "gone"), "gone");
}

TEST_F(IniFileTest, WriteIntoNewFileAndBackKeepsTheValue) {
  TIniFile ini(path);
  const AnsiString values[] = {"caf\xE9 \x80", "a=b", "", "0"};
  for (const auto& v : values) {
    ini.WriteString("Font.Normal", "Name", v);
    EXPECT_EQ(TIniFile(path).ReadString("font.normal", "name", "?"), v);
  }
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFile) {
  const std::string old = "[Misc]\r\nBip=1\r\nUnknown=keep me\r\n";
  Put(old);
  TIniFile ini(path);

  // A file size limit makes the rewrite fail half-way, as a full disk would.
  {
    TFileSizeLimit full(static_cast<off_t>(old.size() + 8));
    EXPECT_THROW(ini.WriteString("Misc", "Big", std::string(200, 'x')), EIniFileException);
  }

  EXPECT_EQ(Contents(), old);
  EXPECT_EQ(FilesInDir(), 1u);

  TIniFile nowhere((dir / "no" / "such" / "x.ini").string());
  EXPECT_THROW(nowhere.WriteInteger("A", "b", 1), EIniFileException);
}

// A settings file that is there but cannot be read is never rebuilt from
// nothing: reads give the defaults, every change is refused, and the file (or
// whatever stands at its name) stays as it was. Unreadable here means a
// folder at its name, a file of another user's that only they may read, and a
// file an editor saved in UTF-16, with or without its mark, or that holds a
// NUL byte: no 8-bit reading can take its text.
TEST_F(IniFileTest, AnUnreadableFileIsNeverWrittenOver) {
  const std::string old = "[Misc]\r\nBip=0\r\nLanguage=1000\r\n";
  // Every check the child makes: 0 when all hold, else the first that fails.
  const auto checks = [this] {
    TIniFile ini(path);
    if (!ini.Unreadable())
      return 1;
    if (ini.ReadInteger("Misc", "Language", 7) != 7 || ini.SectionExists("Misc"))
      return 2;
    try {
      ini.WriteInteger("Misc", "Language", 0);
      return 3;
    } catch (const EIniFileException&) {
    }
    try {
      ini.EraseSection("Misc");
      return 4;
    } catch (const EIniFileException&) {
    }
    return 0;
  };

  std::filesystem::create_directory(path);
  EXPECT_EQ(checks(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_TRUE(std::filesystem::is_empty(path));
  std::filesystem::remove(path);

  // The folder lets anybody make and rename files, so only the care of the
  // writer keeps the file.
  Put(old);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  EXPECT_EQ(RunAsNobody(checks), 0);
  EXPECT_EQ(Contents(), old);
  EXPECT_EQ(FilesInDir(), 1u);
  EXPECT_FALSE(TIniFile(path).Unreadable()) << "its owner still reads it";
  EXPECT_FALSE(TIniFile((dir / "missing.INI").string()).Unreadable());

  const struct {
    const char* What;
    std::string Text;
  } refused[] = {
      {"UTF-16, little-endian", std::string("\xFF\xFE[\0M\0i\0s\0c\0]\0\r\0\n\0", 18)},
      {"UTF-16, big-endian", std::string("\xFE\xFF\0[\0M\0i\0s\0c\0]\0\r\0\n", 18)},
      {"UTF-16 without a mark, little-endian", std::string("[\0M\0i\0s\0c\0]\0\r\0\n\0", 16)},
      {"UTF-16 without a mark, big-endian", std::string("\0[\0M\0i\0s\0c\0]\0\r\0\n", 16)},
      {"a NUL in a value", old + std::string("Bip=\0\r\n", 7)},
  };
  for (const auto& file : refused) {
    SCOPED_TRACE(file.What);
    Put(file.Text);
    EXPECT_EQ(checks(), 0);
    TMemIniFile memory(path);
    EXPECT_TRUE(memory.Unreadable());
    EXPECT_THROW(memory.UpdateFile(), EIniFileException);
    EXPECT_EQ(Contents(), file.Text);
    EXPECT_EQ(FilesInDir(), 1u);
  }
}

// A NUL byte written in a name or a value would make the file one that can
// no longer be read: it is written as a blank, and the file reads on.
TEST_F(IniFileTest, ANulWrittenBecomesABlank) {
  using namespace std::string_literals;
  TMemIniFile memory(path);
  memory.WriteString("Connection", "ProxyHost", "proxy\0host"s);
  memory.UpdateFile();
  TIniFile ini(path);
  ini.WriteString("Misc\0"s, "Na\0me"s, "x\0"s);
  EXPECT_EQ(Contents().find('\0'), std::string::npos) << Contents();
  EXPECT_FALSE(ini.Unreadable());
  EXPECT_EQ(ini.ReadString("Connection", "ProxyHost", "none"), "proxy host");
  EXPECT_EQ(ini.ReadString("Misc", "Na me", "none"), "x");
}

// The in-memory file reads the file once and writes it once, on UpdateFile:
// the same changes give the same bytes as the file written at every change,
// and until the update the file on disk stays as it was.
TEST_F(IniFileTest, TheInMemoryFileWritesEveryChangeAtOnceOnUpdate) {
  const std::string old = "; comment line\r\n[Misc]\r\nDebug=604193827\r\nbip=1\r\n"
                          "\r\n[Gone]\r\nx=1\r\n[Private.Section]\r\na=b\r\nz=9\r\n";
  const auto change = [](TCustomIniFile& ini) {
    ini.WriteInteger("MISC", "Bip", 0);
    ini.WriteString("Misc", "Language", "1000");
    ini.WriteBool("Request", "Enabled", true);
    ini.EraseSection("gone");
    ini.DeleteKey("Private.Section", "Z");
    ini.WriteString("private.section", "A", "c");
  };
  Put(old);
  TIniFile direct(path);
  change(direct);
  const std::string expected = Contents();

  Put(old);
  TMemIniFile ini(path);
  change(ini);
  EXPECT_EQ(Contents(), old) << "a change reached the file before the update";
  EXPECT_EQ(ini.ReadInteger("Misc", "Language", 0), 1000);
  EXPECT_FALSE(ini.SectionExists("Gone"));
  EXPECT_FALSE(ini.ValueExists("Private.Section", "z"));
  ini.UpdateFile();
  EXPECT_EQ(Contents(), expected);
  EXPECT_EQ(FilesInDir(), 1u);
}

// On a full disk the update fails as a whole: the old file stays, every byte
// of it, and no temporary file is left.
TEST_F(IniFileTest, AFailedUpdateLeavesAllOfTheOldFile) {
  const std::string old = "[Misc]\r\nBip=1\r\n";
  Put(old);
  TMemIniFile ini(path);
  for (int i = 0; i < 40; ++i)
    ini.WriteInteger("Keys", "Key" + std::to_string(i), i);
  {
    TFileSizeLimit full(static_cast<off_t>(old.size() + 64));
    EXPECT_THROW(ini.UpdateFile(), EIniFileException);
  }
  EXPECT_EQ(Contents(), old);
  EXPECT_EQ(FilesInDir(), 1u);
  ini.UpdateFile();
  EXPECT_EQ(TIniFile(path).ReadInteger("Keys", "Key39", 0), 39);
}

// An in-memory file over a file that cannot be read refuses every change and
// the update, so that the file is never rebuilt from nothing.
TEST_F(IniFileTest, TheInMemoryFileNeverWritesOverAnUnreadableFile) {
  std::filesystem::create_directory(path);
  TMemIniFile ini(path);
  EXPECT_TRUE(ini.Unreadable());
  EXPECT_EQ(ini.ReadInteger("Misc", "Language", 7), 7);
  EXPECT_THROW(ini.WriteInteger("Misc", "Language", 0), EIniFileException);
  EXPECT_THROW(ini.UpdateFile(), EIniFileException);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_TRUE(std::filesystem::is_empty(path));
}
