// The folder named by a window caption; see CaptionFolder.h.
#include "manager/CaptionFolder.h"

#include <string.h>

#include "manager/ManagerText.h"

static int IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

static int IsDriveCaption(const char* caption) {
    return caption[0] == ' ' && caption[1] == '(' && IsUpper(caption[2]) && caption[3] == ':' &&
           caption[4] == ')' && caption[5] == 0;
}

int CaptionFolder(const char* caption, char* folder, int room, int (*isFolder)(const char* path)) {
    if (room > 0) folder[0] = 0;
    if (IsDriveCaption(caption)) {
        char drive[4] = {caption[2], ':', '\\', 0};
        return CopyText(folder, room, drive) ? kCaptionFolder : kCaptionNoFolder;
    }
    if (IsUpper(caption[0]) && caption[1] == ':' && caption[2] == '\\') {
        if (caption[3] == ' ' || caption[3] == 0) {
            return CopyText(folder, room, caption) ? kCaptionFolder : kCaptionNoFolder;
        }
        // The search cuts from the end anyway: it starts from the caption's
        // first 259 characters.
        char path[260];
        size_t length = strlen(caption);
        if (length >= sizeof path) length = sizeof path - 1;
        memcpy(path, caption, length);
        path[length] = 0;
        for (; length > 1; path[--length] = 0) {
            // A wildcard would make the folder test report whatever it finds
            // first, and the system finds a name with trailing spaces as the
            // name without them: such a text would name a folder that the
            // expand then makes anew, spaces and all.
            if (path[length - 1] != ' ' && strpbrk(path, "*?") == 0 && isFolder(path)) {
                return CopyText(folder, room, path) ? kCaptionFolder : kCaptionNoFolder;
            }
        }
        return kCaptionNoFolder;
    }
    return CompareNoCase(caption, "Program Manager") == 0 ? kCaptionDesktop : kCaptionNoFolder;
}
