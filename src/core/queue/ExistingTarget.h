#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What a transfer does with a target file that is already there (a Get over a local file,
// a Send over a host file). Pure rules: the run asks the user or reads the setting, the
// transfer acts on the plan.

enum class ExistingTargetChoice {
    Ask,  // the setting's default: the run asks for every such file
    Overwrite,
    OverwriteIfDifferent,  // only when the size or the modification time differ
    Resume,                // continue a target that is smaller than its source
    Rename,                // keep both: the new file takes a free name, "name (2).ext"
    Skip,
};

// The words the settings file keeps ("Ask", "Overwrite", "OverwriteIfDifferent",
// "Resume", "Rename", "Skip"); an unknown word reads as Ask, which loses nothing.
QString ChoiceWord(ExistingTargetChoice choice);
ExistingTargetChoice ChoiceFromWord(const QString& word);

// What is known of one end of a transfer. A size of -1 or an invalid time is unknown.
struct FileFacts {
    qint64 size = -1;
    QDateTime modified;  // UTC
    // How finely modified was told: 1 for MLSD, MDTM and local files; 60 for a listing
    // that shows the time to the minute; a day for one that shows only the date.
    qint64 precisionSeconds = 1;
};

// True when the two differ in size or modification time, compared to the coarser of the
// two precisions. What is unknown on either side cannot show a difference; when nothing
// can be compared at all the files count as different, so an overwrite is never lost to
// a lack of facts.
bool FilesDiffer(const FileFacts& source, const FileFacts& target);

// True when a Resume can continue the target: it is known to be smaller than the source.
bool CanResume(const FileFacts& source, const FileFacts& target);

enum class TargetAction {
    Write,      // from the start, replacing the target
    Resume,     // from resumeFrom, keeping the target's bytes
    WriteFree,  // to a free name beside the target
    Skip,       // leave the target; the row ends "Skipped"
    Complete,   // the target already is the whole file: nothing to move
};

struct TargetPlan {
    TargetAction action = TargetAction::Write;
    qint64 resumeFrom = 0;
};

// The plan for a target that exists, for any choice but Ask. A Resume whose target is as
// large as its source has nothing left to move; one whose target is larger (or of unknown
// size) was not a cut copy of this source and starts over.
TargetPlan PlanForExistingTarget(ExistingTargetChoice choice, const FileFacts& source,
                                 const FileFacts& target);

// The first free name for path, trying "name (2).ext", "name (3).ext", ... in the
// same folder; taken tells which paths exist. The extension is the part after the last
// dot of the file name, unless that dot starts the name (".profile (2)"). Empty when no
// free name turns up within maxTries.
QString FreeName(const QString& path, const std::function<bool(const QString&)>& taken,
                 int maxTries = 10000);

// The question put to the user about one target, and its parts.
namespace ExistingTargetQuestion {

// The check box's words: "Apply to every file in this run".
QString ApplyToAllText();

// The button's words for a choice: "Overwrite", "Overwrite If Different", "Resume",
// "Rename", "Skip".
QString ButtonText(ExistingTargetChoice choice);

// The buttons the question offers, in order; "Resume" only where the target can be
// continued.
std::vector<ExistingTargetChoice> Choices(const FileFacts& source, const FileFacts& target);

// "The local file ... already exists." with both files' sizes and times; download tells
// which side the target is on.
QString Text(bool download, const QString& targetPath, const FileFacts& source,
             const FileFacts& target);

}  // namespace ExistingTargetQuestion
