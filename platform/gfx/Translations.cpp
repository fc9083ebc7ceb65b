/*
 * Installs the toolkit's translation catalogue for the current locale, and reports that locale's
 * language code.
 */
#include "platform/gfx/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void LoadToolkitTranslations() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  // On failure nothing is installed and English stays.
  if (!translator->load(QLocale(), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
}

std::string DesktopLanguage() {
  return QLocale::languageToCode(QLocale().language()).toLower().toStdString();
}
