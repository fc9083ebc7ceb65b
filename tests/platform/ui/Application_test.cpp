#include "platform/rtl/Messages.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowImpl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QWidget>

#include <new>
#include <string>
#include <vector>

namespace {

// Answers the box that is up when the timer ticks, keeping its title and text.
struct TBoxReader {
  TTimer Timer{nullptr};
  QString Title, Text;
  TBoxReader() {
    Timer.SetInterval(20);
    Timer.SetOnTimer([this](TObject*) {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr)
        return;
      Title = box->windowTitle();
      Text = box->text();
      box->accept();
    });
  }
};

TEST(Application, AnUnhandledExceptionIsShownInTheStandardBox) {
  Application->Initialize();
  TBoxReader reader;
  Application->Title = "Caf\xE9";
  try {
    throw Exception("Invalid <value> \x80 5 \xD0\x9D\xD0\xBE");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  Application->Title.clear();
  EXPECT_EQ(reader.Title, QString::fromUtf8("Café"));
  EXPECT_EQ(reader.Text, QString::fromUtf8("Invalid <value> € 5 Но.")) << "plain text, not markup";
}

// A failed allocation that reaches the standard box is told in the program's
// words, in its language (here French, Windows-1252), and in English under
// the title without them or when making them runs out of memory too.
TEST(Application, AFailedAllocationIsToldInTheProgramsWords) {
  Application->Initialize();
  struct TCase {
    const char* Name;
    TMessageWords (*Words)(TToolkitMessage);
    QString Title, Text;
  };
  const TCase cases[] = {
      {"the program's",
       [](TToolkitMessage what) {
         return what == TToolkitMessage::OutOfMemory
                    ? TMessageWords{"M\351moire insuffisante.", "Erreur"}
                    : TMessageWords{"Thread", "Erreur"};
       },
       "Erreur", QString::fromUtf8("Mémoire insuffisante.")},
      {"none", nullptr, "Tidor", "Out of memory."},
      {"too large to be made", [](TToolkitMessage) -> TMessageWords { throw std::bad_alloc(); },
       "Tidor", "Out of memory."},
  };
  Application->Title = "Tidor";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Application->ProgramWords = c.Words;
    TBoxReader reader;
    try {
      throw std::bad_alloc();
    } catch (...) {
      Application->HandleException(nullptr);
    }
    EXPECT_EQ(reader.Title, c.Title);
    EXPECT_EQ(reader.Text, c.Text);
  }
  Application->ProgramWords = nullptr;
  Application->Title.clear();
}

TEST(Application, OkBoxAnswersOk) {
  Application->Initialize();
  TBoxReader reader;
  EXPECT_EQ(Application->MessageBox("Saved", "Note"), IDOK);
  EXPECT_EQ(reader.Text, "Saved");
  EXPECT_EQ(reader.Title, "Note");
}

// A box told a text of a file or a page shows what a screen can of it: each
// line as far as the screen's width shows it, cut with an ellipsis, and as
// many lines as its height holds, the last one cut.
TEST(Application, ABoxShowsWhatTheScreenCanOfALongText) {
  Application->Initialize();
  const std::string address = "http://127.0.0.1:9/" + std::string(100 << 10, 'a');
  std::string manyLines;
  for (int i = 0; i < 20000; ++i)
    manyLines += "Ferry late\n";
  struct TCase {
    const char* Name;
    std::string Text;
    const char* Start;
    int Lines;
  };
  const QFontMetrics metrics(QApplication::font("QMessageBox"));
  const int screenLines = Screen->Height() / metrics.lineSpacing();
  for (const TCase& c : {TCase{"a long line", "Url : '" + address + "' already used ...",
                               "Url : 'http://127.0.0.1:9/aaaa", 1},
                         TCase{"many lines", manyLines, "Ferry late\nFerry late\n", screenLines}}) {
    SCOPED_TRACE(c.Name);
    TBoxReader reader;
    EXPECT_EQ(Application->MessageBox(c.Text.c_str(), "Url error"), IDOK);
    EXPECT_TRUE(reader.Text.startsWith(c.Start)) << reader.Text.left(40).toStdString();
    EXPECT_TRUE(reader.Text.endsWith(QChar(0x2026))) << reader.Text.right(40).toStdString();
    const QStringList lines = reader.Text.split('\n');
    EXPECT_EQ(lines.size(), c.Lines);
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line),
                Screen->Width() + metrics.horizontalAdvance(QChar(0x2026)));
  }
}

TEST(Application, OnIdleRunsWhenNothingWaits) {
  Application->Initialize();
  int idle = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    ++idle;
    done = false; // ask to be called again instead of sleeping
  };
  for (int i = 0; i < 50 && idle < 2; ++i)
    Application->HandleMessage();
  Application->OnIdle = nullptr;
  EXPECT_GE(idle, 2);
}

TEST(Screen, MonitorsCoverTheScreen) {
  Application->Initialize();
  ASSERT_GE(Screen->MonitorCount(), 1);
  const TMonitor first = Screen->Monitors(0);
  EXPECT_GT(first.Width(), 0);
  EXPECT_GT(first.Height(), 0);
  EXPECT_EQ(Screen->MonitorFromPoint(Point(first.Left(), first.Top())).MonitorNum, 0);
  EXPECT_EQ(Screen->MonitorFromPoint(Point(-100000, -100000)).MonitorNum, -1);
  EXPECT_THROW(Screen->Monitors(Screen->MonitorCount()), EInvalidOperation);
  EXPECT_THROW(Screen->Monitors(-1), EInvalidOperation);
}

} // namespace

namespace {

TEST(Forms, ResizeHideStayOnTopAndMinimise) {
  Application->Initialize();
  TForm form(nullptr);
  form.SetBounds(500, 300, 120, 80);
  std::vector<std::string> log;
  form.OnResize = [&](TObject*) { log.push_back("resize"); };
  form.OnShow = [&](TObject*) { log.push_back("show"); };
  form.OnHide = [&](TObject*) { log.push_back("hide"); };
  form.Show();
  form.SetBounds(510, 300, 120, 80); // moved only
  form.SetBounds(510, 300, 140, 80);
  form.SetFormStyle(fsStayOnTop);
  auto* widget = static_cast<QWidget*>(form.Impl()->Native());
  EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(form.Visible()) << "the window made anew keeps showing";
  EXPECT_FALSE(widget->isHidden());
  Application->Minimize();
  EXPECT_EQ(form.WindowState(), wsMinimized);
  Application->Restore();
  EXPECT_EQ(form.WindowState(), wsNormal);
  form.Hide();
  EXPECT_EQ(log, (std::vector<std::string>{"show", "resize", "hide"}));
}

} // namespace

namespace {

// A modal form's OnCloseQuery and OnClose may keep it up; the loop goes on
// until a close is let through.
TEST(Forms, AModalCloseMayBeRefusedByQueryOrOnClose) {
  Application->Initialize();
  TForm dialog(nullptr);
  dialog.SetBounds(500, 300, 100, 60);
  TTimer closer(nullptr);
  closer.SetInterval(10);
  closer.SetOnTimer([&](TObject*) { dialog.ModalResult = mrOk; });
  std::vector<std::string> log;
  dialog.OnCloseQuery = [&](TObject*, bool& can) {
    log.push_back("query");
    can = log.size() > 1;
  };
  dialog.OnClose = [&](TObject*, TCloseAction& action) {
    log.push_back("close");
    action = log.size() > 3 ? caHide : caNone;
  };
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(log, (std::vector<std::string>{"query", "query", "close", "query", "close"}));
  EXPECT_FALSE(dialog.Visible());
}

} // namespace
