// qsp x ARCHIVE [DEST] [-p PATTERN | -e NAME] [--flat] [-y | -n]: expands all
// entries, those whose file name matches PATTERN, or the first entry named
// NAME, into DEST with their stored folders (or without, --flat).
#include <stdio.h>
#include <string.h>

#include "archive/Container.h"
#include "archive/Operations.h"
#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"
#include "tools/qsp/TerminalUi.h"

namespace {

const char kUsage[] = "x ARCHIVE [DEST] [-p PATTERN | -e NAME] [--flat] [-y | -n]";

struct ExtractArguments {
    const char* archive = nullptr;
    const char* dest = ".";
    const char* pattern = nullptr;
    const char* entry = nullptr;
    int flat = 0;
    OverwriteMode overwrite = kOverwriteAsk;
};

int Parse(int argc, char** argv, ExtractArguments* a) {
    int haveDest = 0;
    int overwriteSet = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "-p") == 0 && i + 1 < argc && a->entry == nullptr) {
            a->pattern = argv[++i];
        } else if (strcmp(arg, "-e") == 0 && i + 1 < argc && a->pattern == nullptr) {
            a->entry = argv[++i];
        } else if (strcmp(arg, "--flat") == 0) {
            a->flat = 1;
        } else if ((strcmp(arg, "-y") == 0 || strcmp(arg, "-n") == 0) && !overwriteSet) {
            a->overwrite = arg[1] == 'y' ? kOverwriteAll : kOverwriteNever;
            overwriteSet = 1;
        } else if (arg[0] == '-' && arg[1] != 0) {
            return 0;
        } else if (a->archive == nullptr) {
            a->archive = arg;
        } else if (!haveDest) {
            a->dest = arg;
            haveDest = 1;
        } else {
            return 0;
        }
    }
    if (a->pattern != nullptr && (a->pattern[0] == 0 || strlen(a->pattern) >= kNameRoom)) return 0;
    if (a->entry != nullptr && (a->entry[0] == 0 || strlen(a->entry) >= kNameRoom)) return 0;
    return a->archive != nullptr;
}

void FillOptions(const ExtractArguments& a, const char* dest, ExpandOptions* options) {
    memset(options, 0, sizeof *options);
    snprintf(options->destFolder, sizeof options->destFolder, "%s", dest);
    options->keepPaths = !a.flat;
    if (a.entry != nullptr) {
        options->usePattern = 1;
        snprintf(options->singleEntry, sizeof options->singleEntry, "%s", a.entry);
        StoredNameSeparators(options->singleEntry);
    } else if (a.pattern != nullptr && strcmp(a.pattern, "*.*") != 0 && strcmp(a.pattern, "*") != 0) {
        // As in the Expand dialog: a pattern that matches everything is no filter.
        options->usePattern = 1;
        snprintf(options->pattern, sizeof options->pattern, "%s", a.pattern);
    }
    options->overwriteAll = a.overwrite == kOverwriteAll;
}

}  // namespace

int ExtractCommand(int argc, char** argv) {
    ExtractArguments a;
    if (!Parse(argc, argv, &a)) return UsageError(kUsage);
    uint32_t size = 0;
    FILE* probe = OpenArchiveForReading(a.archive, &size);
    if (probe == nullptr) return kExitUsage;
    fclose(probe);

    char dest[kPathRoom];
    if (!GetFullPath(a.dest, dest)) {
        ReportError(a.dest, "path too long");
        return kExitUsage;
    }
    ExpandOptions options;
    FillOptions(a, dest, &options);
    TerminalUi terminal;
    InitTerminalUi(&terminal, "Expanded: ", a.overwrite);
    int range = CountArchiveEntries(a.archive);
    int expanded = ExpandArchive(a.archive, dest, &options, range, &terminal.ui);
    printf("%d %s expanded into %s\n", expanded, expanded == 1 ? "file" : "files", a.dest);

    int status = terminal.skipped > 0 ? kExitSomeFailed : kExitOk;
    if (a.entry != nullptr && terminal.chosen == 0) {
        ReportError(a.entry, "no such entry");
        status = kExitSomeFailed;
    }
    return status;
}
