// The archive manager's window-free text rules. No platform calls and no
// printf family: the Windows program stays small (see ManagerText.h).
#include "manager/ManagerText.h"

#include <string.h>

// Copies text onto the end of `out` and keeps `*length` as the count of characters already there,
// so callers can chain appends without rescanning; whatever does not fit in room - 1 characters is
// cut off, and a room of zero or less writes nothing, not even the terminator.
void AppendText(char* out, int room, int* length, const char* text) {
    if (room <= 0) return;
    int n = *length;
    while (*text != 0 && n < room - 1) out[n++] = *text++;
    out[n] = 0;
    *length = n;
}

// Writes the decimal digits of value, zero-padded on the left to at least minDigits, through
// AppendText: value 5 with minDigits 2 gives "05", and -7 gives "-7".
void AppendNumber(char* out, int room, int* length, long value, int minDigits) {
    char digits[24];
    int count = 0;
    // Work on the negative side so that the smallest long prints too.
    long rest = value < 0 ? value : -value;
    // With rest zero or negative, rest % 10 lies in -9..0, so '0' minus it is the digit: -123 % 10
    // is -3, giving '3'. The digits come out lowest first and are reversed below.
    do {
        digits[count++] = (char)('0' - rest % 10);
        rest /= 10;
    } while (rest != 0 && count < 20);
    while (count < minDigits && count < 20) digits[count++] = '0';
    char text[24];
    int n = 0;
    if (value < 0) text[n++] = '-';
    while (count > 0) text[n++] = digits[--count];
    text[n] = 0;
    AppendText(out, room, length, text);
}


// One row of the extension table: the extension without its dot and the icon number it maps to.
struct ExtensionIcon {
    const char* extension;
    int icon;
};

static const ExtensionIcon kExtensionIcons[] = {
    {"exe", kIconExe},   {"bat", kIconExe},   {"com", kIconExe},   {"scr", kIconExe},
    {"bmp", kIconBmp},   {"gif", kIconBmp},   {"jpg", kIconBmp},   {"jpeg", kIconBmp},
    {"doc", kIconTxt},   {"txt", kIconTxt},   {"ini", kIconTxt},   {"inf", kIconTxt},
    {"zip", kIconZip},   {"lz", kIconZip},    {"arc", kIconZip},   {"gz", kIconZip},
    {"sys", kIconCogs},  {"dll", kIconCogs},  {"ocx", kIconCogs},  {"vbs", kIconCogs},
    {"lnk", kIconLnk},   {"pif", kIconLnk},
    {"htm", kIconHtm},   {"html", kIconHtm},  {"shtml", kIconHtm}, {"dhtml", kIconHtm},
    {"dhtm", kIconHtm},  {"xml", kIconHtm},   {"asp", kIconHtm},   {"cmf", kIconHtm},
    {"wav", kIconMed},   {"mid", kIconMed},   {"mp3", kIconMed},   {"mov", kIconMed},
    {"ani", kIconMed},   {"avi", kIconMed},   {"sho", kIconMed},   {"alb", kIconMed},
    {"ico", kIconIco},   {"cur", kIconIco},
};

// Only the text after the last dot counts, compared without case, and the first matching row wins:
// "pack.tar.GZ" gives kIconZip. A name with no dot or an unknown extension gets kIconFile.
int IconForName(const char* name) {
    const char* dot = strrchr(name, '.');
    if (dot == 0) return kIconFile;
    for (const ExtensionIcon& known : kExtensionIcons) {
        if (CompareNoCase(dot + 1, known.extension) == 0) return known.icon;
    }
    return kIconFile;
}

void FormatSizeKb(uint32_t dataLength, char* out, int room) {
    int length = 0;
    if (room > 0) out[0] = 0;
    // Anything under 2048 bytes is shown as 1 KB, so even an empty entry reads "1 KB"; larger
    // sizes are truncated, so 5000 bytes gives "4 KB".
    uint32_t kb = dataLength < 2048 ? 1 : dataLength / 1024;
    AppendNumber(out, room, &length, (long)kb, 1);
    AppendText(out, room, &length, " KB");
}

// Letters follow the Windows attribute bits for read-only, hidden, system and archive, in that
// order; other bits are ignored, and no bits give an empty text.
void FormatAttributes(uint32_t attributes, char* out, int room) {
    int length = 0;
    if (room > 0) out[0] = 0;
    if (attributes & 0x01) AppendText(out, room, &length, "R");
    if (attributes & 0x02) AppendText(out, room, &length, "H");
    if (attributes & 0x04) AppendText(out, room, &length, "S");
    if (attributes & 0x20) AppendText(out, room, &length, "A");
}

void FormatModified(int month, int day, int year, int hour, int minute,
                    char* out, int room) {
    int length = 0;
    if (room > 0) out[0] = 0;
    // The 24-hour value becomes a 12-hour clock: hour 0 prints as 12 with AM, hour 13 as 01 with
    // PM. ModifiedKey reads this exact layout back.
    int clock = hour % 12 == 0 ? 12 : hour % 12;
    AppendNumber(out, room, &length, month, 2);
    AppendText(out, room, &length, "/");
    AppendNumber(out, room, &length, day, 2);
    AppendText(out, room, &length, "/");
    AppendNumber(out, room, &length, year, 4);
    AppendText(out, room, &length, " ");
    AppendNumber(out, room, &length, clock, 2);
    AppendText(out, room, &length, ":");
    AppendNumber(out, room, &length, minute, 2);
    AppendText(out, room, &length, hour < 12 ? " AM" : " PM");
}

void FormatFileDate(int month, int day, int year, int hour, int minute, int second,
                    char* out, int room) {
    int length = 0;
    if (room > 0) out[0] = 0;
    AppendNumber(out, room, &length, month, 2);
    AppendText(out, room, &length, "/");
    AppendNumber(out, room, &length, day, 2);
    AppendText(out, room, &length, "/");
    AppendNumber(out, room, &length, year, 1);
    AppendText(out, room, &length, " ");
    AppendNumber(out, room, &length, hour, 2);
    AppendText(out, room, &length, ":");
    AppendNumber(out, room, &length, minute, 2);
    AppendText(out, room, &length, ":");
    AppendNumber(out, room, &length, second, 2);
}

// The leading decimal number of a text, as the standard text-to-int reading
// takes it (white space, an optional sign, digits).
static long LeadingNumber(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    int negative = 0;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    long value = 0;
    // Reading stops once the value reaches 100000000, so at most nine digits are taken and the
    // long never overflows.
    while (*text >= '0' && *text <= '9' && value < 100000000L) {
        value = value * 10 + (*text++ - '0');
    }
    return negative ? -value : value;
}

// Two digits at `at` of a column-2 text, 0 where the text is shorter.
static int TwoDigits(const char* text, int at) {
    size_t n = strlen(text);
    if ((size_t)at >= n) return 0;
    // The pair ends early at the text's end, and LeadingNumber stops at a non-digit, so "7/" reads
    // as 7.
    char pair[3] = {text[at], (size_t)at + 1 < n ? text[at + 1] : (char)0, 0};
    return (int)LeadingNumber(pair);
}

// Minutes-resolution key of a column-2 text: year, month, day, hour, minute.
static long long ModifiedKey(const char* text) {
    // Offsets follow FormatModified's "MM/DD/YYYY hh:mm AM" layout: month at 0, day at 3, the year
    // as two pairs at 6 and 8, hour at 11, minute at 14.
    int month = TwoDigits(text, 0);
    int day = TwoDigits(text, 3);
    int year = TwoDigits(text, 6) * 100 + TwoDigits(text, 8);
    int hour = TwoDigits(text, 11);
    int minute = TwoDigits(text, 14);
    const char* p = strchr(text, 'P');
    int pm = p != 0 && p[1] == 'M';
    // Back to a 24-hour hour for ordering: 12 PM stays 12, 1 PM becomes 13, and 12 AM becomes 0.
    if (pm) {
        hour += 12;
        if (hour == 24) hour = 12;
    } else if (hour == 12) {
        hour = 0;
    }
    // Each factor exceeds the largest value of the field below it (month under 13, day under 32),
    // so comparing keys orders by year, then month, day, hour and minute.
    return ((((long long)year * 13 + month) * 32 + day) * 24 + hour) * 60 + minute;
}

// Returns negative, zero or positive, multiplied by direction (1 or -1) so the same test sorts
// either way; columns 0 and 3 compare as text, column 1 by its leading number (the KB figure),
// column 2 by its time key, and any other column counts as equal.
int CompareColumnTexts(int column, int direction, const char* a, const char* b) {
    if (column == 0 || column == 3) {
        int order = CompareNoCase(a, b);
        return order < 0 ? -direction : (order > 0 ? direction : 0);
    }
    if (column == 1) {
        long x = LeadingNumber(a);
        long y = LeadingNumber(b);
        return x == y ? 0 : (x < y ? -direction : direction);
    }
    if (column == 2) {
        long long x = ModifiedKey(a);
        long long y = ModifiedKey(b);
        return x == y ? 0 : (x < y ? -direction : direction);
    }
    return 0;
}

// Clicking the current column again reverses the order; a different column starts ascending.
void NextSortState(int column, int* sortColumn, int* sortDirection) {
    *sortDirection = column == *sortColumn ? -*sortDirection : 1;
    *sortColumn = column;
}

void FormatCompression(uint32_t fileSize, uint32_t total, char* out, int room) {
    if (room > 0) out[0] = 0;
    // The share saved by compression: a size of 250 out of 1000 gives 75. A size larger than the
    // total gives a negative figure, and both zero give NaN, which the test below also catches.
    double percent = (1.0 - (double)fileSize / (double)total) * 100.0;
    // A zero total gives minus infinity: shown as "0%" like any negative
    // figure, so the dialog never shows a meaningless number.
    if (!(percent >= 0.0)) {
        CopyText(out, room, "0%");
        return;
    }
    // Two decimals, rounded to the nearest hundredth.
    unsigned long long hundredths = (unsigned long long)(percent * 100.0 + 0.5);
    int length = 0;
    AppendNumber(out, room, &length, (long)(hundredths / 100), 1);
    AppendText(out, room, &length, ".");
    AppendNumber(out, room, &length, (long)(hundredths % 100), 2);
    AppendText(out, room, &length, "%");
}

// "C:\a\b.txt" gives "b.txt"; a path without a backslash is returned whole.
const char* LastPathPart(const char* path) {
    const char* slash = strrchr(path, '\\');
    return slash != 0 ? slash + 1 : path;
}

// The folder excludes the last backslash and the name follows it: "C:\x.txt" gives "C:" and
// "x.txt". Without a backslash the folder is empty and the whole path is the name; a folder that
// does not fit is cut to folderRoom - 1 characters.
void SplitAtLastBackslash(const char* path, char* folder, int folderRoom,
                          char* name, int nameRoom) {
    const char* slash = strrchr(path, '\\');
    CopyText(name, nameRoom, slash != 0 ? slash + 1 : path);
    if (folderRoom <= 0) return;
    int keep = slash != 0 ? (int)(slash - path) : 0;
    if (keep > folderRoom - 1) keep = folderRoom - 1;
    memcpy(folder, path, (size_t)keep);
    folder[keep] = 0;
}

// Only one backslash is removed, so "C:\" becomes "C:"; returns 1 only when something was removed.
int RemoveTrailingBackslash(char* path) {
    size_t n = strlen(path);
    if (n == 0 || path[n - 1] != '\\') return 0;
    path[n - 1] = 0;
    return 1;
}

// True only for exactly a character, a colon and a backslash, such as "C:\".
int IsDriveRoot(const char* path) {
    return path[0] != 0 && path[1] == ':' && path[2] == '\\' && path[3] == 0;
}

enum { kCutRoom = 1024 };  // longer than any path the program is given

static void DropTrailingDotsAndSpaces(char* path) {
    size_t n = strlen(path);
    while (n > 0 && (path[n - 1] == '.' || path[n - 1] == ' ')) path[--n] = 0;
}

// Gives the folder to expand into: "C:\pack.qsp" gives "C:\pack". When cutting leaves nothing
// usable or changes nothing, "_files" is added to the whole name, so "C:\pack" gives
// "C:\pack_files" and "C:\.qsp" gives "C:\.qsp_files". Returns 0 when the result did not fit in
// room.
int ExpandDestination(const char* path, char* out, int room) {
    char archive[kCutRoom];
    CopyText(archive, sizeof archive, path);
    DropTrailingDotsAndSpaces(archive);
    char dest[kCutRoom];
    CopyText(dest, sizeof dest, archive);
    // Only a dot in the last part starts an extension: "C:\my.dir\pack"
    // must not be cut to "C:\my".
    char* dot = strrchr(dest, '.');
    char* slash = strrchr(dest, '\\');
    if (dot != 0 && (slash == 0 || dot > slash)) *dot = 0;
    // A name like "pack..qsp" leaves "pack." after the cut; removing the dot yields "pack".
    DropTrailingDotsAndSpaces(dest);
    size_t n = strlen(dest);
    int named = n > 0 && dest[n - 1] != '\\' && dest[n - 1] != ':';
    if (!named || CompareNoCase(dest, archive) == 0) {
        CopyText(dest, sizeof dest, archive);
        int length = (int)strlen(dest);
        AppendText(dest, sizeof dest, &length, "_files");
    }
    CopyText(out, room, dest);
    return strlen(dest) < (size_t)room;
}

int IsExpandSwitch(const char* tail) {
    return tail[0] == '/' && (tail[1] == 'e' || tail[1] == 'E');
}

// Returns the text after the first space, so "/e C:\a b.qsp" gives "C:\a b.qsp"; with no space it
// points at the terminator, an empty text.
const char* ExpandSwitchArgument(const char* tail) {
    const char* space = strchr(tail, ' ');
    return space != 0 ? space + 1 : tail + strlen(tail);
}

void SkipListClear(SkipList* list) {
    list->lines[0] = 0;
    list->length = 0;
    list->count = 0;
    list->warned = 0;
}

// Appends at most `shown` characters of text, control characters as '?';
// a longer text keeps its start and its end around "...", as the end of a
// path names the file.
static void AppendShortened(char* out, int room, int* length, const char* text, int shown) {
    int n = (int)strlen(text);
    // A text longer than shown keeps a third of the room (less the dots) at the start and the rest
    // at the end: with shown 30 and 50 characters, 9 come first, then "...", then the last 18.
    int head = n <= shown ? n : (shown - 3) / 3;
    int tail = n <= shown ? 0 : shown - 3 - head;
    char piece[2] = {0, 0};
    for (int i = 0; i < n; ++i) {
        if (i == head && tail > 0) {
            AppendText(out, room, length, "...");
            // Jumps to the first character of the kept end; the rest of this pass appends it.
            i = n - tail;
        }
        unsigned char c = (unsigned char)text[i];
        piece[0] = c < 0x20 || c == 0x7F ? '?' : (char)c;
        AppendText(out, room, length, piece);
    }
}

static void AddLine(SkipList* list, const char* name, const char* reason) {
    // Both counters have been raised before this call, so only the first kSkipLinesShown entries
    // get a line, while the counts keep growing for the "...and N more" total.
    if (list->count + list->warned > kSkipLinesShown) return;
    char line[kSkipLineRoom];
    int length = 0;
    line[0] = 0;
    AppendShortened(line, sizeof line, &length, name, kSkipNameShown);
    AppendText(line, sizeof line, &length, "  (");
    AppendShortened(line, sizeof line, &length, reason, kSkipReasonShown);
    AppendText(line, sizeof line, &length, ")\n");
    AppendText(list->lines, sizeof list->lines, &list->length, line);
}

// Counts an entry that was left out and adds its line.
void SkipListAdd(SkipList* list, const char* name, const char* reason) {
    ++list->count;
    AddLine(list, name, reason);
}

// Counts an entry that was stored with a warning and adds its line.
void SkipListWarn(SkipList* list, const char* name, const char* reason) {
    ++list->warned;
    AddLine(list, name, reason);
}

void SkipListMessage(const SkipList* list, char* out, int room) {
    int length = 0;
    if (room > 0) out[0] = 0;
    // Nothing recorded leaves the message empty; otherwise the heading names whichever kinds
    // occurred.
    int all = list->count + list->warned;
    if (all == 0) return;
    AppendNumber(out, room, &length, all, 1);
    AppendText(out, room, &length, all == 1 ? " file was " : " files were ");
    if (list->warned == 0) {
        AppendText(out, room, &length, "left out:\n\n");
    } else if (list->count == 0) {
        AppendText(out, room, &length, "stored with a warning:\n\n");
    } else {
        AppendText(out, room, &length, "left out or stored with a warning:\n\n");
    }
    AppendText(out, room, &length, list->lines);
    // When every entry has a line, the last newline is dropped; otherwise the message ends by
    // counting the entries without a line.
    if (all <= kSkipLinesShown) {
        if (length > 0 && out[length - 1] == '\n') out[length - 1] = 0;
        return;
    }
    AppendText(out, room, &length, "...and ");
    AppendNumber(out, room, &length, all - kSkipLinesShown, 1);
    AppendText(out, room, &length, " more.");
}

const char* SkipListCaption(const SkipList* list) {
    // Any left-out entry selects the left-out caption, even when warnings are present too.
    return list->count > 0 ? "Quasp - Files left out" : "Quasp - Warning";
}

// The path, a blank line, then the reason with its first letter capitalized and a period added
// unless it already ends in '.', '?' or '!': "cannot open" becomes "Cannot open.". An empty reason
// adds nothing after the blank line.
void FailureMessage(const char* path, const char* reason, char* out, int room) {
    int length = 0;
    if (room > 0) out[0] = 0;
    AppendText(out, room, &length, path);
    AppendText(out, room, &length, "\n\n");
    char first[2] = {reason[0], 0};
    if (first[0] >= 'a' && first[0] <= 'z') first[0] = (char)(first[0] - 'a' + 'A');
    AppendText(out, room, &length, first);
    if (reason[0] != 0) AppendText(out, room, &length, reason + 1);
    size_t n = strlen(reason);
    if (n > 0 && reason[n - 1] != '.' && reason[n - 1] != '?' && reason[n - 1] != '!') {
        AppendText(out, room, &length, ".");
    }
}
