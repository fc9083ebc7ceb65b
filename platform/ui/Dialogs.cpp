#include "platform/ui/Dialogs.h"

#include "platform/gfx/Backend.h"
#include "platform/gfx/ScreenText.h"
#include "platform/rtl/Messages.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowImpl.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>

namespace {

QColor QtColor(TColor c) {
  const COLORREF v = ColorToRGB(c);
  return QColor(GetRValue(v), GetGValue(v), GetBValue(v));
}

TColor FromQtColor(const QColor& c) {
  return static_cast<TColor>(RGB(c.red(), c.green(), c.blue()));
}

// The font as it is drawn: a family the system lacks is drawn with a
// substitute, which is the one the dialog's family list has.
QFont DrawnFont(const TFont* Font) {
  QFont drawn(AnsiToQString(Font->Name()));
  drawn.setFamily(QFontInfo(drawn).family());
  drawn.setPointSize(std::max(1, Font->Size()));
  drawn.setBold(Font->Style().Contains(fsBold));
  drawn.setItalic(Font->Style().Contains(fsItalic));
  drawn.setUnderline(Font->Style().Contains(fsUnderline));
  drawn.setStrikeOut(Font->Style().Contains(fsStrikeOut));
  return drawn;
}

// Whether every entry of the list is a whole number: the toolkit's size list,
// the one of its three lists that has no name of its own.
bool ListsSizes(const QListView* List) {
  const QAbstractItemModel* model = List->model();
  if (model == nullptr || model->rowCount() == 0)
    return false;
  for (int row = 0; row < model->rowCount(); ++row) {
    bool number = false;
    model->index(row, 0).data().toString().toInt(&number);
    if (!number)
      return false;
  }
  return true;
}

// The font chooser with a colour button among its own. Its size list offers
// the sizes within the limits only; a size typed outside them is refused and
// the dialog stays open.
class TFontChooser : public QFontDialog {
public:
  TFontChooser(const TFont* Font, int AMin, int AMax, bool Effects, const TFontDialogTexts& Texts)
      : minSize(AMin), maxSize(AMax), colour(Font->Color()), refusal(Texts.SizeRefused) {
    setOption(QFontDialog::DontUseNativeDialog);
    LimitSizeList();
    setCurrentFont(DrawnFont(Font));
    openedFamily = currentFont().family();
    if (Effects && !Texts.ColorButton.empty())
      AddColourButton(Texts.ColorButton);
  }

  void accept() override {
    if (!Allowed(currentFont().pointSize())) {
      const AnsiString title = QStringToAnsi(windowTitle());
      MessageBox(refusal.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
      return;
    }
    QFontDialog::accept();
  }

  // The family stays as it was named unless the user picked another, so that
  // a name drawn with a substitute is kept.
  void Take(TFont* Font) const {
    const QFont f = currentFont();
    if (f.family() != openedFamily)
      Font->SetName(QStringToAnsi(f.family()));
    Font->SetSize(f.pointSize());
    TFontStyles style;
    if (f.bold())
      style << fsBold;
    if (f.italic())
      style << fsItalic;
    if (f.underline())
      style << fsUnderline;
    if (f.strikeOut())
      style << fsStrikeOut;
    Font->SetStyle(style);
    Font->SetColor(colour);
  }

private:
  bool Allowed(int Size) const {
    return (minSize <= 0 || Size >= minSize) && (maxSize <= 0 || Size <= maxSize);
  }

  // The toolkit fills its size list anew for each family and style; each
  // filling keeps only the sizes allowed in sight.
  void LimitSizeList() {
    const QList<QListView*> lists = findChildren<QListView*>();
    const auto found = std::find_if(lists.begin(), lists.end(), ListsSizes);
    if (found == lists.end())
      return;
    QListView* sizes = *found;
    const auto limit = [this, sizes] {
      const QAbstractItemModel* model = sizes->model();
      for (int row = 0; row < model->rowCount(); ++row)
        sizes->setRowHidden(row, !Allowed(model->index(row, 0).data().toInt()));
      // The toolkit selects its entry by its own list's order once the
      // filling is done: the list is made whole only after that.
      QMetaObject::invokeMethod(
          this, [this, sizes] { OfferEverySize(sizes); }, Qt::QueuedConnection);
    };
    connect(sizes->model(), &QAbstractItemModel::modelReset, this, limit);
    limit();
  }

  // A face that scales is listed in the standard sizes only, which skip some
  // that the dialog takes when typed: limited at both ends, the list offers
  // every whole size between them, the one in use selected.
  void OfferEverySize(QListView* Sizes) const {
    auto* model = qobject_cast<QStringListModel*>(Sizes->model());
    if (model == nullptr || minSize <= 0 || maxSize < minSize)
      return;
    QStringList every;
    for (int size = minSize; size <= maxSize; ++size)
      every << QString::number(size);
    // Quiet: the toolkit would take a change of entry for the user's choice.
    const QSignalBlocker quiet(Sizes);
    if (model->stringList() != every)
      model->setStringList(every);
    const int row = static_cast<int>(every.indexOf(QString::number(currentFont().pointSize())));
    if (row >= 0)
      Sizes->setCurrentIndex(model->index(row, 0));
    else
      Sizes->clearSelection();
  }

  void AddColourButton(const AnsiString& Caption) {
    auto* buttons = findChild<QDialogButtonBox*>();
    if (buttons == nullptr)
      return;
    QPushButton* pick = buttons->addButton(AnsiToQString(Caption), QDialogButtonBox::ActionRole);
    pick->setAutoDefault(false);
    connect(pick, &QPushButton::clicked, this, [this] {
      const QColor chosen = QColorDialog::getColor(QtColor(colour), this);
      if (chosen.isValid())
        colour = FromQtColor(chosen);
    });
  }

  int minSize, maxSize;
  TColor colour;
  AnsiString refusal;
  QString openedFamily;
};

} // namespace

TFontDialog::TFontDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), font(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  GfxEnsureBackend();
  const bool limit = options.Contains(fdLimitSize);
  TFontChooser chooser(font.get(), limit ? minFontSize : 0, limit ? maxFontSize : 0,
                       options.Contains(fdEffects), texts);
  DoShow();
  const bool confirmed = chooser.exec() == QDialog::Accepted;
  DoClose();
  if (confirmed)
    chooser.Take(font.get());
  return confirmed;
}

bool TColorDialog::Execute() {
  GfxEnsureBackend();
  QColorDialog chooser(QtColor(color));
  chooser.setOption(QColorDialog::DontUseNativeDialog);
  DoShow();
  const bool confirmed = chooser.exec() == QDialog::Accepted;
  DoClose();
  if (confirmed)
    color = FromQtColor(chooser.selectedColor());
  return confirmed;
}

WT_PUBLISH(TFontDialog, TComponent) {
  p.Object("Font", &TFontDialog::Font);
  p.Property("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0);
  p.Property("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
  p.Property("Options", &TFontDialog::Options, &TFontDialog::SetOptions);
  p.Event("OnShow", &TFontDialog::OnShow);
  p.Event("OnClose", &TFontDialog::OnClose);
}

WT_PUBLISH(TColorDialog, TComponent) {
  p.Color("Color", &TColorDialog::Color, &TColorDialog::SetColor);
  p.Event("OnShow", &TColorDialog::OnShow);
  p.Event("OnClose", &TColorDialog::OnClose);
}

namespace {
[[maybe_unused]] const bool fontDialogIdents =
    RegisterEnum<TFontDialogOption>({{"fdAnsiOnly", fdAnsiOnly},
                                     {"fdTrueTypeOnly", fdTrueTypeOnly},
                                     {"fdEffects", fdEffects},
                                     {"fdFixedPitchOnly", fdFixedPitchOnly},
                                     {"fdForceFontExist", fdForceFontExist},
                                     {"fdNoFaceSel", fdNoFaceSel},
                                     {"fdNoOEMFonts", fdNoOEMFonts},
                                     {"fdNoSimulations", fdNoSimulations},
                                     {"fdNoSizeSel", fdNoSizeSel},
                                     {"fdNoStyleSel", fdNoStyleSel},
                                     {"fdNoVectorFonts", fdNoVectorFonts},
                                     {"fdShowHelp", fdShowHelp},
                                     {"fdWysiwyg", fdWysiwyg},
                                     {"fdLimitSize", fdLimitSize},
                                     {"fdScalableOnly", fdScalableOnly},
                                     {"fdApplyButton", fdApplyButton}});
}
