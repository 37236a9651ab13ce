// Expanding: the chosen entries of an archive are written into a folder,
// with or without their stored folders, through the one extraction routine;
// this side asks the questions and tells what was left out.
#include <stdlib.h>
#include <string.h>

#include "archive/Extract.h"
#include "archive/OperationSupport.h"
#include "archive/Operations.h"
#include "common/FileHelpers.h"
#include "common/Text.h"

struct ExpandRun {
    ExtractRun extract;
    ExpandOptions* options;
    OperationUi* ui;
    int expanded;
};

static void Skipped(OperationUi* ui, const char* name, const char* reason) {
    if (ui != 0 && ui->skipped != 0) ui->skipped(ui->context, name, reason);
}

static int IsChosen(const ExpandOptions* options, const ArchiveEntry* entry) {
    if (!options->usePattern) return 1;
    if (options->singleEntry[0] == 0) {
        return MatchWildcard(options->pattern, LastNamePart(entry->name));
    }
    return CompareNoCase(entry->name, options->singleEntry) == 0;
}

// Asks before an existing target is replaced, unless Yes to All was
// answered before. Returns 1 to replace it.
static int MayOverwrite(void* context, const char* target) {
    ExpandRun* run = (ExpandRun*)context;
    if (run->options->overwriteAll) return 1;
    OperationUi* ui = run->ui;
    int answer = kAnswerNo;
    if (ui != 0) {
        ui->promptState = 0;
        if (ui->askOverwrite != 0) answer = ui->askOverwrite(ui->context, target);
        ui->promptState = answer;
    }
    if (answer == kAnswerYesToAll) run->options->overwriteAll = 1;
    return answer == kAnswerYes || answer == kAnswerYesToAll;
}

// Handles one chosen entry: refuses an unsafe one, writes the others.
static void ExpandChosen(ExpandRun* run, const ArchiveEntry* entry) {
    char target[kPathRoom];
    run->extract.threads = StreamThreadsFor(entry->dataLength, run->options->threads);
    int result = ExtractEntry(&run->extract, entry, target);
    if (result < 0) {
        Skipped(run->ui, entry->name, run->extract.reason);
    } else if (result > 0) {
        ShowStatus(run->ui, "Expanded: ", LastNamePart(entry->name));
        ++run->expanded;
    }
    if (run->ui != 0 && run->ui->entryDone != 0) run->ui->entryDone(run->ui->context);
}

int ExpandArchive(const char* archivePath, const char* destFolder, ExpandOptions* options,
                  int range, OperationUi* ui) {
    // No destination would put every file at the root of the volume.
    if (destFolder == 0 || destFolder[0] == 0) return 0;
    // Reading is all an expand needs: a read-only archive expands too.
    FILE* archive = OpenArchive(archivePath, "rb");
    if (archive == 0) return 0;

    ExpandRun run;
    memset(&run, 0, sizeof run);
    run.options = options;
    run.ui = ui;
    if (!ExtractBegin(&run.extract, archive, destFolder, options->keepPaths)) {
        fclose(archive);
        return 0;
    }
    run.extract.askReplace = MayOverwrite;
    run.extract.context = &run;
    run.extract.decode = DecodeStreamThreaded;

    if (ui != 0 && ui->begin != 0) ui->begin(ui->context, range);
    int64_t size = FileLength(archive);
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, archive, 0,
                     size < 0 ? 0 : size > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)size);
    ArchiveEntry entry;
    int stoppedByChoice = 0;
    while (ArchiveWalkNext(&walk, &entry)) {
        if (entry.dataLength != 0 && IsChosen(options, &entry)) {
            ExpandChosen(&run, &entry);
            if (options->singleEntry[0] != 0) {
                stoppedByChoice = 1;
                break;
            }
        }
        if (ui != 0 && ui->step != 0) ui->step(ui->context);
    }
    fclose(archive);
    ExtractEnd(&run.extract);

    if (ui != 0) {
        if (ui->end != 0) ui->end(ui->context);
        if (ui->status != 0) ui->status(ui->context, "Quasp");
        ui->promptState = kPromptNone;
    }
    // A sound archive's walk ends exactly where its total sits (an empty file
    // is an empty archive). Anything else is damage that hid the entries
    // behind it: what was expanded stays, and the user hears of the rest.
    if (!stoppedByChoice && size != 0 && (int64_t)walk.next + 4 != size && ui != 0 &&
        ui->failed != 0) {
        ui->failed(ui->context, archivePath,
                   "the archive is damaged or cut short; the entries after the damage were not "
                   "expanded");
    }
    return run.expanded;
}
