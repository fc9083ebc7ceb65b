// The program's own messages in both its languages.
#include "resources/Messagestrings.h"

#include "platform/rtl/Resources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The %n of a text.
std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> found;
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
    found.insert(text.substr(at, 2));
  return found;
}

// Every message has its French text, which takes the same arguments.
TEST(MessageStrings, EachMessageHasItsFrenchTextWithTheSameArguments) {
  MessageText(msgError);
  for (unsigned id = msgError; id <= msgPageNoMemory; ++id) {
    SCOPED_TRACE(id);
    const std::string english = LoadStr(id);
    const std::string french = LoadStr(1000 + id);
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(french.empty());
    EXPECT_EQ(Placeholders(french), Placeholders(english));
  }
}

// The arguments go in where their numbers say, in the language set, and an
// argument's own '%' is never taken for a place of another.
TEST(MessageStrings, ArgumentsGoInAsTheyStand) {
  EXPECT_EQ(MessageText(msgFileSetAside, {"news", "/a/%2.ndt", "/a/%1.ndt.unread"}),
            "The news file '/a/%2.ndt' could not be read whole; it is kept as '/a/%1.ndt.unread'.");
  SetMessageLanguage(1000);
  EXPECT_EQ(MessageText(msgSettingsUnreadable, {"/a/w.INI"}),
            "Le fichier des param\350tres /a/w.INI n'a pas pu \352tre lu. Le programme fonctionne "
            "avec ses param\350tres par d\351faut et laisse le fichier tel quel.");
  SetMessageLanguage(2000);
  EXPECT_EQ(MessageText(msgWarning), "Warning");
  SetMessageLanguage(0);
}

} // namespace
