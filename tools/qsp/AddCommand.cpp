// qsp a ARCHIVE FOLDER [-p PATTERN] [-r] [--relative]: adds the folder's
// files (and with -r those of its subfolders first) under their full paths
// without the root, as the archive manager does; with --relative under their
// paths below FOLDER, as if FOLDER were a drive root (what a self-extractor
// that restores stored paths needs to put files straight into its folder).
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "archive/Container.h"
#include "archive/Operations.h"
#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"
#include "tools/qsp/TerminalUi.h"

namespace {

const char kUsage[] = "a ARCHIVE FOLDER [-p PATTERN] [-r] [--relative]";

}  // namespace

int AddCommand(int argc, char** argv) {
    const char* archiveArg = nullptr;
    const char* folderArg = nullptr;
    const char* pattern = "*.*";
    int recurse = 0;
    int relative = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
            pattern = argv[++i];
        } else if (strcmp(argv[i], "-r") == 0) {
            recurse = 1;
        } else if (strcmp(argv[i], "--relative") == 0) {
            relative = 1;
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            return UsageError(kUsage);
        } else if (archiveArg == nullptr) {
            archiveArg = argv[i];
        } else if (folderArg == nullptr) {
            folderArg = argv[i];
        } else {
            return UsageError(kUsage);
        }
    }
    if (folderArg == nullptr || pattern[0] == 0 || strlen(pattern) >= kNameRoom) {
        return UsageError(kUsage);
    }

    AddOptions options;
    memset(&options, 0, sizeof options);
    char archive[kPathRoom];
    FoundFile info;
    if (!GetFullPath(folderArg, options.sourceFolder) || !GetFullPath(archiveArg, archive)) {
        ReportError(folderArg, "path too long");
        return kExitUsage;
    }
    if (!GetFileInfo(options.sourceFolder, &info) || (info.attributes & kAttrDirectory) == 0) {
        ReportError(folderArg, "not a folder");
        return kExitUsage;
    }
    if (GetFileInfo(archive, &info) && !IsArchiveFile(archive)) {
        ReportError(archiveArg, "not a .qsp archive; left alone");
        return kExitUsage;
    }
    // The add cuts each path at its first separator, the root: from inside
    // the folder, "." is that root and the names below it are what remains.
    if (relative && chdir(options.sourceFolder) != 0) {
        ReportError(folderArg, "cannot enter the folder");
        return kExitUsage;
    }
    if (relative) snprintf(options.sourceFolder, sizeof options.sourceFolder, ".");
    snprintf(options.pattern, sizeof options.pattern, "%s", pattern);
    options.includeSubfolders = recurse;

    // Ctrl-C and the like let the add put the archive back before qsp ends.
    CatchStopRequests();
    TerminalUi terminal;
    InitTerminalUi(&terminal, "Adding: ", kOverwriteNever);
    int expected = CountFiles(options.sourceFolder, recurse);
    int added = AddToArchive(&options, archive, 2, expected, &terminal.ui, nullptr);
    if (terminal.failed > 0) return kExitUsage;  // the archive is as it was
    printf("%d %s added to %s\n", added, added == 1 ? "file" : "files", archiveArg);
    return terminal.skipped > 0 || terminal.warned > 0 ? kExitSomeFailed : kExitOk;
}
