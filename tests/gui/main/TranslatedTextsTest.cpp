#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <functional>

#include "MainDlgFixture.h"
#include "core/startup/Translations.h"
#include "gui/dialogs/CSessionEditorDlg.h"
#include "support/QStringPrinter.h"
#include "support/TsFile.h"

namespace {

// The English texts of the translation template (what lupdate found in the sources), each
// with its German translation.
QHash<QString, QString> TemplateTexts() {
    QHash<QString, QString> texts;
    QString why;
    for (const TsMessage& message :
         ReadTsFile(QString::fromUtf8(OSTREL_TRANSLATION_TEMPLATE), &why)) {
        texts.insert(message.source, QString());
    }
    for (const TsMessage& message :
         ReadTsFile(QString::fromUtf8(OSTREL_GERMAN_TRANSLATION), &why)) {
        texts.insert(message.source, message.translation);
    }
    EXPECT_TRUE(why.isEmpty()) << qPrintable(why);
    return texts;
}

// Whether text is source, or source with its %1, %2, ... filled in.
bool Matches(const QString& source, const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    if (!source.contains(placeholder)) {
        return source == text;
    }
    QStringList parts = source.split(placeholder);
    for (QString& part : parts) {
        part = QRegularExpression::escape(part);
    }
    return QRegularExpression(QStringLiteral("\\A") + parts.join(QStringLiteral(".*")) +
                                  QStringLiteral("\\z"),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// Every text a window shows or speaks: captions, labels, tips, accessible names, menus,
// window titles and the queue's column headers, with where each was found.
QList<std::pair<QString, QString>> ShownTexts(QWidget* window) {
    QList<std::pair<QString, QString>> texts;
    const auto add = [&texts](const QString& text, const QString& where) {
        // Names and placeholders: the program's name, the idle status line.
        if (!text.isEmpty() && text != QLatin1String("Ostrel") && text != QLatin1String("...")) {
            texts.append({text, where});
        }
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        const QString where = QString::fromLatin1(widget->metaObject()->className()) +
                              QLatin1Char(' ') + widget->objectName();
        if (widget->isWindow()) {
            add(widget->windowTitle(), where + QStringLiteral(" title"));
        }
        add(widget->toolTip(), where + QStringLiteral(" tip"));
        add(widget->accessibleName(), where + QStringLiteral(" name"));
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(button->text(), where);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(label->text(), where);
        }
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            add(menu->title(), where);
        }
        if (auto* view = qobject_cast<QTreeView*>(widget);
            view != nullptr && view->model() != nullptr && !view->isHeaderHidden()) {
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                add(view->model()->headerData(column, Qt::Horizontal).toString(),
                    where + QStringLiteral(" header"));
            }
        }
    }
    for (QAction* action : window->findChildren<QAction*>()) {
        if (!action->isSeparator()) {
            add(action->text(), QStringLiteral("menu entry ") + action->objectName());
        }
    }
    return texts;
}

// The Alt letters of a menu's entries (or of the menu bar's menus) must differ, or the
// key reaches only the first.
void ExpectDistinctAltKeys(const QList<QAction*>& actions, const QString& where) {
    QHash<QChar, QString> taken;
    for (QAction* action : actions) {
        const qsizetype amp = action->text().indexOf(QLatin1Char('&'));
        if (action->isSeparator() || amp < 0 || amp + 1 >= action->text().size()) {
            continue;
        }
        const QChar key = action->text().at(amp + 1).toLower();
        EXPECT_FALSE(taken.contains(key))
            << qPrintable(where) << ": \"" << qPrintable(action->text()) << "\" and \""
            << qPrintable(taken.value(key)) << "\" share Alt+" << qPrintable(QString(key));
        taken.insert(key, action->text());
    }
}

class TranslatedTextsTest : public MainDlgFixture {
protected:
    void TearDown() override {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    void ExpectDistinctAltKeysInEveryMenu() {
        ExpectDistinctAltKeys(dlg_->MenuBar()->actions(), QStringLiteral("menu bar"));
        for (QMenu* menu : dlg_->MenuBar()->findChildren<QMenu*>()) {
            ExpectDistinctAltKeys(menu->actions(), menu->title());
        }
    }

    // The main window and the session editor over it, in the language installed now.
    void ForEachWindowText(const std::function<void(const QString&, const QString&)>& check) {
        Open();
        CSessionEditorDlg editor(settings_.Store(), messenger_, dlg_.get());
        editor.show();
        QCoreApplication::processEvents();
        for (QWidget* window :
             {static_cast<QWidget*>(dlg_.get()), static_cast<QWidget*>(&editor)}) {
            for (const auto& [text, where] : ShownTexts(window)) {
                check(text, where);
            }
        }
    }
};

// Each text the windows show in English is a source text of the template: it went
// through the translation functions, so it can be translated. Each menu keeps its Alt
// keys apart.
TEST_F(TranslatedTextsTest, EveryEnglishTextCanBeTranslated) {
    const QHash<QString, QString> sources = TemplateTexts();
    ASSERT_FALSE(sources.isEmpty());
    ForEachWindowText([&sources](const QString& text, const QString& where) {
        // A field is named by its label without the colon.
        const bool known =
            std::any_of(sources.keyBegin(), sources.keyEnd(), [&text](const QString& source) {
                return Matches(source, text) || source == text + QLatin1Char(':');
            });
        EXPECT_TRUE(known) << qPrintable(where) << ": \"" << qPrintable(text)
                           << "\" is not in the translation template";
    });
    ExpectDistinctAltKeysInEveryMenu();
}

// In German no English text is left where the German one differs, and each menu keeps its
// Alt keys apart.
TEST_F(TranslatedTextsTest, GermanWindowsShowGermanTexts) {
    ASSERT_TRUE(InstallTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::German, QLocale::Germany)));
    const QHash<QString, QString> sources = TemplateTexts();
    ForEachWindowText([&sources](const QString& text, const QString& where) {
        for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
            if (it.value() != it.key() && Matches(it.key(), text)) {
                ADD_FAILURE() << qPrintable(where) << ": \"" << qPrintable(text)
                              << "\" is still English";
            }
        }
    });
    ExpectDistinctAltKeysInEveryMenu();
}

}  // namespace
