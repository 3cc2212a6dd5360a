/*
 * Derives a language from the locale name and tries four loads from general to specific, because
 * Qt searches the translator installed last first.
 */
#include "qt/guitranslators.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

void LoadAndInstall(QCoreApplication* app, QTranslator& translator, const QString& name, const QString& dir)
{
    // load() itself also tries shorter names, so "qt_de_DE" may end up with the "qt_de" file.
    if (translator.load(name, dir))
        app->installTranslator(&translator);
}

}  // namespace

QString GuiTranslators::languageOf(const QString& localeName)
{
    // Cutting at the last underscore turns "zh_Hant_TW" into "zh_Hant"; "de" has none, so the
    // index is -1 and the result empty.
    const int nCut = localeName.lastIndexOf('_');
    return nCut < 0 ? QString() : localeName.left(nCut);
}

void GuiTranslators::install(QCoreApplication* app, const QString& localeName)
{
    install(app, localeName, QLibraryInfo::location(QLibraryInfo::TranslationsPath), ":/translations/");
}

void GuiTranslators::install(QCoreApplication* app, const QString& localeName, const QString& toolkitDir,
                             const QString& ourDir)
{
    const QString language = languageOf(localeName);
    LoadAndInstall(app, toolkitLanguage, "qt_" + language, toolkitDir);
    LoadAndInstall(app, toolkitLocale, "qt_" + localeName, toolkitDir);
    LoadAndInstall(app, ourLanguage, language, ourDir);
    LoadAndInstall(app, ourLocale, localeName, ourDir);
}
