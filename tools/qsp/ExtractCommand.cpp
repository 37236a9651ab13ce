// qsp x [-p PATTERN | -e NAME [--stdout]] [--flat] [-y | -n] ARCHIVE [DEST]:
// expands all entries, those whose file name matches PATTERN, or the first
// entry named NAME, into DEST with their stored folders (or without,
// --flat); or writes the data of the entry NAME to standard output (--stdout
// or DEST "-").
#include <stdio.h>
#include <string.h>

#include "archive/format/Container.h"
#include "archive/Operations.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "common/Text.h"
#include "common/ToolHelpers.h"
#include "tools/qsp/Commands.h"
#include "tools/qsp/TerminalUi.h"

namespace {

void FillOptions(const QspOptions& o, const char* dest, ExpandOptions* options) {
    memset(options, 0, sizeof *options);
    snprintf(options->destFolder, sizeof options->destFolder, "%s", dest);
    options->keepPaths = !o.flat;
    if (o.entry != nullptr) {
        options->usePattern = 1;
        snprintf(options->singleEntry, sizeof options->singleEntry, "%s", o.entry);
        StoredNameSeparators(options->singleEntry);
    } else if (o.pattern != nullptr && strcmp(o.pattern, "*.*") != 0 && strcmp(o.pattern, "*") != 0) {
        // As in the Expand dialog: a pattern that matches everything is no filter.
        options->usePattern = 1;
        snprintf(options->pattern, sizeof options->pattern, "%s", o.pattern);
    }
    options->overwriteAll = o.overwrite == kOverwriteAll || o.force;
    options->threads = o.threads;
}

// Decodes the first entry stored as `name` to standard output. Returns the
// exit status.
int EntryToStdout(const char* archive, const char* name, int threads) {
    char wanted[kNameRoom];
    snprintf(wanted, sizeof wanted, "%s", name);
    StoredNameSeparators(wanted);
    uint32_t size = 0;
    FILE* file = OpenArchiveForReading(archive, &size);
    if (file == nullptr) return kExitUsage;
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, file, 0, size);
    ArchiveEntry entry;
    int found = 0;
    while (!found && ArchiveWalkNext(&walk, &entry)) found = CompareNoCase(entry.name, wanted) == 0;
    int status = kExitOk;
    if (!found) {
        ReportError(wanted, "no such entry");
        status = kExitSomeFailed;
    } else if (entry.dataLength > 0) {
        UseBinaryMode(stdout);
        int result = SeekFile(file, entry.dataOffset)
                         ? DecodeStreamThreaded(file, entry.dataLength, stdout, nullptr, threads)
                         : 1;
        if (fflush(stdout) != 0) result = -1;
        if (result != 0) {
            ReportError(result < 0 ? "standard output" : entry.name,
                        result < 0 ? "write failed" : "data damaged or cut short");
            status = result < 0 ? kExitUsage : kExitSomeFailed;
        }
    }
    fclose(file);
    return status;
}

}  // namespace

int ExtractCommand(const QspOptions& o) {
    const char* archive = o.operands[0];
    const char* destArg = o.count > 1 ? o.operands[1] : ".";
    if (o.pattern != nullptr && o.entry != nullptr) return UsageError(o, "-p and -e exclude each other");
    if (o.force && o.overwrite == kOverwriteNever) return UsageError(o, "-f and -n exclude each other");
    if (o.pattern != nullptr && (o.pattern[0] == 0 || strlen(o.pattern) >= kNameRoom)) {
        return UsageError(o, "the pattern is empty or too long");
    }
    if (o.entry != nullptr && (o.entry[0] == 0 || strlen(o.entry) >= kNameRoom)) {
        return UsageError(o, "the entry name is empty or too long");
    }
    int toStdout = o.toStdout || strcmp(destArg, "-") == 0;
    if (toStdout && (o.entry == nullptr || (o.toStdout && o.count > 1))) {
        return UsageError(o, "standard output takes one entry (-e NAME) and no DEST");
    }
    if (toStdout) return EntryToStdout(archive, o.entry, o.threads);

    uint32_t size = 0;
    FILE* probe = OpenArchiveForReading(archive, &size);
    if (probe == nullptr) return kExitUsage;
    fclose(probe);

    char dest[kPathRoom];
    if (!GetFullPath(destArg, dest)) {
        ReportError(destArg, "path too long");
        return kExitUsage;
    }
    // A destination that cannot be a folder is known before any entry.
    FoundFile info;
    char made[kPathRoom];
    snprintf(made, sizeof made, "%s", dest);
    if (GetFileInfo(dest, &info) ? (info.attributes & kAttrDirectory) == 0
                                 : !CreateDirectoryPath(made)) {
        ReportError(destArg, "not a folder, and cannot be made one");
        return kExitUsage;
    }
    ExpandOptions options;
    FillOptions(o, dest, &options);
    OverwriteMode overwrite = o.force ? kOverwriteAll : (OverwriteMode)o.overwrite;
    TerminalUi terminal;
    InitTerminalUi(&terminal, o.verbose ? "Expanded: " : nullptr, overwrite, o.quiet);
    int range = CountArchiveEntries(archive);
    int expanded = ExpandArchive(archive, dest, &options, range, &terminal.ui);
    if (!o.quiet) {
        char shown[kShownRoom];
        printf("%d %s expanded into %s\n", expanded, expanded == 1 ? "file" : "files",
               ShowName(destArg, shown, sizeof shown));
    }

    // Skipped entries and damage that hid entries both mean files are missing.
    int status = terminal.skipped > 0 || terminal.failed > 0 ? kExitSomeFailed : kExitOk;
    if (o.entry != nullptr && terminal.chosen == 0) {
        ReportError(o.entry, "no such entry");
        status = kExitSomeFailed;
    }
    return status;
}
