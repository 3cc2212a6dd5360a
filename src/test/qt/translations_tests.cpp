// The compiled-in translation catalogues: each of the 39 loads by its locale
// name and carries the main window's menus and actions; the German one
// answers in every context; and no translation of any catalogue loses a
// placeholder or a mnemonic of its source text (read from the catalogue
// sources, which this binary carries as the resource ":/catalogue-sources/").
#include "common/uisignals.h"
#include "qt/corebridge.h"
#include "qt/editaddressdialog.h"
#include "qt/guitranslators.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <vector>

static void RegisterCatalogues()
{
    Q_INIT_RESOURCE(translations);
    Q_INIT_RESOURCE(cataloguesources);
}

namespace {

const char* const LOCALE_NAMES[] = {
    "ar", "ca_ES", "cs", "da", "de", "el_GR", "en", "eo", "es", "es_CL", "es_DO", "fa", "fi",
    "fr", "fr_CA", "gl", "he", "hr", "hu", "it", "ja", "ka", "ko_KR", "lt", "nb", "nl", "pam",
    "pl", "pt_BR", "pt_PT", "ro_RO", "ru", "sk", "sl_SI", "sv", "tr", "uk", "zh_CN", "zh_TW",
};

// The main window's texts every catalogue translates: its title words, the
// 19 actions, the three menus and the two tool bars.
const char* const MAIN_WINDOW_TEXTS[] = {
    "Wallet", "Quorvella client", "&Overview", "&Send coins", "&Receive coins", "&Transactions",
    "&Address Book", "E&xit", "&About Quorvella", "About &Qt", "&Options...", "&Show / Hide",
    "&Encrypt Wallet...", "&Backup Wallet...", "&Change Passphrase...", "&Unlock Wallet...",
    "&Lock Wallet", "Sign &message...", "&Verify message...", "&Export...", "&Debug window",
    "&File", "&Settings", "&Help", "Tabs toolbar", "Actions toolbar",
};

struct Message {
    QString context;
    QString source;
    QString type;               // "", "unfinished", "vanished" or "obsolete"
    QStringList translations;   // one, or one per plural form
};

std::vector<Message> ReadCatalogueSource(const QString& locale)
{
    QFile file(QStringLiteral(":/catalogue-sources/") + locale);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << locale.toStdString();
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            messages.push_back(Message{context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source")) {
            messages.back().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            messages.back().type = xml.attributes().value(QLatin1String("type")).toString();
            if (xml.readNext() == QXmlStreamReader::Characters && !xml.text().trimmed().isEmpty())
                messages.back().translations << xml.text().toString();
        } else if (xml.name() == QLatin1String("numerusform")) {
            messages.back().translations << xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << locale.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// The placeholders of a text, sorted: Qt's (%1 to %99, %n, %L1) and the
// printf ones of the core's texts (%s, %d, %i, %u, %%).
QStringList Placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%(?:L?[0-9]{1,2}|n|s|d|i|u|%)"));
    QStringList found;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// The mnemonic marks of a text; "&&" is a plain ampersand.
int Mnemonics(const QString& text)
{
    return text.count(QLatin1Char('&')) - 2 * text.count(QStringLiteral("&&"));
}

class CatalogueTest : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { RegisterCatalogues(); }
};

class TranslatorTest : public testing::Test
{
protected:
    void SetUp() override { RegisterCatalogues(); }
    void TearDown() override { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
};

}  // namespace

TEST_P(CatalogueTest, LoadsByItsLocaleNameWithTheMainWindowsTexts)
{
    const QString locale = QString::fromLatin1(GetParam());
    QTranslator translator;
    ASSERT_TRUE(translator.load(locale, QStringLiteral(":/translations/")));
    ASSERT_FALSE(translator.isEmpty());
    for (const char* text : MAIN_WINDOW_TEXTS) {
        SCOPED_TRACE(text);
        const QString translated = translator.translate("NorvaneGUI", text);
        EXPECT_FALSE(translated.isEmpty());
        EXPECT_EQ(Mnemonics(translated), Mnemonics(QString::fromLatin1(text)));
    }
}

TEST_P(CatalogueTest, TranslationsKeepPlaceholdersAndMnemonics)
{
    const QString locale = QString::fromLatin1(GetParam());
    const std::vector<Message> messages = ReadCatalogueSource(locale);
    ASSERT_FALSE(messages.empty());
    for (const Message& message : messages) {
        if (message.type == QLatin1String("unfinished"))
            continue;
        SCOPED_TRACE((message.context + QStringLiteral(": ") + message.source).toStdString());
        for (const QString& translation : message.translations) {
            SCOPED_TRACE(translation.toStdString());
            QStringList expected = Placeholders(message.source);
            QStringList found = Placeholders(translation);
            // A plural form may leave the number unsaid ("one day" for "%n day(s)").
            if (message.translations.size() > 1) {
                expected.removeAll(QStringLiteral("%n"));
                found.removeAll(QStringLiteral("%n"));
            }
            EXPECT_EQ(found.join(QLatin1Char(' ')).toStdString(),
                      expected.join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(Mnemonics(translation), Mnemonics(message.source));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLocale, CatalogueTest, testing::ValuesIn(LOCALE_NAMES),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST_F(TranslatorTest, GermanAnswersInEveryContext)
{
    ASSERT_TRUE(translator.load(QStringLiteral("de"), QStringLiteral(":/translations/")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    const struct {
        const char* context;
        const char* source;
        const char* german;
    } cases[] = {
        {"NorvaneGUI", "&Send coins", "Münzen &senden"},
        {"NorvaneGUI", "Date: %1\nAmount: %2\nType: %3\nAddress: %4\n",
         "Datum: %1\nBetrag: %2\nTyp: %3\nAdresse: %4\n"},
        {"ClientModel", "Network Alert", "Netzwerkwarnung"},
        {"WalletModel", "Sending...", "Senden..."},
        {"norvane-core", "Sending...", "Senden..."},
        {"norvane-core", "Unable to bind to %s on this computer (bind returned error %d, %s)",
         "%s kann auf diesem Computer nicht gebunden werden (bind meldete Fehler %d, %s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.german));
    }
    // A text no catalogue knows stays as it is.
    EXPECT_EQ(QCoreApplication::translate("NorvaneGUI", "No such text"),
              QStringLiteral("No such text"));
}

// A form speaks in the context of the class that shows it, like the class's
// own texts: the editor's labels, from its form, and its title, from its code.
TEST_F(TranslatorTest, FormTextsAreTranslatedInTheContextOfTheirClass)
{
    ASSERT_TRUE(translator.load(QStringLiteral("de"), QStringLiteral(":/translations/")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(QCoreApplication::translate("EditAddressDialog", "&Label"), QStringLiteral("&Bezeichnung"));
    EXPECT_EQ(QCoreApplication::translate("EditAddressDialogForm", "&Label"), QStringLiteral("&Label"));
    EditAddressDialog dialog(EditAddressDialog::NewSendingEntry);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("&Bezeichnung"))) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("&Adresse"))) << labels.join('|').toStdString();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Neue Zahlungsadresse"));
}

TEST_F(TranslatorTest, GermanHasNoUnfinishedText)
{
    for (const Message& message : ReadCatalogueSource(QStringLiteral("de"))) {
        SCOPED_TRACE((message.context + QStringLiteral(": ") + message.source).toStdString());
        EXPECT_NE(message.type, QStringLiteral("unfinished"));
        if (message.type.isEmpty()) {
            EXPECT_FALSE(message.translations.isEmpty());
        }
    }
}

// The road of a core text as the program takes it: "-lang de_DE" installs
// the German catalogue from the resources, and LocalizeText reaches it
// through the hub's TranslateText and its bridge.
TEST_F(TranslatorTest, CoreTextsReachTheGermanCatalogueThroughTheHub)
{
    GuiTranslators translators;
    translators.install(qApp, QStringLiteral("de_DE"));
    const boost::signals2::scoped_connection bridge = uiSignals.TranslateText.connect(GuiTranslate);
    EXPECT_EQ(LocalizeText("Insufficient funds"), "Unzureichendes Guthaben");
    EXPECT_EQ(LocalizeText("Loading wallet..."), "Brieftasche wird geladen...");
    EXPECT_EQ(QCoreApplication::translate("NorvaneGUI", "&Overview"), QString::fromUtf8("&Übersicht"));
}
