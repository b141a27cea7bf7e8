#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include "core/startup/Translations.h"
#include "support/QStringPrinter.h"
#include "support/TsFile.h"

namespace {

struct Entry {
    QString translation;
    bool finished = false;
};

// The messages of a .ts file by context and source text.
QMap<std::pair<QString, QString>, Entry> ReadTs(const char* path) {
    QString why;
    QMap<std::pair<QString, QString>, Entry> entries;
    for (const TsMessage& message : ReadTsFile(QString::fromUtf8(path), &why)) {
        entries.insert({message.context, message.source}, {message.translation, message.finished});
    }
    EXPECT_TRUE(why.isEmpty()) << qPrintable(why);
    return entries;
}

QStringList Placeholders(const QString& text) {
    QStringList found;
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        found << match.captured();
    }
    found.sort();
    found.removeDuplicates();
    return found;
}

// Every text of the program (the template lupdate made from the sources) has a finished
// German translation, and the German file holds nothing the sources no longer have.
TEST(TranslationsTest, GermanTranslatesEveryTextOfTheTemplate) {
    const auto sources = ReadTs(OSTREL_TRANSLATION_TEMPLATE);
    const auto german = ReadTs(OSTREL_GERMAN_TRANSLATION);
    ASSERT_GT(sources.size(), 100);
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        const auto found = german.constFind(it.key());
        if (found == german.cend()) {
            ADD_FAILURE() << qPrintable(it.key().first) << ": \"" << qPrintable(it.key().second)
                          << "\" is not translated; run the update_translations target";
            continue;
        }
        EXPECT_TRUE(found->finished && !found->translation.isEmpty())
            << qPrintable(it.key().first) << ": \"" << qPrintable(it.key().second)
            << "\" is unfinished";
    }
    for (auto it = german.cbegin(); it != german.cend(); ++it) {
        EXPECT_TRUE(sources.contains(it.key()))
            << qPrintable(it.key().first) << ": \"" << qPrintable(it.key().second)
            << "\" is no longer in the sources";
    }
}

// A translation keeps what the program fills in and relies on: the same placeholders,
// one Alt key where the source has one, the same line breaks.
TEST(TranslationsTest, GermanKeepsPlaceholdersAltKeysAndLineBreaks) {
    const auto german = ReadTs(OSTREL_GERMAN_TRANSLATION);
    for (auto it = german.cbegin(); it != german.cend(); ++it) {
        const QString& source = it.key().second;
        const QString& translation = it->translation;
        const std::string where = (it.key().first + QStringLiteral(": ") + source).toStdString();
        EXPECT_EQ(Placeholders(translation), Placeholders(source)) << where;
        EXPECT_EQ(translation.count(QLatin1Char('&')), source.count(QLatin1Char('&'))) << where;
        EXPECT_EQ(translation.count(QLatin1Char('\n')), source.count(QLatin1Char('\n'))) << where;
        EXPECT_EQ(translation.count(QLatin1Char('\r')), source.count(QLatin1Char('\r'))) << where;
    }
}

// The language comes from the locale, a country's variant included; a language without
// a translation keeps English.
TEST(TranslationsTest, TheLocaleChoosesTheLanguage) {
    const auto removeAll = [] {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    };
    const struct {
        QLocale locale;
        bool german;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), true},
        {QLocale(QLocale::German, QLocale::Austria), true},
        {QLocale(QLocale::French, QLocale::France), false},
        {QLocale(QLocale::English, QLocale::UnitedStates), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstallTranslations(*QCoreApplication::instance(), c.locale), c.german)
            << qPrintable(c.locale.name());
        EXPECT_EQ(QCoreApplication::translate("MainMenus", "&File"),
                  c.german ? QStringLiteral("&Datei") : QStringLiteral("&File"))
            << qPrintable(c.locale.name());
        removeAll();
    }
}

}  // namespace
