// Win32 registry access by text path, for the Windows programs only (there is
// no registry elsewhere). No printf family: small programs link this.
#if defined(_WIN32)
#include "common/Registry.h"

#include <stdlib.h>
#include <string.h>

enum { kHiveRoom = 32, kTextRoom = 260 };

// Copies at most room - 1 bytes of text and always terminates.
static void CopyCut(char* dest, size_t room, const char* text) {
    size_t length = strlen(text);
    if (length >= room) length = room - 1;
    memcpy(dest, text, length);
    dest[length] = 0;
}

static int EqualNoCase(const char* a, const char* b) {
    return lstrcmpiA(a, b) == 0;
}

HKEY HiveByName(const char* hive) {
    static const struct {
        const char* longName;
        const char* shortName;
        HKEY root;
    } kHives[] = {
        {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_CONFIG", "HKCC", HKEY_CURRENT_CONFIG},
        {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
        {"HKEY_USERS", "HKU", HKEY_USERS},
        {"HKEY_DYN_DATA", "HKDD", HKEY_DYN_DATA},
        {"HKEY_PERFORMANCE_DATA", "HKPD", HKEY_PERFORMANCE_DATA},
    };
    for (size_t i = 0; i < sizeof kHives / sizeof kHives[0]; ++i) {
        if (EqualNoCase(hive, kHives[i].longName) || EqualNoCase(hive, kHives[i].shortName)) {
            return kHives[i].root;
        }
    }
    return 0;
}

// The common start: refuses an empty hive or key, cuts the texts to their
// buffers and finds the root. Returns the root, or 0 for a failure.
static HKEY PrepareKey(const char* hive, const char* key, const char* value, char* keyCopy,
                       char* valueCopy) {
    if (hive == 0 || key == 0 || hive[0] == 0 || key[0] == 0) return 0;
    char hiveCopy[kHiveRoom];
    CopyCut(hiveCopy, sizeof hiveCopy, hive);
    CopyCut(keyCopy, kTextRoom, key);
    CopyCut(valueCopy, kTextRoom, value ? value : "");
    return HiveByName(hiveCopy);
}

// Opens an existing key for reading. Reading needs no more than that, and
// asking for full access would fail for a user who may not change the key
// (an installation record written by an administrator).
static int OpenForReading(const char* hive, const char* key, const char* value, HKEY* opened,
                          char* valueCopy) {
    char keyCopy[kTextRoom];
    HKEY root = PrepareKey(hive, key, value, keyCopy, valueCopy);
    if (root == 0) return 0;
    return RegOpenKeyExA(root, keyCopy, 0, KEY_READ, opened) == ERROR_SUCCESS;
}

int RegWriteString(const char* hive, const char* key, const char* value, const char* text) {
    char keyCopy[kTextRoom];
    char valueCopy[kTextRoom];
    HKEY root = PrepareKey(hive, key, value, keyCopy, valueCopy);
    if (root == 0) return 0;
    char textCopy[kTextRoom];
    CopyCut(textCopy, sizeof textCopy, text ? text : "");

    // A lasting key: settings and installation records must survive a
    // restart, and a volatile key could not hold lasting subkeys either.
    HKEY opened;
    DWORD disposition = 0;
    if (RegCreateKeyExA(root, keyCopy, 0, (char*)"", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, 0,
                        &opened, &disposition) != ERROR_SUCCESS) {
        return 0;
    }
    // The terminating zero is stored too, so that every reader gets a
    // terminated text.
    LONG result = RegSetValueExA(opened, valueCopy, 0, REG_SZ, (const BYTE*)textCopy,
                                 (DWORD)strlen(textCopy) + 1);
    RegCloseKey(opened);
    return result == ERROR_SUCCESS ? 1 : 0;
}

int RegReadBytes(const char* hive, const char* key, const char* value, void* dest, int size) {
    char valueCopy[kTextRoom];
    HKEY opened;
    if (size < 0 || !OpenForReading(hive, key, value, &opened, valueCopy)) return 0;
    DWORD room = (DWORD)size;
    LONG result = RegQueryValueExA(opened, valueCopy, 0, 0, (BYTE*)dest, &room);
    RegCloseKey(opened);
    return result == ERROR_SUCCESS ? (int)room : 0;
}

// Reads a value of at most 260 bytes into text (261 bytes of room) and
// terminates it. Returns 1, or 0 when it cannot be read.
static int ReadText(const char* hive, const char* key, const char* value, char* text) {
    char valueCopy[kTextRoom];
    HKEY opened;
    if (!OpenForReading(hive, key, value, &opened, valueCopy)) return 0;
    DWORD room = kTextRoom;
    LONG result = RegQueryValueExA(opened, valueCopy, 0, 0, (BYTE*)text, &room);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) return 0;
    text[room < (DWORD)kTextRoom ? room : (DWORD)kTextRoom] = 0;
    return 1;
}

int RegReadString(const char* hive, const char* key, const char* value, char* dest) {
    if (hive == 0 || key == 0 || hive[0] == 0 || key[0] == 0) return 0;
    char hiveCopy[kHiveRoom];
    CopyCut(hiveCopy, sizeof hiveCopy, hive);
    if (HiveByName(hiveCopy) == 0) return 0;  // destination left as it was
    char text[kTextRoom + 1];
    if (!ReadText(hive, key, value, text)) {
        dest[0] = 0;
        return 0;
    }
    CopyCut(dest, kTextRoom, text);
    return 1;
}

int RegReadInt(const char* hive, const char* key, const char* value) {
    char text[kTextRoom + 1];
    if (!ReadText(hive, key, value, text)) return 0;
    return atoi(text);
}

#endif  // _WIN32
