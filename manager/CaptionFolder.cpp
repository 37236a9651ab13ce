// The folder named by a window caption; see CaptionFolder.h.
#include "manager/CaptionFolder.h"

#include <string.h>

#include "manager/ManagerText.h"

static int IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

static int IsDriveCaption(const char* caption) {
    return caption[0] == ' ' && caption[1] == '(' && IsUpper(caption[2]) && caption[3] == ':' &&
           caption[4] == ')' && caption[5] == 0;
}

static int SameNoCase(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? (char)(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? (char)(*b - 32) : *b;
        if (x != y) return 0;
    }
    return *a == 0 && *b == 0;
}

int CaptionFolder(const char* caption, char* folder, int room, int (*isFolder)(const char* path)) {
    if (room > 0) folder[0] = 0;
    if (IsDriveCaption(caption)) {
        char drive[4] = {caption[2], ':', '\\', 0};
        CopyText(folder, room, drive);
        return kCaptionFolder;
    }
    if (IsUpper(caption[0]) && caption[1] == ':' && caption[2] == '\\') {
        if (caption[3] == ' ' || caption[3] == 0) {
            CopyText(folder, room, caption);
            return kCaptionFolder;
        }
        char path[260];
        CopyText(path, sizeof path, caption);
        for (size_t length = strlen(path); length > 1; path[--length] = 0) {
            // A wildcard would make the folder test report whatever it finds
            // first, and the system finds a name with trailing spaces as the
            // name without them: such a text would name a folder that the
            // expand then makes anew, spaces and all.
            if (path[length - 1] != ' ' && strpbrk(path, "*?") == 0 && isFolder(path)) {
                CopyText(folder, room, path);
                return kCaptionFolder;
            }
        }
        return kCaptionNoFolder;
    }
    return SameNoCase(caption, "Program Manager") ? kCaptionDesktop : kCaptionNoFolder;
}
