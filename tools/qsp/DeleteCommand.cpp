// qsp d ARCHIVE NAME...: removes, for each name in turn, the first remaining
// entry with that stored name (compared without regard to case), all in one
// rewrite of the archive; with -v a line for each.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "archive/format/Container.h"
#include "archive/Operations.h"
#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"
#include "tools/qsp/TerminalUi.h"

int DeleteCommand(const QspOptions& o) {
    const char* archive = o.operands[0];
    int count = o.count - 1;
    for (int i = 1; i < o.count; ++i) {
        if (strlen(o.operands[i]) >= kNameRoom) return UsageError(o, "name too long");
    }
    uint32_t size = 0;
    FILE* probe = OpenArchiveForReading(archive, &size);
    if (probe == nullptr) return kExitUsage;
    fclose(probe);

    char(*names)[kNameRoom] = (char(*)[kNameRoom])calloc((size_t)count, kNameRoom);
    const char** pointers = (const char**)calloc((size_t)count, sizeof(const char*));
    int* removed = (int*)calloc((size_t)count, sizeof(int));
    int result = 0;
    if (names == nullptr || pointers == nullptr || removed == nullptr) {
        ReportError(archive, "not enough memory");
    } else {
        for (int i = 0; i < count; ++i) {
            snprintf(names[i], kNameRoom, "%s", o.operands[i + 1]);
            StoredNameSeparators(names[i]);
            pointers[i] = names[i];
        }
        TerminalUi terminal;
        InitTerminalUi(&terminal, nullptr, kOverwriteNever, o.quiet);
        result = DeleteEntries(archive, pointers, count, CountArchiveEntries(archive),
                               &terminal.ui, removed);
    }
    // A failure has been told on stderr; the archive is as it was.
    int status = result == 0 ? kExitUsage : result < 0 ? kExitSomeFailed : kExitOk;
    int deleted = 0;
    for (int i = 0; result > 0 && i < count; ++i) {
        char shown[kShownRoom];
        if (!removed[i]) {
            ReportError(names[i], "no such entry");
            status = kExitSomeFailed;
            continue;
        }
        ++deleted;
        if (o.verbose) printf("Deleted: %s\n", ShowName(names[i], shown, sizeof shown));
    }
    free(names);
    free(pointers);
    free(removed);
    if (result != 0 && !o.quiet) {
        char shown[kShownRoom];
        printf("%d %s deleted from %s\n", deleted, deleted == 1 ? "entry" : "entries",
               ShowName(archive, shown, sizeof shown));
    }
    return status;
}
