// The folder named by a folder window's caption, as a window-free rule so
// that it is tested natively: the platform's folder test comes in as a
// function.
#pragma once

// What a caption names, from CaptionFolder.
enum {
    kCaptionNoFolder = 0,   // no folder; the caption may still be the desktop's
    kCaptionFolder = 1,     // `folder` holds the folder
    kCaptionDesktop = 2     // "Program Manager": the desktop
};

// Reads `caption` (C) by these rules, in order:
// - C is " (X:)" with an upper-case drive letter X: the folder is "X:\";
// - C begins with an upper-case letter, ':' and '\\': when the fourth
//   character is a space or the end, the folder is C as it stands; otherwise
//   C is cut one character at a time from its end, while it is longer than
//   one character, until isFolder says it names a folder (so a caption that
//   holds a full path followed by more text gives the path);
// - C is "Program Manager", without regard to case: the desktop.
// A folder that does not fit `room` bytes is no folder. A text that still holds a wildcard
// ('*' or '?') or ends in a space is not given to isFolder.
int CaptionFolder(const char* caption, char* folder, int room, int (*isFolder)(const char* path));
