// GuiTranslators: the up to four catalogues of the interface language,
// installed on the application in this order, each only when it loads:
//   "qt_" + language   from the toolkit's translations folder
//   "qt_" + locale     from the toolkit's translations folder
//   language           from our catalogues (":/translations/")
//   locale             from our catalogues
// where the locale is a name such as "de_DE" and the language that name cut
// at its last '_' ("de"; empty for a name without '_', so that only the
// locale's loads can succeed). The catalogue installed last is searched
// first: the more specific one wins, ours over the toolkit's. Each
// catalogue stays installed until this object goes.
#ifndef QUORVELLA_QT_GUITRANSLATORS_H
#define QUORVELLA_QT_GUITRANSLATORS_H

#include <QString>
#include <QTranslator>

class QCoreApplication;

class GuiTranslators
{
public:
    // The folders are the toolkit's translations folder and ":/translations/"
    // unless a caller names others.
    void install(QCoreApplication* app, const QString& localeName);
    void install(QCoreApplication* app, const QString& localeName, const QString& toolkitDir,
                 const QString& ourDir);

    // The language name of a locale name.
    static QString languageOf(const QString& localeName);

private:
    QTranslator toolkitLanguage;
    QTranslator toolkitLocale;
    QTranslator ourLanguage;
    QTranslator ourLocale;
};

#endif  // QUORVELLA_QT_GUITRANSLATORS_H
