/*
 * Covers what happens when a target file already exists. A choice word maps to an
 * ExistingTargetChoice, and unknown words fall back to Ask. FilesDiffer compares size and time at
 * the coarser of the two precisions. PlanForExistingTarget turns a choice and both sides' facts
 * into an action and a resume offset. FreeName finds an unused " (n)" name for Rename.
 * ExistingTargetQuestion builds the choices, button words and text shown when the user is asked.
 */
#include <QSet>

#include <gtest/gtest.h>

#include "core/queue/ExistingTarget.h"
#include "support/QStringPrinter.h"

namespace {

// Times are built in UTC from whole seconds, so the cases do not depend on the local time zone.
QDateTime At(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

TEST(ExistingTarget, ChoiceWordsRoundTripAndUnknownAsks) {
    for (ExistingTargetChoice choice :
         {ExistingTargetChoice::Ask, ExistingTargetChoice::Overwrite,
          ExistingTargetChoice::OverwriteIfDifferent, ExistingTargetChoice::Resume,
          ExistingTargetChoice::Rename, ExistingTargetChoice::Skip}) {
        // Every choice survives a trip to its word and back, so a stored word restores the same
        // choice.
        EXPECT_EQ(ChoiceFromWord(ChoiceWord(choice)), choice) << ChoiceWord(choice).toStdString();
    }
    // A word in another letter case still maps to its choice, while an unknown or empty word gives
    // Ask.
    EXPECT_EQ(ChoiceFromWord("overwriteifdifferent"), ExistingTargetChoice::OverwriteIfDifferent);
    EXPECT_EQ(ChoiceFromWord("Delete"), ExistingTargetChoice::Ask);
    EXPECT_EQ(ChoiceFromWord(""), ExistingTargetChoice::Ask);
}

TEST(ExistingTarget, DifferenceBySizeOrTimeAtTheCoarserPrecision) {
    struct Case {
        const char* what;
        FileFacts source;
        FileFacts target;
        bool differ;
    };
    // The third FileFacts field is the precision in seconds. With 60, 1019 and 960 are 59 s apart
    // and count as equal, while 1080 is a full step later. An unknown size (-1) or a null time
    // leaves the other field to decide. With neither field known on both sides, the files count as
    // different.
    const Case cases[] = {
        {"same size and second", {10, At(1000)}, {10, At(1000)}, false},
        {"size differs", {10, At(1000)}, {11, At(1000)}, true},
        {"a second apart", {10, At(1000)}, {10, At(1001)}, true},
        {"listing to the minute, 59 s apart", {10, At(1019)}, {10, At(960), 60}, false},
        {"listing to the minute, a minute apart", {10, At(1080)}, {10, At(960), 60}, true},
        {"date only, same day", {10, At(86400 + 5000)}, {10, At(86400), 86400}, false},
        {"size unknown, same time", {10, At(1000)}, {-1, At(1000)}, false},
        {"time unknown, same size", {10, At(1000)}, {10, QDateTime()}, false},
        {"nothing to compare", {10, QDateTime()}, {-1, At(5)}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilesDiffer(c.source, c.target), c.differ) << c.what;
    }
}

TEST(ExistingTarget, PlanPerChoice) {
    const FileFacts source{100, At(1000)};
    const FileFacts smaller{40, At(900)};
    const FileFacts same{100, At(1000)};
    const FileFacts larger{150, At(1000)};
    const FileFacts unknown{};
    struct Case {
        ExistingTargetChoice choice;
        FileFacts target;
        TargetAction action;
        qint64 resumeFrom;
    };
    // The source is 100 bytes. Resume continues from 40 over the 40-byte target. It reports
    // Complete at 100 when the sizes match. It falls back to a full Write from 0 when the target
    // is larger or its size is unknown. Rename writes under a free name.
    const Case cases[] = {
        {ExistingTargetChoice::Overwrite, same, TargetAction::Write, 0},
        {ExistingTargetChoice::OverwriteIfDifferent, same, TargetAction::Skip, 0},
        {ExistingTargetChoice::OverwriteIfDifferent, smaller, TargetAction::Write, 0},
        {ExistingTargetChoice::Resume, smaller, TargetAction::Resume, 40},
        {ExistingTargetChoice::Resume, same, TargetAction::Complete, 100},
        {ExistingTargetChoice::Resume, larger, TargetAction::Write, 0},
        {ExistingTargetChoice::Resume, unknown, TargetAction::Write, 0},
        {ExistingTargetChoice::Rename, same, TargetAction::WriteFree, 0},
        {ExistingTargetChoice::Skip, smaller, TargetAction::Skip, 0},
    };
    for (const Case& c : cases) {
        const TargetPlan plan = PlanForExistingTarget(c.choice, source, c.target);
        EXPECT_EQ(plan.action, c.action)
            << ChoiceWord(c.choice).toStdString() << " " << c.target.size;
        EXPECT_EQ(plan.resumeFrom, c.resumeFrom) << ChoiceWord(c.choice).toStdString();
    }
}

TEST(ExistingTarget, FreeNameKeepsTheExtensionAndCountsOn) {
    QSet<QString> taken{"/d/report.pdf", "/d/report (2).pdf", "/d/report (3).pdf"};
    const auto isTaken = [&](const QString& path) { return taken.contains(path); };
    // The count starts at 2 and skips taken names: report.pdf, (2) and (3) are taken, so (4) comes
    // next. Only the last dot of the file name starts the extension. A leading dot and dots in
    // folder names are not extensions.
    EXPECT_EQ(FreeName("/d/report.pdf", isTaken), "/d/report (4).pdf");
    EXPECT_EQ(FreeName("/d/archive.tar.gz", isTaken), "/d/archive.tar (2).gz");
    EXPECT_EQ(FreeName("/d/.profile", isTaken), "/d/.profile (2)");
    EXPECT_EQ(FreeName("/d/Makefile", isTaken), "/d/Makefile (2)");
    EXPECT_EQ(FreeName("pub/v1.0/notes", isTaken), "pub/v1.0/notes (2)");
    EXPECT_EQ(FreeName("a.txt", isTaken), "a (2).txt");
    // The third argument bounds the tries. When every candidate is taken, the result is an empty
    // string.
    EXPECT_EQ(FreeName(
                  "a.txt", [](const QString&) { return true; }, 5),
              QString());
}

// The question offers Resume only for a target known to be smaller, and says what it does
// not know.
TEST(ExistingTarget, TheQuestionOffersWhatFitsAndSaysWhatIsUnknown) {
    using C = ExistingTargetChoice;
    // The third field is a precision of one second. Resume is offered only when the target's size
    // is known and smaller than the source's. Ask itself is never among the offered choices.
    const FileFacts big{1000, At(2000), 1};
    const FileFacts small{10, At(1000), 1};
    const FileFacts unknown{};
    const std::vector<C> withResume{C::Overwrite, C::OverwriteIfDifferent, C::Resume, C::Rename,
                                    C::Skip};
    const std::vector<C> withoutResume{C::Overwrite, C::OverwriteIfDifferent, C::Rename, C::Skip};
    EXPECT_EQ(ExistingTargetQuestion::Choices(big, small), withResume);
    EXPECT_EQ(ExistingTargetQuestion::Choices(small, big), withoutResume);
    EXPECT_EQ(ExistingTargetQuestion::Choices(big, big), withoutResume);
    EXPECT_EQ(ExistingTargetQuestion::Choices(unknown, small), withoutResume);
    QStringList words;
    for (const C choice : withResume) {
        words << ExistingTargetQuestion::ButtonText(choice);
    }
    EXPECT_EQ(words,
              (QStringList{"Overwrite", "Overwrite If Different", "Resume", "Rename", "Skip"}));

    // The first argument false makes the text speak of a host file. Lines are joined with CRLF,
    // and an unknown size or time is spelled out as not known.
    const QString text = ExistingTargetQuestion::Text(false, "/pub/a.txt", small, unknown);
    EXPECT_TRUE(text.startsWith("The host file\r\n\r\n/pub/a.txt\r\n\r\nalready exists."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("There: size not known, time not known\r\nNew: 10 bytes, "))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("What should be done with it?"));
}

}  // namespace
