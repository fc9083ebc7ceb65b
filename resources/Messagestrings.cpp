/*
 * Holds the program's English and French message tables and turns a message id into text in the
 * language currently chosen. MessageText registers both tables on its first call, adds the
 * language base to the id, loads the pattern through LoadStr and puts an argument in place of each
 * %1 to %9. SetMessageLanguage stores the base in an atomic that every later MessageText call
 * reads, so the windows and the request workers can ask for texts while the language changes
 * without a data race.
 */
#include "resources/Messagestrings.h"

#include "platform/rtl/Resources.h"

#include <atomic>
#include <iterator>

namespace {

// The distance between an English id and its French one: msgError is 300 in kEnglish and 1300 in
// kFrench. SetMessageLanguage accepts only this value as a base other than English.
constexpr int32_t French = 1000;

// Accented letters are Windows-1252 bytes, written as octal escapes so that
// no letter after them is taken into the escape.
const TStringResource kEnglish[] = {
    {msgError, "Error"},
    {msgWarning, "Warning"},
    {msgSourcesFile, "sources"},
    {msgNewsFile, "news"},
    {msgSettingsFile, "settings"},
    {msgFileUnreadable, "The %1 file '%2' could not be read; the program runs without it."},
    {msgLineTooLong, "The %1 file '%2' holds a line too long to be read: what comes before that "
                     "line is loaded, the rest of the file is not."},
    {msgFileSetAside, "The %1 file '%2' could not be read whole; it is kept as '%3'."},
    {msgFileNotSetAside, "The %1 file '%2' could not be read whole and cannot be set aside: it is "
                         "left as it is and nothing was saved over it."},
    {msgSaveOldKept, "Failed to save the %1 file '%2'; the file there before is unchanged."},
    {msgSaveNothingWritten, "Failed to save the %1 file '%2'; nothing was written."},
    {msgSaveUnsynced, "Failed to save the %1 file '%2': it was written but could not be synced to "
                      "the disk; a power cut may still undo it."},
    {msgSettingsUnreadable, "The settings file %1 could not be read. The program runs on its "
                            "default settings and leaves the file as it is."},
    {msgFolderWithoutSync, "The folder '%1' cannot be synced to the disk: its file system does not "
                           "offer it. Files are saved there, but a power cut may still undo the "
                           "last saves."},
    {msgCopiesUnsynced, "The page copies in the folder '%1' could not be synced to the disk: a "
                        "power cut may still lose them."},
    {msgCopyNotWritten, "A page copy could not be written in the folder '%1'; the disk may be "
                        "full. Page changes are still listed, but those whose copy could not be "
                        "written have no link to one."},
    {msgThreadRefused, "The system refused a thread that the windows need; the program cannot "
                       "run."},
    {msgSaveNoMemoryOldKept, "Failed to save the %1 file '%2': the program ran out of memory; the "
                             "file there before is unchanged."},
    {msgSaveNoMemoryNothingWritten,
     "Failed to save the %1 file '%2': the program ran out of memory; nothing was written."},
    {msgOutOfMemory, "Out of memory."},
    {msgPageNoMemory, "Error, out of memory: the page is too large for the memory left."},
};

// Holds the same ids as kEnglish, one entry for each, every id moved up by French.
const TStringResource kFrench[] = {
    {French + msgError, "Erreur"},
    {French + msgWarning, "Avertissement"},
    {French + msgSourcesFile, "des sources"},
    {French + msgNewsFile, "des news"},
    {French + msgSettingsFile, "des param\350tres"},
    {French + msgFileUnreadable,
     "Le fichier %1 '%2' n'a pas pu \352tre lu ; le programme fonctionne sans lui."},
    {French + msgLineTooLong, "Le fichier %1 '%2' contient une ligne trop longue pour \352tre lue "
                              ": ce qui la pr\351c\350de est charg\351, le reste du fichier ne "
                              "l'est pas."},
    {French + msgFileSetAside,
     "Le fichier %1 '%2' n'a pas pu \352tre lu en entier ; il est conserv\351 sous le nom '%3'."},
    {French + msgFileNotSetAside, "Le fichier %1 '%2' n'a pas pu \352tre lu en entier ni \352tre "
                                  "mis de c\364t\351 : il reste tel quel et rien n'a \351t\351 "
                                  "enregistr\351 \340 sa place."},
    {French + msgSaveOldKept, "\311chec de l'enregistrement du fichier %1 '%2' ; le fichier qui "
                              "s'y trouvait reste inchang\351."},
    {French + msgSaveNothingWritten,
     "\311chec de l'enregistrement du fichier %1 '%2' ; rien n'a \351t\351 \351crit."},
    {French + msgSaveUnsynced, "\311chec de l'enregistrement du fichier %1 '%2' : il a \351t\351 "
                               "\351crit mais n'a pas pu \352tre synchronis\351 sur le disque ; "
                               "une coupure de courant peut encore l'annuler."},
    {French + msgSettingsUnreadable,
     "Le fichier des param\350tres %1 n'a pas pu \352tre lu. Le programme fonctionne avec ses "
     "param\350tres par d\351faut et laisse le fichier tel quel."},
    {French + msgFolderWithoutSync,
     "Le dossier '%1' ne peut pas \352tre synchronis\351 sur le disque : son syst\350me de "
     "fichiers ne le permet pas. Les fichiers y sont enregistr\351s, mais une coupure de courant "
     "peut encore annuler les derniers enregistrements."},
    {French + msgCopiesUnsynced,
     "Les copies de pages du dossier '%1' n'ont pas pu \352tre synchronis\351es sur le disque : "
     "une coupure de courant peut encore les faire perdre."},
    {French + msgCopyNotWritten,
     "Une copie de page n'a pas pu \352tre \351crite dans le dossier '%1' ; le disque est "
     "peut-\352tre plein. Les changements de pages restent list\351s, mais ceux dont la copie "
     "n'a pas pu \352tre \351crite n'ont pas de lien vers elle."},
    {French + msgThreadRefused, "Le syst\350me a refus\351 un thread dont les fen\352tres ont "
                                "besoin ; le programme ne peut pas fonctionner."},
    {French + msgSaveNoMemoryOldKept,
     "\311chec de l'enregistrement du fichier %1 '%2' : le programme manque de m\351moire ; le "
     "fichier qui s'y trouvait reste inchang\351."},
    {French + msgSaveNoMemoryNothingWritten,
     "\311chec de l'enregistrement du fichier %1 '%2' : le programme manque de m\351moire ; "
     "rien n'a \351t\351 \351crit."},
    {French + msgOutOfMemory, "M\351moire insuffisante."},
    {French + msgPageNoMemory, "Erreur, m\351moire insuffisante : la page est trop grande pour la "
                               "m\351moire restante."},
};

// Reports come from the requests' work as well as from the windows.
std::atomic<int32_t> Language{0};

} // namespace

// Any value but 1000 falls back to 0: 1000 gives French, while 0, 2000 or -1 all give English.
void SetMessageLanguage(int32_t language) {
  Language.store(language == French ? French : 0);
}

AnsiString MessageText(TMessageId id, std::initializer_list<AnsiString> arguments) {
  // A function-local static: both tables are registered on the first call only, and the language
  // makes that initialisation run once even when threads arrive together. The French table is
  // registered only if the English one was, because of the &&.
  static const bool registered = RegisterStringTable(kEnglish, std::size(kEnglish)) &&
                                 RegisterStringTable(kFrench, std::size(kFrench));
  (void)registered;
  // The base plus the id picks the entry: msgWarning (301) in French loads id 1301.
  const AnsiString pattern = LoadStr(static_cast<unsigned>(Language.load()) + id);
  AnsiString text;
  for (size_t at = 0; at < pattern.size(); ++at) {
    // Only the one character after '%' is read as the argument number, '1' giving index 0. A '%'
    // at the very end, or one followed by anything that names no given argument ('0', a letter, or
    // '3' with two arguments), gets an index past the end and is copied as it stands.
    const size_t index = at + 1 < pattern.size() ? size_t(pattern[at + 1] - '1') : arguments.size();
    if (pattern[at] != '%' || index >= arguments.size()) {
      text += pattern[at];
      continue;
    }
    // The argument goes in whole and its digit is skipped, so a '%' inside an argument is never
    // looked at. Example: "The %1 file '%2'" with {"news", "a.txt"} gives "The news file 'a.txt'";
    // "%10" with one argument gives that argument followed by '0'.
    text += arguments.begin()[index];
    ++at;
  }
  return text;
}
