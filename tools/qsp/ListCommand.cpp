// qsp l ARCHIVE: one line per entry (time in UTC, attribute letters, packed
// size, stored name) and a summary with the archive's uncompressed total.
#include <stdio.h>

#include "archive/Container.h"
#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"

namespace {

void AttributeLetters(uint32_t attributes, char* letters) {
    letters[0] = (attributes & kAttrReadOnly) ? 'R' : '-';
    letters[1] = (attributes & kAttrHidden) ? 'H' : '-';
    letters[2] = (attributes & kAttrSystem) ? 'S' : '-';
    letters[3] = (attributes & kAttrArchive) ? 'A' : '-';
    letters[4] = 0;
}

}  // namespace

int ListCommand(int argc, char** argv) {
    if (argc != 2) return UsageError("l ARCHIVE");
    const char* path = argv[1];
    uint32_t size = 0;
    FILE* file = OpenArchiveForReading(path, &size);
    if (file == nullptr) return kExitUsage;

    printf("Modified (UTC)       Attr      Packed  Name\n");
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, file, 0, size);
    ArchiveEntry entry;
    uint64_t packed = 0;
    int count = 0;
    while (ArchiveWalkNext(&walk, &entry)) {
        char when[32];
        char letters[5];
        FormatFileTime(entry.time, when, sizeof when);
        AttributeLetters(entry.attributes, letters);
        printf("%s  %s  %10u  %s\n", when, letters, (unsigned)entry.dataLength, entry.name);
        packed += entry.dataLength;
        ++count;
    }
    uint32_t total = 0;
    int hasTotal = ReadArchiveTotal(file, &total);
    fclose(file);
    // A sound archive ends with its total right after the last entry; an
    // empty file is an empty archive. Past damage the "total" is any 4 bytes.
    int cut = size != 0 && (!hasTotal || (uint64_t)walk.next + 4 != size);
    printf("%d %s, %llu bytes packed", count, count == 1 ? "entry" : "entries",
           (unsigned long long)packed);
    if (!cut) printf(", %u bytes unpacked", (unsigned)total);
    printf("\n");
    if (cut) {
        ReportError(path, "damaged or cut short after the entries listed");
        return kExitSomeFailed;
    }
    return kExitOk;
}
