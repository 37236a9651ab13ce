// qsp d ARCHIVE NAME...: removes, for each name, the first entry with that
// stored name (compared without regard to case); with -v a line for each.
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

int DeleteCommand(const QspOptions& o) {
    const char* archive = o.operands[0];
    int status = kExitOk;
    int deleted = 0;
    for (int i = 1; i < o.count; ++i) {
        if (strlen(o.operands[i]) >= kNameRoom) return UsageError(o, "name too long");
        char name[kNameRoom];
        snprintf(name, sizeof name, "%s", o.operands[i]);
        StoredNameSeparators(name);
        int found = HasEntry(archive, name);
        if (found < 0) return kExitUsage;
        if (!found) {
            ReportError(name, "no such entry");
            status = kExitSomeFailed;
            continue;
        }
        TerminalUi terminal;
        InitTerminalUi(&terminal, nullptr, kOverwriteNever, o.quiet);
        int result = DeleteEntry(archive, name, CountArchiveEntries(archive), &terminal.ui);
        if (result == 0) {
            ReportError(archive, "cannot be opened for writing");
            return kExitUsage;
        }
        if (result < 0) {
            status = kExitSomeFailed;  // the archive is as it was; the reason is on stderr
            continue;
        }
        ++deleted;
        char shown[kShownRoom];
        if (o.verbose) printf("Deleted: %s\n", ShowName(name, shown, sizeof shown));
    }
    if (!o.quiet) {
        char shown[kShownRoom];
        printf("%d %s deleted from %s\n", deleted, deleted == 1 ? "entry" : "entries",
               ShowName(archive, shown, sizeof shown));
    }
    return status;
}
