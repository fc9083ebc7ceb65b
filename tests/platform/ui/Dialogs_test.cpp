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

#include <algorithm>
#include <atomic>
#include <ostream>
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

// The sizes the open font dialog's list shows, and the one selected there
// (0 for none).
struct TOffer {
  std::vector<int> Sizes;
  int Selected = 0;
  bool operator==(const TOffer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOffer& offer) {
  for (int size : offer.Sizes)
    out << size << ' ';
  return out << "selected " << offer.Selected;
}

TOffer Offered() {
  TOffer offer;
  for (QListView* list : QApplication::activeModalWidget()->findChildren<QListView*>()) {
    bool number = false;
    list->model()->index(0, 0).data().toString().toInt(&number);
    if (!number)
      continue;
    for (int row = 0; row < list->model()->rowCount(); ++row)
      if (!list->isRowHidden(row))
        offer.Sizes.push_back(list->model()->index(row, 0).data().toInt());
    if (list->selectionModel()->isSelected(list->currentIndex()))
      offer.Selected = list->currentIndex().data().toInt();
  }
  return offer;
}

// Limited to 7..15 points, the size list offers every size from 7 to 15, for
// the family it opened on and for one picked then, with the font's size
// selected, which stays the dialog's size; without the limit it offers the
// standard sizes.
TEST_F(Dialogs, FontDialogOffersOnlyTheSizesItAccepts) {
  std::vector<int> standard;
  for (int size : QFontDatabase::standardSizes())
    standard.push_back(size);
  struct TCase {
    TFontDialogOptions Options;
    int Size;
    std::vector<int> Offered;
  };
  const std::vector<int> limited = {7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (const TCase& c : {TCase{{fdLimitSize}, 8, limited}, TCase{{fdLimitSize}, 13, limited},
                         TCase{{fdLimitSize}, 15, limited}, TCase{{}, 8, standard}}) {
    SCOPED_TRACE(c.Size);
    TFontDialog dialog(form);
    dialog.Font()->SetName("DejaVu Sans");
    dialog.Font()->SetSize(c.Size);
    dialog.SetOptions(c.Options);
    dialog.SetMinFontSize(7);
    dialog.SetMaxFontSize(15);
    TOffer opened, picked;
    int sizeAfterPick = 0;
    TScript script({[&] {
      opened = Offered();
      auto* chooser = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      chooser->setCurrentFont(QFont("DejaVu Serif", c.Size));
      // What the dialog shows once it has taken the new family in.
      QCoreApplication::processEvents();
      picked = Offered();
      sizeAfterPick = chooser->currentFont().pointSize();
      SimulateKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(dialog.Execute());
    // A size the toolkit's list lacks is not selected there.
    const bool listed = std::find(c.Offered.begin(), c.Offered.end(), c.Size) != c.Offered.end();
    const TOffer expected{c.Offered, listed ? c.Size : 0};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(picked, expected);
    EXPECT_EQ(sizeAfterPick, c.Size);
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
