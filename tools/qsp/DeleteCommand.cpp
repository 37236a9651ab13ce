// qsp d ARCHIVE NAME...: removes, for each name, the first entry with that
// stored name (compared without regard to case).
#include <stdio.h>
#include <string.h>

#include "archive/Container.h"
#include "archive/Operations.h"
#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"
#include "tools/qsp/TerminalUi.h"

namespace {

// 1 when the archive holds an entry of this name.
int HasEntry(const char* path, const char* name) {
    uint32_t size = 0;
    FILE* file = OpenArchiveForReading(path, &size);
    if (file == nullptr) return -1;
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, file, 0, size);
    ArchiveEntry entry;
    int found = 0;
    while (!found && ArchiveWalkNext(&walk, &entry)) found = CompareNoCase(entry.name, name) == 0;
    fclose(file);
    return found;
}

}  // namespace

int DeleteCommand(int argc, char** argv) {
    if (argc < 3) return UsageError("d ARCHIVE NAME...");
    const char* archive = argv[1];
    int status = kExitOk;
    for (int i = 2; i < argc; ++i) {
        if (strlen(argv[i]) >= kNameRoom) return UsageError("d ARCHIVE NAME...");
        char name[kNameRoom];
        snprintf(name, sizeof name, "%s", argv[i]);
        StoredNameSeparators(name);
        int found = HasEntry(archive, name);
        if (found < 0) return kExitUsage;
        if (!found) {
            ReportError(name, "no such entry");
            status = kExitSomeFailed;
            continue;
        }
        TerminalUi terminal;
        InitTerminalUi(&terminal, nullptr, kOverwriteNever);
        int result = DeleteEntry(archive, name, CountArchiveEntries(archive), &terminal.ui);
        if (result == 0) {
            ReportError(archive, "cannot be opened for writing");
            return kExitUsage;
        }
        if (result < 0) {
            status = kExitSomeFailed;  // the archive is as it was; the reason is on stderr
            continue;
        }
        printf("Deleted: %s\n", name);
    }
    return status;
}
