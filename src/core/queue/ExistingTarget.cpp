/*
 * Holds the rules for a target that already exists. The words kept in settings map to and from
 * ExistingTargetChoice through one table. FilesDiffer and CanResume compare the two FileFacts,
 * PlanForExistingTarget turns a choice into a TargetPlan, and FreeName searches for a numbered
 * name. ExistingTargetQuestion builds the translated texts and the button list for asking the
 * user.
 */
#include "core/queue/ExistingTarget.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {

// One table serves both directions, so a choice added to the enum needs a row here, or ChoiceWord
// writes Ask for it.
constexpr std::array<std::pair<ExistingTargetChoice, const char*>, 6> kWords{{
    {ExistingTargetChoice::Ask, "Ask"},
    {ExistingTargetChoice::Overwrite, "Overwrite"},
    {ExistingTargetChoice::OverwriteIfDifferent, "OverwriteIfDifferent"},
    {ExistingTargetChoice::Resume, "Resume"},
    {ExistingTargetChoice::Rename, "Rename"},
    {ExistingTargetChoice::Skip, "Skip"},
}};

}  // namespace

QString ChoiceWord(ExistingTargetChoice choice) {
    for (const auto& [known, word] : kWords) {
        if (known == choice) {
            return QString::fromLatin1(word);
        }
    }
    return QStringLiteral("Ask");
}

ExistingTargetChoice ChoiceFromWord(const QString& word) {
    for (const auto& [choice, known] : kWords) {
        // Matching ignores case, so "overwrite" reads as Overwrite; any word not in the table
        // falls back to Ask.
        if (word.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
            return choice;
        }
    }
    return ExistingTargetChoice::Ask;
}

bool FilesDiffer(const FileFacts& source, const FileFacts& target) {
    const bool sizesKnown = source.size >= 0 && target.size >= 0;
    const bool timesKnown = source.modified.isValid() && target.modified.isValid();
    // With neither sizes nor times known on both sides nothing can be compared, so the files count
    // as different.
    if (!sizesKnown && !timesKnown) {
        return true;
    }
    if (sizesKnown && source.size != target.size) {
        return true;
    }
    if (timesKnown) {
        // A listing that shows minutes truncates, so two times of the same file can lie
        // almost a whole step apart.
        const qint64 step =
            std::max<qint64>(1, std::max(source.precisionSeconds, target.precisionSeconds));
        // With a minute listing on one side the step is 60: times 59 seconds apart count as the
        // same, while 60 seconds apart differ.
        const qint64 apart =
            std::abs(source.modified.toSecsSinceEpoch() - target.modified.toSecsSinceEpoch());
        return apart >= step;
    }
    // Reached only when the sizes are known and equal and the times cannot be compared.
    return false;
}

bool CanResume(const FileFacts& source, const FileFacts& target) {
    return source.size >= 0 && target.size >= 0 && target.size < source.size;
}

TargetPlan PlanForExistingTarget(ExistingTargetChoice choice, const FileFacts& source,
                                 const FileFacts& target) {
    switch (choice) {
        case ExistingTargetChoice::Ask:
        // Ask falls through to a plain Write, like Overwrite.
        case ExistingTargetChoice::Overwrite:
            return {};
        case ExistingTargetChoice::OverwriteIfDifferent:
            return FilesDiffer(source, target) ? TargetPlan{} : TargetPlan{TargetAction::Skip, 0};
        case ExistingTargetChoice::Resume:
            if (CanResume(source, target)) {
                // The transfer continues from the target's length: a 400-byte target of a
                // 1000-byte source resumes at byte 400.
                return {TargetAction::Resume, target.size};
            }
            if (source.size >= 0 && target.size == source.size) {
                return {TargetAction::Complete, target.size};
            }
            // A larger target, or a size unknown on either side, starts over with a plain Write.
            return {};
        case ExistingTargetChoice::Rename:
            return {TargetAction::WriteFree, 0};
        case ExistingTargetChoice::Skip:
            return {TargetAction::Skip, 0};
    }
    return {};
}

QString FreeName(const QString& path, const std::function<bool(const QString&)>& taken,
                 int maxTries) {
    // Without a slash lastIndexOf gives -1, so folder is empty and name is the whole path.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, or only a leading one, leaves the extension empty and the whole name as the stem.
    if (dot <= 0) {
        dot = name.size();
    }
    const QString stem = name.left(dot);
    const QString extension = name.mid(dot);
    // Numbers run from 2 to maxTries + 1, so "a/report.txt" first tries "a/report (2).txt", and a
    // maxTries of 0 or less returns an empty QString at once.
    for (int number = 2; number < maxTries + 2; ++number) {
        QString candidate = folder + stem + QStringLiteral(" (%1)").arg(number) + extension;
        if (!taken(candidate)) {
            return candidate;
        }
    }
    return QString();
}

namespace ExistingTargetQuestion {

namespace {

QString Tr(const char* text) {
    // QT_TRANSLATE_NOOP marks the strings for extraction under this same context, and Tr looks
    // them up when called.
    return QCoreApplication::translate("ExistingTargetQuestion", text);
}

QString Described(const FileFacts& facts) {
    const QString size =
        facts.size >= 0
            ? Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "%1 bytes")).arg(facts.size)
            : Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "size not known"));
    // The stored UTC time is shown in local time, to the minute.
    const QString time =
        facts.modified.isValid()
            ? facts.modified.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            : Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "time not known"));
    return size + QStringLiteral(", ") + time;
}

}  // namespace

QString ButtonText(ExistingTargetChoice choice) {
    switch (choice) {
        case ExistingTargetChoice::Overwrite:
            return Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "Overwrite"));
        case ExistingTargetChoice::OverwriteIfDifferent:
            return Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "Overwrite If Different"));
        case ExistingTargetChoice::Resume:
            return Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "Resume"));
        case ExistingTargetChoice::Rename:
            return Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "Rename"));
        case ExistingTargetChoice::Skip:
        // Ask has no button of its own and shares Skip's words.
        case ExistingTargetChoice::Ask:
            break;
    }
    return Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "Skip"));
}

QString ApplyToAllText() {
    return Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion", "Apply to every file in this run"));
}

std::vector<ExistingTargetChoice> Choices(const FileFacts& source, const FileFacts& target) {
    // Overwrite and Overwrite If Different come first in every list; Resume follows them only when
    // the target is known to be smaller, then Rename and Skip.
    std::vector<ExistingTargetChoice> choices{ExistingTargetChoice::Overwrite,
                                              ExistingTargetChoice::OverwriteIfDifferent};
    if (CanResume(source, target)) {
        choices.push_back(ExistingTargetChoice::Resume);
    }
    choices.push_back(ExistingTargetChoice::Rename);
    choices.push_back(ExistingTargetChoice::Skip);
    return choices;
}

QString Text(bool download, const QString& targetPath, const FileFacts& source,
             const FileFacts& target) {
    // Whole sentences for each side, so a translation need not fit a word into one.
    const QString text =
        download ? Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion",
                                        "The local file\r\n\r\n%1\r\n\r\nalready exists."
                                        "\r\n\r\nThere: %2\r\nNew: %3\r\n\r\nWhat should "
                                        "be done with it?"))
                 : Tr(QT_TRANSLATE_NOOP("ExistingTargetQuestion",
                                        "The host file\r\n\r\n%1\r\n\r\nalready exists."
                                        "\r\n\r\nThere: %2\r\nNew: %3\r\n\r\nWhat should "
                                        "be done with it?"));
    // %1 is the target path, %2 describes the existing target and %3 the incoming source.
    return text.arg(targetPath, Described(target), Described(source));
}

}  // namespace ExistingTargetQuestion
