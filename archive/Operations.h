// Adding, expanding and deleting. These operations never talk to the user
// directly: they report through an OperationUi that the caller supplies.
#pragma once
#include <stdint.h>
#include "archive/Container.h"

struct OperationUi {
    void* context;
    // Progress bar with this range, busy light, wait cursor.
    void (*begin)(void* context, int range);
    void (*step)(void* context);
    // Status text ("Adding: %s", "Expanded: %s", "Searching: %s", "Deleting: %s", "Quasp").
    void (*status)(void* context, const char* text);
    // Progress bar gone, idle light, arrow cursor.
    void (*end)(void* context);
    // "The file %s already exists..." answered 6 (Yes), 7 (No) or 2 (Yes to All).
    int (*askOverwrite)(void* context, const char* path);
};

struct AddOptions {
    char sourceFolder[kNameRoom];
    char pattern[kNameRoom];
    int includeSubfolders;
};

struct ExpandOptions {
    char destFolder[kNameRoom];
    int keepPaths;
    int usePattern;
    char pattern[kNameRoom];
    char singleEntry[kNameRoom];
    int overwriteAll;
};
