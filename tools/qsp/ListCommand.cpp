// qsp l [--json] ARCHIVE: one line per entry (time in UTC, attribute letters,
// packed size, stored name) and a summary with the archive's uncompressed
// total; or, for scripts, a JSON array with one object per entry.
#include <stdio.h>

#include "archive/format/Container.h"
#include "codec/Stream.h"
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

void PrintLine(const ArchiveEntry& entry) {
    char when[32];
    char letters[5];
    char shown[kShownRoom];
    FormatFileTime(entry.time, when, sizeof when, 0);
    AttributeLetters(entry.attributes, letters);
    printf("%s  %s  %10u  %s\n", when, letters, (unsigned)entry.dataLength,
           ShowName(entry.name, shown, sizeof shown));
}

// A stored name as a JSON string. Names are bytes in the Windows code page,
// not UTF-8: bytes from 0x80 up are written as \u0080-\u00ff, so that the
// output stays valid JSON (pure ASCII) and every byte can be read back.
void PrintJsonString(const char* text) {
    putchar('"');
    for (const unsigned char* c = (const unsigned char*)text; *c != 0; ++c) {
        if (*c == '"' || *c == '\\') {
            printf("\\%c", *c);
        } else if (*c < 0x20 || *c >= 0x7F) {
            printf("\\u%04x", *c);
        } else {
            putchar(*c);
        }
    }
    putchar('"');
}

// The decoded size of an entry, found by decoding it; -1 when it is damaged.
int64_t DecodedSize(FILE* file, const ArchiveEntry& entry, FILE* sink) {
    if (entry.dataLength == 0) return 0;
    StreamReport report = {0, 0, 0};
    if (!SeekFile(file, entry.dataOffset) || DecodeStream(file, entry.dataLength, sink, &report) != 0) {
        return -1;
    }
    return report.outputBytes;
}

// Returns 1, or 0 when the entry's data is damaged (its size is then null).
int PrintJsonObject(FILE* file, const ArchiveEntry& entry, FILE* sink, int first) {
    char when[32];
    char letters[5];
    FormatFileTime(entry.time, when, sizeof when, 1);
    AttributeLetters(entry.attributes, letters);
    printf("%s\n  {\"name\": ", first ? "" : ",");
    PrintJsonString(entry.name);
    int64_t size = DecodedSize(file, entry, sink);
    if (size < 0) {
        printf(", \"size\": null");
    } else {
        printf(", \"size\": %lld", (long long)size);
    }
    printf(", \"packed\": %u, \"time\": \"%s\", \"attributes\": \"%s\"}", (unsigned)entry.dataLength,
           when, letters);
    return size >= 0;
}

}  // namespace

int ListCommand(const QspOptions& o) {
    const char* path = o.operands[0];
    uint32_t size = 0;
    FILE* file = OpenArchiveForReading(path, &size);
    if (file == nullptr) return kExitUsage;
    FILE* sink = o.json ? OpenNullDevice() : nullptr;
    if (o.json && sink == nullptr) {
        fclose(file);
        ReportError("null device", "cannot be opened");
        return kExitUsage;
    }

    if (o.json) {
        printf("[");
    } else {
        printf("Modified (UTC)       Attr      Packed  Name\n");
    }
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, file, 0, size);
    ArchiveEntry entry;
    uint64_t packed = 0;
    int count = 0;
    int damaged = 0;
    // The walk reads the entries' headers only: the decoding for --json
    // moves the file, and the walk finds its place again by offset.
    while (ArchiveWalkNext(&walk, &entry)) {
        if (o.json) {
            if (!PrintJsonObject(file, entry, sink, count == 0)) {
                ReportError(entry.name, "data damaged or cut short");
                ++damaged;
            }
        } else {
            PrintLine(entry);
        }
        packed += entry.dataLength;
        ++count;
    }
    uint32_t total = 0;
    int hasTotal = ReadArchiveTotal(file, &total);
    fclose(file);
    if (sink != nullptr) fclose(sink);
    // A sound archive ends with its total right after the last entry; an
    // empty file is an empty archive. Past damage the "total" is any 4 bytes.
    int cut = size != 0 && (!hasTotal || (uint64_t)walk.next + 4 != size);
    if (o.json) {
        printf("%s]\n", count > 0 ? "\n" : "");
    } else {
        printf("%d %s, %llu bytes packed", count, count == 1 ? "entry" : "entries",
               (unsigned long long)packed);
        if (!cut) printf(", %u bytes unpacked", (unsigned)total);
        printf("\n");
    }
    if (cut) {
        ReportError(path, "damaged or cut short after the entries listed");
        return kExitSomeFailed;
    }
    return damaged > 0 ? kExitSomeFailed : kExitOk;
}
