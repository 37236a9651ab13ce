// Helpers shared by the subcommands: error lines, names shown safely,
// opening an archive for reading, counting its entries, and dates.
#include <stdio.h>

#include "archive/AppendNote.h"
#include "archive/format/Container.h"
#include "common/FileHelpers.h"
#include "tools/qsp/Commands.h"

// stdout is flushed first so that progress lines already printed appear before the error when both
// streams reach the same terminal.
void ReportError(const char* what, const char* reason) {
    char shown[kShownRoom];
    fflush(stdout);
    fprintf(stderr, "qsp: %s: %s\n", ShowName(what, shown, sizeof shown), reason);
}

// A control byte takes 4 places, such as newline becoming \x0a. Bytes of 0x80 and above pass
// unchanged. The loop stops before any character that would not fit with the NUL, so an escape is
// never cut in half.
const char* ShowName(const char* name, char* text, size_t room) {
    static const char kHex[] = "0123456789abcdef";
    size_t used = 0;
    for (const unsigned char* c = (const unsigned char*)name; *c != 0; ++c) {
        // A stored name comes from whoever made the archive: an escape
        // sequence or a newline in it must not reach the terminal as such.
        int control = *c < 0x20 || *c == 0x7F;
        size_t need = control ? 4 : 1;
        if (used + need >= room) break;
        if (control) {
            text[used++] = '\\';
            text[used++] = 'x';
            text[used++] = kHex[*c >> 4];
            text[used++] = kHex[*c & 15];
        } else {
            text[used++] = (char)*c;
        }
    }
    // The check on room guards room == 0, where nothing may be written.
    if (room > 0) text[used < room ? used : room - 1] = 0;
    return text;
}

// A failed open is reported as a folder when the path names one, so the message says why.
FILE* OpenArchiveForReading(const char* path, uint32_t* size) {
    FILE* file = OpenArchive(path, "rb");
    if (file == nullptr) {
        FoundFile info;
        int folder = GetFileInfo(path, &info) && (info.attributes & kAttrDirectory) != 0;
        ReportError(path, folder ? "a folder, not an archive" : "cannot open the archive");
        return nullptr;
    }
    int64_t length = FileLength(file);
    // The size must fit in the uint32_t that callers receive.
    if (length < 0 || length > 0xFFFFFFFFll) {
        ReportError(path, length < 0 ? "cannot read the archive" : "archive of 4 GB or more");
        fclose(file);
        return nullptr;
    }
    if (!IsArchiveFile(path)) {
        ReportError(path, "not a .qsp archive");
        fclose(file);
        return nullptr;
    }
    *size = (uint32_t)length;
    return file;
}

int CountArchiveEntries(const char* path) {
    FILE* file = OpenArchive(path, "rb");
    if (file == nullptr) return 0;
    int64_t length = FileLength(file);
    ArchiveWalk walk;
    // A length that cannot be read, or one of 4 GB or more, starts the walk with size 0.
    ArchiveWalkBegin(&walk, file, 0, length < 0 || length > 0xFFFFFFFFll ? 0 : (uint32_t)length);
    ArchiveEntry entry;
    int count = 0;
    while (ArchiveWalkNext(&walk, &entry)) ++count;
    fclose(file);
    return count;
}

void StoredNameSeparators(char* name) {
    for (; *name != 0; ++name) {
        if (*name == '/') *name = '\\';
    }
}

void FormatFileTime(uint64_t time, char* text, size_t room, int iso) {
    int64_t seconds = (int64_t)(time / 10000000u);
    // Example: the tick count at 1970-01-01 00:00:00 gives seconds / 86400 = 134774, so days is 0
    // and rest is 0.
    int64_t days = seconds / 86400 - 134774;  // days from 1601-01-01 to 1970-01-01
    int64_t rest = seconds % 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // text needs 20 bytes. With less room, snprintf cuts the result short.
    snprintf(text, room, iso ? "%04d-%02d-%02dT%02d:%02d:%02dZ" : "%04d-%02d-%02d %02d:%02d:%02d",
             (int)year, (int)month, (int)day, (int)(rest / 3600), (int)(rest / 60 % 60),
             (int)(rest % 60));
}
