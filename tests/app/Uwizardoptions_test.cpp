// The wizard's options page: every setting shown and stored with its
// conversion, the immediate limit of simultaneous requests, the proxy
// fields' enabling, the font and colour dialogs with their gradients,
// clearing the page cache, the language switch, and the wizard's own keys.
#include "tests/app/WizardFixture.h"
#include "tests/platform/ui/FormFixture.h"

#include "app/Uvclfunctions.h"
#include "engine/Htmltools.h"
#include "platform/rtl/Codepage.h"
#include "platform/rtl/Inifiles.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One setting: a stored value, what the page shows for it, what the user
// then does, and what OK stores.
struct TOptionCase {
  const char* Description;
  std::function<void(CSystemConfigurator&)> Store;
  std::function<void(TfrmWizard&)> Shown;
  std::function<void(TfrmWizard&)> Edit;
  std::function<void(const CSystemConfigurator&)> Saved;
};

// Each case makes a full round trip on the same wizard. It stores a value, opens the options page,
// checks what is shown, edits it, confirms with OK and checks what was stored. All cases share the
// fixture's host, so a case starts from whatever earlier cases saved in fields its own Store does
// not set.
TEST_F(WizardTest, EveryOptionIsShownAndStoredWithItsConversion) {
  const TOptionCase cases[] = {
      {"hint hide pause in tenths", [](CSystemConfigurator& s) { s.hintHidePause = 2500; },
       [](TfrmWizard& w) {
         // The stored 2500 shows on the slider as 25, which is divided by 100. The label shows 2,
         // the whole seconds truncated.
         EXPECT_EQ(w.sliderHintHide->Value(), 25);
         EXPECT_EQ(w.lblHintTimer->Caption(), "2");
       },
       [](TfrmWizard& w) {
         // Moving the slider updates the label at once, before OK: 15 reads 1. OK then stores 15 ×
         // 100 = 1500.
         w.sliderHintHide->SetValue(15);
         EXPECT_EQ(w.lblHintTimer->Caption(), "1");
       },
       [](const CSystemConfigurator& s) { EXPECT_EQ(s.hintHidePause, 1500); }},
      {"news kept shown less 100", [](CSystemConfigurator& s) { s.maxEvents = 2500; },
       [](TfrmWizard& w) {
         // The slider runs 100 below the stored count: 2500 shows as 2400, while the label gives
         // the stored 2500. OK adds the 100 back, so 9000 on the slider stores 9100.
         EXPECT_EQ(w.sliderMaxNews->Value(), 2400);
         EXPECT_EQ(w.lblMaxNews->Caption(), "2500");
       },
       [](TfrmWizard& w) { w.sliderMaxNews->SetValue(9000); },
       [](const CSystemConfigurator& s) { EXPECT_EQ(s.maxEvents, 9100); }},
      {"hours to keep clamped to the slider", [](CSystemConfigurator&) { HoursToKeep = 2500; },
       [](TfrmWizard& w) {
         // The stored 2500 is beyond what the slider holds, so slider and label both show 72. With
         // no edit, OK stores the clamped 72 in place of 2500.
         EXPECT_EQ(w.sliderMaxAge->Value(), 72);
         EXPECT_EQ(w.lblMaxAge->Caption(), "72");
       },
       [](TfrmWizard&) {}, [](const CSystemConfigurator&) { EXPECT_EQ(HoursToKeep, 72); }},
      {"request interval", [](CSystemConfigurator& s) { s.timeOut = 20; },
       [](TfrmWizard& w) {
         // The request interval is shown and stored unconverted: 20 shows as 20, and 45 stores 45.
         EXPECT_EQ(w.sliderTimeout->Value(), 20);
         EXPECT_EQ(w.lblTimeout->Caption(), "20");
       },
       [](TfrmWizard& w) { w.sliderTimeout->SetValue(45); },
       [](const CSystemConfigurator& s) { EXPECT_EQ(s.timeOut, 45); }},
      {"beep is the silent box inverted", [](CSystemConfigurator& s) { s.beep = true; },
       [](TfrmWizard& w) { EXPECT_FALSE(w.cbxSilent->Checked()); },
       [](TfrmWizard& w) { w.lblMsgSilentClick(nullptr); },
       [](const CSystemConfigurator& s) { EXPECT_FALSE(s.beep); }},
      {"manual proxy",
       [](CSystemConfigurator& s) {
         // The proxy is off but a host and port are already stored. The page must show the stored
         // host while keeping both fields disabled.
         s.enableProxy = false;
         s.proxyHost = "old.example";
         s.proxyPort = "80";
       },
       [](TfrmWizard& w) {
         EXPECT_FALSE(w.cbxEnableProxy->Checked());
         EXPECT_EQ(w.edtProxyHost->Text(), "old.example");
         EXPECT_FALSE(w.edtProxyHost->Enabled());
         EXPECT_FALSE(w.edtProxyPort->Enabled());
       },
       [](TfrmWizard& w) {
         // The fields are enabled by cbxEnableProxyClick, which is called right after the box is
         // ticked, as a click would do.
         w.cbxEnableProxy->SetChecked(true);
         w.cbxEnableProxyClick(nullptr);
         EXPECT_TRUE(w.edtProxyHost->Enabled());
         EXPECT_TRUE(w.edtProxyPort->Enabled());
         w.edtProxyHost->SetText("proxy.example");
         w.edtProxyPort->SetText("3128");
       },
       [](const CSystemConfigurator& s) {
         EXPECT_TRUE(s.enableProxy);
         EXPECT_EQ(s.proxyHost, "proxy.example");
         EXPECT_EQ(s.proxyPort, "3128");
       }},
      {"proxy script and discovery",
       [](CSystemConfigurator& s) {
         // The script box starts ticked, so the script field starts enabled, and automatic
         // discovery starts off.
         s.useProxyScript = true;
         s.proxyScript = "http://wpad/wpad.dat";
         s.autoProxy = false;
       },
       [](TfrmWizard& w) {
         EXPECT_TRUE(w.cbUseScript->Checked());
         EXPECT_TRUE(w.edtScript->Enabled());
         EXPECT_EQ(w.edtScript->Text(), "http://wpad/wpad.dat");
         EXPECT_FALSE(w.cbProxyAutoDetect->Checked());
       },
       [](TfrmWizard& w) {
         // Unticking the box and running its handler disables the script field. The address typed
         // in it is left as it is.
         w.cbUseScript->SetChecked(false);
         w.cbUseScriptClick(nullptr);
         EXPECT_FALSE(w.edtScript->Enabled());
         w.cbProxyAutoDetect->SetChecked(true);
       },
       [](const CSystemConfigurator& s) {
         EXPECT_FALSE(s.useProxyScript);
         EXPECT_TRUE(s.autoProxy);
         // The script address is still stored although the script is no longer used.
         EXPECT_EQ(s.proxyScript, "http://wpad/wpad.dat");
       }},
  };
  // Each case reopens the page with ibtnOptionsClick, so Shown sees the values its own Store
  // wrote, not the previous case's edits.
  for (const TOptionCase& c : cases) {
    SCOPED_TRACE(c.Description);
    c.Store(host.Settings);
    wizard->ibtnOptionsClick(nullptr);
    EXPECT_TRUE(wizard->pnlOPT->Visible());
    EXPECT_TRUE(wizard->pnlProxySettings->Visible());
    c.Shown(*wizard);
    c.Edit(*wizard);
    // OK writes the controls back to the settings and brings back the main panel, which is checked
    // once Saved has run.
    wizard->btnOptionsOKClick(nullptr);
    c.Saved(host.Settings);
    EXPECT_TRUE(wizard->pnlDEF->Visible());
  }
}

// The language list has two entries, and only the entry matching the stored code is ticked. A code
// that matches neither (2000) leaves both unticked.
TEST_F(WizardTest, TheLanguageListChecksTheStoredLanguageOnly) {
  struct TCase {
    int32_t Language;
    bool English;
    bool French;
  };
  // Code 0 ticks English, 1000 ticks French, and 2000 ticks nothing.
  for (const TCase c : {TCase{0, true, false}, TCase{1000, false, true}, {2000, false, false}}) {
    SCOPED_TRACE(c.Language);
    host.Settings.language = c.Language;
    wizard->ibtnOptionsClick(nullptr);
    // ASSERT stops the case here if the list does not hold exactly two entries, before Checked(1)
    // is read.
    ASSERT_EQ(wizard->cbxLanguage->Items()->Count(), 2);
    EXPECT_EQ(wizard->cbxLanguage->Checked(0), c.English);
    EXPECT_EQ(wizard->cbxLanguage->Checked(1), c.French);
  }
}

// The settings hold the stored request time-out to the range of the slider
// that shows it.
TEST_F(WizardTest, TheRequestTimeOutSliderSpansTheRangeTheSettingsHold) {
  // The test compares against the named bounds, not literal numbers, so it still holds if the
  // range changes.
  EXPECT_EQ(wizard->sliderTimeout->MinValue(), MinRequestTimeOut);
  EXPECT_EQ(wizard->sliderTimeout->MaxValue(), MaxRequestTimeOut);
}

// Moving the slider writes the setting and NewsExtractor's shared limit at once, without OK.
// Loading a wizard must not apply the slider's value.
TEST_F(WizardTest, TheSimultaneousRequestsChangeAtOnceButNotWhileLoading) {
  NewsExtractor::SetMaxRequest(3);
  // Constructing a second wizard loads its controls, and the shared limit must still read 3
  // afterwards.
  TfrmWizard another(nullptr);
  EXPECT_EQ(NewsExtractor::maxRequest, 3);
  host.Settings.maxRequest = 3;
  wizard->ibtnOptionsClick(nullptr);
  wizard->sliderMaxRequest->SetValue(7);
  EXPECT_EQ(wizard->lblMaxRequest->Caption(), "7");
  EXPECT_EQ(host.Settings.maxRequest, 7);
  EXPECT_EQ(NewsExtractor::maxRequest, 7);
  // The limit is static and outlives this test, so it is set back to 3 for the tests that follow.
  NewsExtractor::SetMaxRequest(3);
}

TEST_F(WizardTest, ClearingTheCacheDeletesEveryPageCopyOnly) {
  // The folder name ends with its separator, since the file names below are appended to it
  // directly.
  const std::string folder = CNoveltyDetector::GetCacheFolder();
  std::filesystem::create_directories(folder);
  // The fixture's directory writes these under cache/, the folder the checks below read through
  // GetCacheFolder.
  dir.Write("cache/a00001.htm", "a");
  dir.Write("cache/b00007.htm", "b");
  dir.Write("cache/notes.txt", "kept");
  // Both .htm copies must go, while the text file beside them stays.
  wizard->btnClearAllCacheDataClick(nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder + "a00001.htm"));
  EXPECT_FALSE(std::filesystem::exists(folder + "b00007.htm"));
  EXPECT_TRUE(std::filesystem::exists(folder + "notes.txt"));
}

// Confirmed as it opened, the dialog keeps the font's name, though the
// system may draw "Arial" with a substitute of another name.
TEST_F(WizardTest, AChosenFontGoesToTheGridAndRebuildsItsTextShades) {
  // The scripted step presses Enter, confirming the dialog as it opened. Done counts the steps
  // that ran, and one is expected.
  TScript confirm({[] { SimulateKey(VK_RETURN, {}, '\r'); }});
  NormalFont->SetName("Arial");
  NormalFont->SetColor(0x204080);
  // The sender picks which mode's font the dialog edits: btnFontNormal here, btnFontFull further
  // down.
  wizard->btnFontNormalClick(wizard->btnFontNormal);
  EXPECT_EQ(confirm.Done, 1);
  EXPECT_EQ(NormalFont->Name(), "Arial");
  // Confirming hands the normal font to the host's grid and leaves the full-mode font untouched,
  // still null.
  EXPECT_EQ(host.GridFont, NormalFont.get());
  EXPECT_EQ(host.FullFont, nullptr);
  TColor expected[5];
  // The expected shades come from the same call the wizard makes: five steps of gradient from the
  // font's colour.
  MakeColorGradient(NormalFont->Color(), expected, 5, 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(NormalTextShades[i], expected[i]);
  EXPECT_EQ(wizard->cbNormalNewsSample->Font()->Name(), NormalFont->Name());

  TScript confirmFull({[] { SimulateKey(VK_RETURN, {}, '\r'); }});
  // The same handler with the other button as sender now hands the full-mode font to the host.
  wizard->btnFontNormalClick(wizard->btnFontFull);
  EXPECT_EQ(host.FullFont, FullModeFont.get());
}

// The dialog opens on the mode's own colour, whatever it showed last, and
// confirming it keeps that colour, rebuilds that mode's shades only and has
// both grids take their colours.
TEST_F(WizardTest, TheColourDialogOpensOnItsModesColourAndRebuildsItsShades) {
  // Each mode gets its own colour and all shades are set to black. A shade rebuilt from the wrong
  // colour, or not rebuilt at all, then shows as a difference.
  NormalBkgColor = 0x3366CC;
  FullModeBkgColor = 0x80FF40;
  for (TColor& shade : NormalBkgShades)
    shade = clBlack;
  for (TColor& shade : FullModeBkgShades)
    shade = clBlack;
  struct Case {
    TComponent* Button;
    TColor Colour;
    TColor* Shades;
  };
  // The full mode opens first, so the normal dialog that follows must open on its own colour, not
  // on the one shown last.
  const Case cases[] = {{wizard->btnColorFull, 0x80FF40, FullModeBkgShades},
                        {wizard->btnColorNormal, 0x3366CC, NormalBkgShades}};
  for (const Case& c : cases) {
    TScript confirm({[] { SimulateKey(VK_RETURN, {}, '\r'); }});
    // One handler serves both buttons, and c.Button decides which mode's colour and shades it
    // works on.
    wizard->btnColorNormalClick(c.Button);
    EXPECT_EQ(confirm.Done, 1);
    TColor expected[5];
    MakeColorGradient(c.Colour, expected, 5, 0);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(c.Shades[i], expected[i]) << c.Button->Name() << " " << i;
  }
  // Confirming without change keeps both modes' colours as they were set above.
  EXPECT_EQ(FullModeBkgColor, static_cast<TColor>(0x80FF40));
  EXPECT_EQ(NormalBkgColor, static_cast<TColor>(0x3366CC));
  // Each confirmation tells the host once, so two dialogs make two background changes.
  EXPECT_EQ(host.BackgroundChanges, 2);
}

// Ticking French stores code 1000, re-ticks the list and retranslates the wizard's texts, all
// without reopening the page.
TEST_F(WizardTest, TheLanguageSwitchChangesEveryTextAtOnce) {
  ASSERT_EQ(wizard->lblDEF->Caption(), "System settings");
  wizard->ibtnOptionsClick(nullptr);
  // The item is selected first, then ClickCheck is called as the list would call it on a click.
  wizard->cbxLanguage->SetItemIndex(1);
  wizard->cbxLanguageClickCheck(nullptr);
  EXPECT_EQ(host.Settings.language, 1000);
  EXPECT_FALSE(wizard->cbxLanguage->Checked(0));
  EXPECT_TRUE(wizard->cbxLanguage->Checked(1));
  // The other windows are told, with the placeholder they may still show.
  EXPECT_EQ(host.OldPlaceholders, std::vector<AnsiString>{"Enter your keywords here"});
  // The settings' text table is now the French one, and the texts below are read from it.
  const CTextResources& t = host.Settings.texts;
  EXPECT_EQ(t.KeywordsPrompt, "Saisissez vos mots cl\xe9s ici");
  EXPECT_EQ(wizard->lblDEF->Caption(), "Param\xe8tres syst\xe8me");
  EXPECT_EQ(wizard->tsGeneral->Caption(), "Affichage");
  EXPECT_EQ(wizard->btnFontNormal->Caption(), "Police");
  EXPECT_EQ(wizard->lblScanNow->Caption(), "Explorer");
  // The help memo's first line is strings 21 and 22 of the table, joined without a separator.
  EXPECT_EQ(wizard->txtMsgImportHelp->Lines()->Strings(0), t.GetString(21) + t.GetString(22));
  EXPECT_EQ(wizard->lblEditSrcName->Lines()->Strings(0), "Nom de l'Url :");
  EXPECT_EQ(wizard->cbNormalNewsSample->Items()->Strings(0), "Texte d'exemple");
  // The full-mode sample also holds five lines after the switch.
  EXPECT_EQ(wizard->cbFullNewsSample->Items()->Count(), 5);

  // Switching back to English reports the French prompt as the old placeholder, since that is what
  // other windows may still show.
  wizard->cbxLanguage->SetItemIndex(0);
  wizard->cbxLanguageClickCheck(nullptr);
  EXPECT_EQ(host.OldPlaceholders.back(), "Saisissez vos mots cl\xe9s ici");
  EXPECT_EQ(wizard->lblScanNow->Caption(), "Scan now");
  EXPECT_EQ(wizard->lblDEF->Caption(), "System settings");
}

// Closing must be allowed. The sources grid's first three column widths go to the ini file under
// ColWidth.Wizard, while the candidate grid's width and the position go to the settings.
TEST_F(WizardTest, ClosingStoresTheColumnWidthsAndThePosition) {
  AddSource("one", "http://h/1");
  wizard->sgSources->SetColWidths(0, 31);
  wizard->sgSources->SetColWidths(1, 120);
  wizard->sgSources->SetColWidths(2, 200);
  // This width belongs to the candidate grid, and the test checks it in the settings rather than
  // in the ini file.
  wizard->sgUrlToAdd->SetColWidths(3, 150);
  // Only the position changes; the width and height are passed back unchanged.
  wizard->SetBounds(140, 90, wizard->Width(), wizard->Height());
  bool canClose = false;
  wizard->FormCloseQuery(nullptr, canClose);
  EXPECT_TRUE(canClose);
  TIniFile ini(host.Settings.iniFile);
  EXPECT_EQ(ini.ReadInteger("ColWidth.Wizard", "Active", 0), 31);
  EXPECT_EQ(ini.ReadInteger("ColWidth.Wizard", "Name", 0), 120);
  EXPECT_EQ(ini.ReadInteger("ColWidth.Wizard", "Url", 0), 200);
  EXPECT_EQ(host.Settings.wizColWidth[3], 150);
  EXPECT_EQ(host.Settings.wizardLeft, 140);
  EXPECT_EQ(host.Settings.wizardTop, 90);

  // FormShow reloads the page: the timeout slider takes the new 35, and the sources grid picks up
  // the source added after closing.
  host.Settings.timeOut = 35;
  AddSource("two", "http://h/2");
  wizard->FormShow(nullptr);
  EXPECT_EQ(wizard->sliderTimeout->Value(), 35);
  // Three rows are the fixed header row plus the two sources.
  EXPECT_EQ(wizard->sgSources->RowCount(), 3);
  EXPECT_EQ(wizard->sgSources->FixedRows(), 1);
}

// ScanButtonText returns the text between the single quotes of a help sentence, and an empty
// string when there are none.
TEST(ScanButtonText, IsTheQuotedCommandOfTheHelpText) {
  EXPECT_EQ(ScanButtonText("then click on 'Scan now' to launch the exploration of your URL."),
            "Scan now");
  EXPECT_EQ(ScanButtonText("puis cliquez sur 'Explorer' pour lancer l'exploration de votre"),
            "Explorer");
  EXPECT_EQ(ScanButtonText("no quoted word here"), "");
}

// The font dialog's texts come from the tables in the language asked for,
// English where they lack it, the refusal naming the limits.
TEST(FontDialogTexts, AreTheTablesTextsInTheLanguageAsked) {
  struct TCase {
    const char* Language;
    int MinSize, MaxSize;
    const char* Button;
    const char* Refusal;
  };
  // German has no table, so it falls back to English. A MaxSize of 0 gives the refusal that names
  // only the lower limit.
  const TCase cases[] = {
      {"en", 7, 15, "Colour...", "Size must be between 7 and 15 points."},
      {"de", 7, 0, "Colour...", "Size must be at least 7 points."},
      {"fr", 7, 15, "Couleur...", "La taille doit \xEAtre comprise entre 7 et 15 points."},
      {"fr", 6, 0, "Couleur...", "La taille doit \xEAtre d'au moins 6 points."},
  };
  for (const TCase& c : cases) {
    const TFontDialogTexts texts = FontDialogTexts(c.Language, c.MinSize, c.MaxSize);
    EXPECT_EQ(texts.ColorButton, c.Button) << c.Language;
    EXPECT_EQ(texts.SizeRefused, c.Refusal) << c.Language;
  }
}

// The help page's list of options: each entry a tab and what it holds, its
// lines joined.
struct THelpOptionEntry {
  std::string Tab;
  std::string Text;
};

// The help page for the language code is read from the source tree. It is cut from the options
// heading to the first </dl> after it, then split into one entry per <dt>. There is no entry when
// the heading is absent.
std::vector<THelpOptionEntry> HelpOptionEntries(const std::string& Code) {
  const std::string page = ReadFileBytes(std::string(WT_SOURCE_DIR) + "/resources/help/" + Code +
                                         "/tidor/support/version1.020b/help.htm");
  // The first letter of the heading is left out, so only the end of the heading's word has to
  // match.
  const size_t from = page.find("ptions</h2>");
  if (from == std::string::npos)
    return {};
  // If there is no </dl>, find gives npos, and substr then takes the rest of the page.
  const std::string list = page.substr(from, page.find("</dl>", from) - from);
  std::vector<THelpOptionEntry> entries;
  // The search restarts at at + 1, so the same <dt> is not found again.
  for (size_t at = list.find("<dt>"); at != std::string::npos; at = list.find("<dt>", at + 1)) {
    const size_t tabEnd = list.find("</dt>", at);
    // The text runs from the </dt> tag to the next </dd>, tags included. The checks only search it
    // for words, so the markup does no harm.
    std::string text = list.substr(tabEnd, list.find("</dd>", tabEnd) - tabEnd);
    // Newlines become spaces, so a phrase broken across lines of the help source is still found.
    std::replace(text.begin(), text.end(), '\n', ' ');
    // Adding 4 skips "<dt>", and the tab name is everything up to </dt>.
    entries.push_back({list.substr(at + 4, tabEnd - at - 4), text});
  }
  return entries;
}

// The caption of the options tab that holds the control, as the tab shows it.
std::string TabOf(TControl* Control) {
  // The walk goes up the parent chain to the first tab sheet. A control on no tab gives an empty
  // name, which matches no help entry.
  for (TWinControl* parent = Control->Parent(); parent != nullptr; parent = parent->Parent())
    if (auto* tab = dynamic_cast<TTabSheet*>(parent))
      return Cp1252ToUtf8(Trim(tab->Caption()));
  return "";
}

// The help page's list of options names the tabs of the options page, in
// their order, and tells each option under the tab that holds its control,
// in each language.
TEST_F(WizardTest, TheHelpPagesListEachOptionUnderItsTab) {
  // Each option names its control and a phrase its help text holds in English and in French.
  struct TOption {
    const char* Control;
    const char* English;
    const char* French;
  };
  const TOption options[] = {
      {"btnFontNormal", "fonts", "polices"},
      {"btnColorFull", "background colours", "couleurs de fond"},
      {"cbxSilent", "arrival beep", "bip d'arriv\u00e9e"},
      {"sliderHintHide", "tips", "bulles d'aide"},
      {"sliderTimeout", "time between two requests", "temps entre deux requ\u00eates"},
      {"sliderMaxRequest", "requests may run at once", "requ\u00eates simultan\u00e9es"},
      {"sliderMaxAge", "hours", "heures"},
      {"sliderMaxNews", "number of items", "nombre de news"},
      {"btnClearAllCacheData", "copies of changed pages", "copies de pages chang\u00e9es"},
      {"cbxEnableProxy", "proxy of your own", "proxy \u00e0 vous"},
      {"cbUseScript", "proxy script", "script de proxy"},
      {"cbxLanguage", "English or French", "Anglais ou fran\u00e7ais"},
  };
  // Code 0 pairs with the en help folder and 1000 with fr.
  for (const auto& [language, code] : {std::pair{0, "en"}, std::pair{1000, "fr"}}) {
    host.Settings.SetLanguage(language);
    // ApplyLanguage retranslates the tab captions, so they can be compared with this language's
    // help page.
    wizard->ApplyLanguage(&host.Settings);
    const std::vector<THelpOptionEntry> entries = HelpOptionEntries(code);
    std::vector<std::string> tabs, listed;
    for (int i = 0; i < wizard->pgcOptions->PageCount(); ++i)
      tabs.push_back(Cp1252ToUtf8(Trim(wizard->pgcOptions->Pages(i)->Caption())));
    for (const THelpOptionEntry& entry : entries)
      listed.push_back(entry.Tab);
    // The help entries must name the options tabs one for one and in page order.
    EXPECT_EQ(listed, tabs) << code;
    for (const TOption& option : options) {
      auto* control = dynamic_cast<TControl*>(wizard->FindComponent(option.Control));
      ASSERT_NE(control, nullptr) << option.Control;
      const std::string words = language == 0 ? option.English : option.French;
      std::vector<std::string> tellers;
      // Every entry holding the phrase is collected. Exactly one is expected, the tab holding the
      // control, so a phrase found under two tabs fails as well.
      for (const THelpOptionEntry& entry : entries)
        if (entry.Text.find(words) != std::string::npos)
          tellers.push_back(entry.Tab);
      EXPECT_EQ(tellers, std::vector<std::string>{TabOf(control)})
          << code << ": \"" << words << "\" for " << option.Control;
    }
  }
}

} // namespace
