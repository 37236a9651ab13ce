// Texts of the archive list and the small string rules of the archive
// manager that need no window: column formats, icons by extension, the sort
// comparison, the properties figures and the command-line path cuts. Kept
// free of platform calls so that they are tested natively.
// Every function writes at most `room` bytes including the terminating zero
// and cuts longer display texts; paths and names are built with the common
// text helpers (common/Text.h), which refuse rather than cut.
#pragma once
#include <stdint.h>

#include "common/Text.h"  // CopyText, CompareNoCase

// Icon indices of the list's image lists, in the order the icons are loaded:
// 0 "App", 1 "Exe", 2 "File", 3 "App", 4 "bmp", 5 "txt", 6 "zip", 7 "cogs",
// 8 "lnk", 9 "htm", 10 "med", 11 "ico".
enum {
    kIconExe = 1,
    kIconFile = 2,
    kIconBmp = 4,
    kIconTxt = 5,
    kIconZip = 6,
    kIconCogs = 7,
    kIconLnk = 8,
    kIconHtm = 9,
    kIconMed = 10,
    kIconIco = 11,
    kIconCount = 12
};

// Icon index for a stored name by the text after its last '.', compared
// without regard to case; a name without '.' or with an unknown extension
// gets kIconFile.
int IconForName(const char* name);

// Column 1: "%d KB" with 1 below 2048 bytes, else the length / 1024.
void FormatSizeKb(uint32_t dataLength, char* out, int room);

// Column 3: "R", "H", "S", "A" for the bits 0x01, 0x02, 0x04, 0x20 in this
// order; other bits show nothing.
void FormatAttributes(uint32_t attributes, char* out, int room);

// Column 2: "MM/DD/YYYY hh:mm AM" on a 12-hour clock from a local broken-down
// time (hour 0..23): hour 0 shows 12 AM, hour 12 shows 12 PM.
void FormatModified(int month, int day, int year, int hour, int minute,
                    char* out, int room);

// The sort comparison of two column texts: columns 0 and 3 compare as text
// without regard to case, column 1 by the leading KB number, column 2 as the
// time written by FormatModified. The result is signed by `direction` (+1 or
// -1): negative when `a` sorts first. Other columns give 0.
int CompareColumnTexts(int column, int direction, const char* a, const char* b);

// The sort state after a click on `column`: the same column again negates
// the direction, another column starts at +1.
void NextSortState(int column, int* sortColumn, int* sortDirection);

// The properties dialog's "Compression:" text: (1 - fileSize / total) * 100
// with two decimals and a percent sign, or "0%" when that is negative (a
// zero total included).
void FormatCompression(uint32_t fileSize, uint32_t total, char* out, int room);

// "MM/DD/YYYY hh:mm:ss" on a 24-hour clock, the year without padding.
void FormatFileDate(int month, int day, int year, int hour, int minute, int second,
                    char* out, int room);

// Splits a path at its last backslash: the folder before it (empty when
// there is none) and the name after it (the whole path when there is none).
void SplitAtLastBackslash(const char* path, char* folder, int folderRoom,
                          char* name, int nameRoom);

// The text after the last backslash, or the whole text.
const char* LastPathPart(const char* path);

// Removes one trailing backslash. Returns 1 when one was removed.
int RemoveTrailingBackslash(char* path);

// 1 when the text is a drive root: a letter, ':' and '\\' and nothing more.
int IsDriveRoot(const char* path);

// The "/e" destination: the archive path cut at the last '.' of its last
// part. Trailing dots and spaces, which the system ignores in a name, are
// dropped. When nothing is left to cut (no extension: the cut path would
// name the archive itself) or no name is left (".qsp"), the destination is
// the archive path followed by "_files". Returns 0 when that does not fit
// in `room`.
int ExpandDestination(const char* path, char* out, int room);

// 1 when the command-line tail starts with "/e" in either case.
int IsExpandSwitch(const char* tail);

// The archive path after "/e": everything after the first space, or an
// empty text when there is no space.
const char* ExpandSwitchArgument(const char* tail);

// Display texts (columns, figures, messages): appends to out[0..room) at
// *length and keeps the text terminated, cut to the room: a message is better
// shown cut than not at all. The number form writes at least minDigits digits.
void AppendText(char* out, int room, int* length, const char* text);
void AppendNumber(char* out, int room, int* length, long value, int minDigits);

// What one operation left out, and what it stored with a warning, kept as
// the lines of the message that tells the user: one line "name  (reason)"
// per item for the first kSkipLinesShown items, each name cut in the middle
// to kSkipNameShown characters and control characters shown as '?', so that
// a hostile stored name can neither break the message's layout nor make it
// endless. Every item is counted.
enum {
    kSkipLinesShown = 12,
    kSkipNameShown = 72,
    kSkipReasonShown = 80,
    kSkipLineRoom = kSkipNameShown + kSkipReasonShown + 8,
    kSkipTextRoom = kSkipLinesShown * kSkipLineRoom + 1
};

struct SkipList {
    char lines[kSkipTextRoom];
    int length;
    int count;     // left out
    int warned;    // stored, with a warning
};

void SkipListClear(SkipList* list);
void SkipListAdd(SkipList* list, const char* name, const char* reason);
void SkipListWarn(SkipList* list, const char* name, const char* reason);

// The message for the items recorded: "1 file was left out:", "N files
// were left out:", "... stored with a warning:" or "... left out or stored
// with a warning:", a blank line, the lines, and "...and M more." when
// there were more than kSkipLinesShown. Empty when nothing was recorded.
void SkipListMessage(const SkipList* list, char* out, int room);

// The caption of that message.
const char* SkipListCaption(const SkipList* list);

// An operation's failure as Quasp shows it: the path, a blank line, and the
// reason with a capital first letter and a closing full stop.
void FailureMessage(const char* path, const char* reason, char* out, int room);
