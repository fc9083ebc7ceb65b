// The font and colour dialogs: modal, answered from the keyboard, with
// timers and worker synchronisation going on while they are open; the font
// dialog opens on the family a font is drawn with and offers only the sizes
// it accepts.
#include "platform/gfx/ScreenText.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Messages.h"
#include "platform/ui/Dialogs.h"
#include "tests/platform/ui/FormFixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QListView>

#include <atomic>
#include <string>
#include <vector>

namespace {

using Dialogs = FormTest;

class TAsker : public TThread {
public:
  std::atomic<bool> Served{false};

protected:
  void Execute() override {
    Synchronize([this] { Served = true; });
  }
};

TEST_F(Dialogs, FontDialogConfirmsWhileTimersAndSynchronisationGoOn) {
  TFontDialog dialog(form);
  dialog.Font()->SetName("DejaVu Sans");
  dialog.Font()->SetSize(10);
  dialog.Font()->SetColor(clMaroon);
  dialog.SetOptions({fdEffects, fdLimitSize});
  dialog.SetMinFontSize(7);
  dialog.SetMaxFontSize(15);
  TAsker asker;
  bool servedWhileOpen = false;
  // The key comes once the dialog's own loop has served the worker's call,
  // however long a loaded machine takes to run the worker; after half a
  // minute it comes all the same, so that the test fails instead of hanging.
  int polls = 0;
  TTimer confirm(nullptr);
  confirm.SetEnabled(false);
  confirm.SetInterval(50);
  confirm.SetOnTimer([&](TObject*) {
    if (!asker.Served && ++polls < 600)
      return;
    confirm.SetEnabled(false);
    servedWhileOpen = asker.Served;
    SimulateKey(VK_RETURN, {}, '\r');
  });
  TScript script({[&] {
    asker.Start();
    confirm.SetEnabled(true);
  }});
  EXPECT_TRUE(dialog.Execute());
  asker.WaitFor();
  EXPECT_TRUE(servedWhileOpen);
  EXPECT_EQ(script.Done, 1);
  EXPECT_EQ(dialog.Font()->Size(), 10);
  EXPECT_EQ(dialog.Font()->Color(), clMaroon);
  EXPECT_FALSE(dialog.Font()->Name().empty());
}

std::vector<std::string>& Refusals() {
  static std::vector<std::string> refusals;
  return refusals;
}

int RecordRefusal(const char* text, const char* caption, int) {
  Refusals().push_back(std::string(caption) + ": " + text);
  return IDOK;
}

// A size typed outside the limits is refused with the text the dialog was
// given, under its own title, and the dialog stays open to cancel.
TEST_F(Dialogs, FontDialogRefusesASizeOutsideItsLimits) {
  TFontDialog dialog(form);
  dialog.Font()->SetSize(30);
  dialog.SetOptions({fdLimitSize});
  dialog.SetMinFontSize(7);
  dialog.SetMaxFontSize(15);
  dialog.SetTexts({"", "Between 7 and 15, please."});
  Refusals().clear();
  SetMessageBoxHook(RecordRefusal);
  std::string title;
  TScript script({[&] {
                    title = QStringToAnsi(QApplication::activeModalWidget()->windowTitle());
                    SimulateKey(VK_RETURN, {}, '\r');
                  },
                  [] { SimulateKey(VK_ESCAPE); }});
  EXPECT_FALSE(dialog.Execute());
  SetMessageBoxHook(ShowMessageBox);
  EXPECT_EQ(script.Done, 2);
  EXPECT_EQ(Refusals(), std::vector<std::string>{title + ": Between 7 and 15, please."});
  EXPECT_EQ(dialog.Font()->Size(), 30);
}

// The family list has the families the system has; a font named by one it
// lacks is drawn with a substitute, and the dialog opens there. Confirmed
// as it opened, the font keeps its name; another family picked replaces it.
TEST_F(Dialogs, FontDialogOpensOnTheFamilyDrawnAndKeepsTheNameUnlessAnotherIsPicked) {
  struct TCase {
    const char* Name;
    const char* Picked;
    const char* Kept;
  };
  for (const TCase& c :
       {TCase{"Arial", nullptr, "Arial"}, TCase{"No Such Face", nullptr, "No Such Face"},
        TCase{"Arial", "DejaVu Serif", "DejaVu Serif"}}) {
    TFontDialog dialog(form);
    dialog.Font()->SetName(c.Name);
    dialog.Font()->SetSize(10);
    std::string opened;
    TScript script({[&] {
      auto* chooser = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      opened = chooser->currentFont().family().toStdString();
      if (c.Picked != nullptr)
        chooser->setCurrentFont(QFont(c.Picked, 10));
      SimulateKey(VK_RETURN, {}, '\r');
    }});
    EXPECT_TRUE(dialog.Execute()) << c.Name;
    EXPECT_EQ(opened, QFontInfo(QFont(c.Name)).family().toStdString()) << c.Name;
    EXPECT_EQ(dialog.Font()->Name(), c.Kept);
    EXPECT_EQ(dialog.Font()->Size(), 10);
  }
}

// The sizes the open font dialog's list shows.
std::vector<int> OfferedSizes() {
  std::vector<int> sizes;
  for (QListView* list : QApplication::activeModalWidget()->findChildren<QListView*>()) {
    bool number = false;
    list->model()->index(0, 0).data().toString().toInt(&number);
    if (!number)
      continue;
    for (int row = 0; row < list->model()->rowCount(); ++row)
      if (!list->isRowHidden(row))
        sizes.push_back(list->model()->index(row, 0).data().toInt());
  }
  return sizes;
}

// Limited to 7..15 points, the size list offers those standard sizes only,
// for the family it opened on and for one picked then; without the limit it
// offers all of them.
TEST_F(Dialogs, FontDialogOffersOnlyTheSizesItAccepts) {
  std::vector<int> standard;
  for (int size : QFontDatabase::standardSizes())
    standard.push_back(size);
  struct TCase {
    TFontDialogOptions Options;
    std::vector<int> Offered;
  };
  for (const TCase& c : {TCase{{fdLimitSize}, {7, 8, 9, 10, 11, 12, 14}}, TCase{{}, standard}}) {
    TFontDialog dialog(form);
    dialog.Font()->SetName("DejaVu Sans");
    dialog.Font()->SetSize(8);
    dialog.SetOptions(c.Options);
    dialog.SetMinFontSize(7);
    dialog.SetMaxFontSize(15);
    std::vector<int> opened, picked;
    TScript script({[&] {
      opened = OfferedSizes();
      auto* chooser = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      chooser->setCurrentFont(QFont("DejaVu Serif", 8));
      picked = OfferedSizes();
      SimulateKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(opened, c.Offered);
    EXPECT_EQ(picked, c.Offered);
  }
}

TEST_F(Dialogs, ColorDialogKeepsTheColourOnCancelAndReturnsItOnOk) {
  TColorDialog dialog(form);
  dialog.SetColor(clTeal);
  {
    TScript script({[] { SimulateKey(VK_ESCAPE); }});
    EXPECT_FALSE(dialog.Execute());
  }
  EXPECT_EQ(dialog.Color(), clTeal);
  TScript script({[] {}, [] { SimulateKey(VK_RETURN, {}, '\r'); }});
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(ColorToRGB(dialog.Color()), ColorToRGB(clTeal));
  EXPECT_EQ(script.Done, 2);
}

} // namespace
