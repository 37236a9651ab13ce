// qsp t ARCHIVE: decodes every entry's stream without writing it anywhere and
// reports the damaged ones: a line per entry and a summary, or with -q only
// the errors.
#include <stdio.h>

#include "archive/format/Container.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"

int TestCommand(const QspOptions& o) {
    const char* path = o.operands[0];
    uint32_t size = 0;
    FILE* file = OpenArchiveForReading(path, &size);
    if (file == nullptr) return kExitUsage;
    FILE* sink = OpenNullDevice();
    if (sink == nullptr) {
        fclose(file);
        ReportError("null device", "cannot be opened");
        return kExitUsage;
    }

    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, file, 0, size);
    ArchiveEntry entry;
    int count = 0;
    int damaged = 0;
    uint32_t unpacked = 0;
    // Lines go to standard output only without -q; errors always to stderr.
    FILE* lines = o.quiet ? sink : stdout;
    char shown[kShownRoom];
    while (ArchiveWalkNext(&walk, &entry)) {
        ++count;
        ShowName(entry.name, shown, sizeof shown);
        if (entry.dataLength == 0) {
            fprintf(lines, "empty    %10u  %s\n", 0u, shown);
            continue;
        }
        StreamReport report = {0, 0, 0};
        int result = SeekFile(file, entry.dataOffset)
                         ? DecodeStream(file, entry.dataLength, sink, &report)
                         : 1;
        if (result == 0) {
            fprintf(lines, "ok       %10u  %s\n", (unsigned)report.outputBytes, shown);
            unpacked += report.outputBytes;
        } else {
            fprintf(lines, "DAMAGED  %10s  %s\n", "", shown);
            ReportError(entry.name, "data damaged or cut short");
            ++damaged;
        }
    }
    uint32_t total = 0;
    int hasTotal = ReadArchiveTotal(file, &total);
    int cut = size != 0 && (!hasTotal || (uint64_t)walk.next + 4 != size);
    fclose(file);

    fprintf(lines, "%d %s tested, %d damaged, %u bytes unpacked\n", count,
            count == 1 ? "entry" : "entries", damaged, (unsigned)unpacked);
    if (cut) ReportError(path, "damaged or cut short after the entries tested");
    if (!cut && hasTotal && damaged == 0 && total != unpacked) {
        // Not a fault of the data: a total can drift (it wraps at 32 bits).
        fprintf(lines, "note: the archive's stored total is %u bytes\n", (unsigned)total);
    }
    fclose(sink);
    return damaged > 0 || cut ? kExitSomeFailed : kExitOk;
}
