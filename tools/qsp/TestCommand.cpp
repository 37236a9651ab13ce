// qsp t ARCHIVE: decodes every entry's stream without writing it anywhere and
// reports the damaged ones.
#include <stdio.h>

#include "archive/Container.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"

int TestCommand(int argc, char** argv) {
    if (argc != 2) return UsageError("t ARCHIVE");
    const char* path = argv[1];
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
    while (ArchiveWalkNext(&walk, &entry)) {
        ++count;
        if (entry.dataLength == 0) {
            printf("empty    %10u  %s\n", 0u, entry.name);
            continue;
        }
        StreamReport report = {0, 0, 0};
        int result = SeekFile(file, entry.dataOffset)
                         ? DecodeStream(file, entry.dataLength, sink, &report)
                         : 1;
        if (result == 0) {
            printf("ok       %10u  %s\n", (unsigned)report.outputBytes, entry.name);
            unpacked += report.outputBytes;
        } else {
            printf("DAMAGED  %10s  %s\n", "", entry.name);
            ReportError(entry.name, "data damaged or cut short");
            ++damaged;
        }
    }
    uint32_t total = 0;
    int hasTotal = ReadArchiveTotal(file, &total);
    int cut = size != 0 && (!hasTotal || (uint64_t)walk.next + 4 != size);
    fclose(sink);
    fclose(file);

    printf("%d %s tested, %d damaged, %u bytes unpacked\n", count,
           count == 1 ? "entry" : "entries", damaged, (unsigned)unpacked);
    if (cut) ReportError(path, "damaged or cut short after the entries tested");
    if (!cut && hasTotal && damaged == 0 && total != unpacked) {
        // Not a fault of the data: a total can drift (it wraps at 32 bits).
        printf("note: the archive's stored total is %u bytes\n", (unsigned)total);
    }
    return damaged > 0 || cut ? kExitSomeFailed : kExitOk;
}
