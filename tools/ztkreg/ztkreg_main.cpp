// ztkreg: merges a "REGEDIT4" registry file into the registry, or with /d
// removes the values it names and then each of its keys left empty.
//   ztkreg FILE      exit 0 when everything was written
//   ztkreg /d FILE   exit 0 when everything named is gone
// The whole file is checked before anything is written: a malformed line is
// reported on stderr by its number and nothing changes (exit 1); so is a key
// of an unknown hive, or one the registry would refuse, wherever it stands
// in the file (exit 2). A write refused even so is reported the same way
// (exit 2); usage or an unreadable file exits 3. Keys are created lasting (non-volatile).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tools/ztkreg/RegFile.h"

namespace {

const int kExitMalformed = 1;
const int kExitWriteFailed = 2;
const int kExitUsage = 3;

struct HiveName {
    const char* name;
    HKEY root;
};

const HiveName kHives[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKCR", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {"HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},                 {"HKU", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKCC", HKEY_CURRENT_CONFIG},
};

// The root and the path below it, or a null root for an unknown hive.
HKEY RootOf(const char* keyPath, const char** subKey) {
    char hive[32];
    *subKey = SplitKeyPath(keyPath, hive, sizeof hive);
    for (const HiveName& h : kHives) {
        if (lstrcmpiA(h.name, hive) == 0) return h.root;
    }
    return nullptr;
}

LONG DeleteTree(HKEY root, const char* subKey) {
    HKEY key;
    LONG status = RegOpenKeyExA(root, subKey, 0, KEY_ALL_ACCESS, &key);
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;  // already gone
    if (status != ERROR_SUCCESS) return status;
    char child[256];
    for (;;) {
        DWORD n = sizeof child;
        if (RegEnumKeyExA(key, 0, child, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (DeleteTree(key, child) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    return RegDeleteKeyA(root, subKey);
}

// 1 when the key can be written: an existing key opens with `access`, a
// missing one's nearest existing ancestor opens for creating subkeys.
bool CanWrite(HKEY root, const char* subKey, REGSAM access) {
    char path[1024];
    if (lstrlenA(subKey) >= (int)sizeof path) return false;
    lstrcpynA(path, subKey, sizeof path);
    for (;;) {
        HKEY key;
        LONG status = RegOpenKeyExA(root, path, 0, access, &key);
        if (status == ERROR_SUCCESS) {
            RegCloseKey(key);
            return true;
        }
        if (status != ERROR_FILE_NOT_FOUND || path[0] == '\0') return false;
        char* cut = strrchr(path, '\\');
        if (cut != nullptr) *cut = '\0';
        else path[0] = '\0';
        access = KEY_CREATE_SUB_KEY;
    }
}

// The check before the first write: every key names a known hive and a key
// below it, and the registry would let each change be made. A file that
// fails here changes nothing.
int CheckWritable(void*, const RegOp* op) {
    const char* subKey;
    HKEY root = RootOf(op->key, &subKey);
    if (root == nullptr || subKey[0] == '\0') return 1;
    // The registry takes no key name longer than 255 characters.
    int part = 0;
    for (const char* p = subKey; *p != '\0'; p++) {
        part = *p == '\\' ? 0 : part + 1;
        if (part > 255) return 1;
    }
    switch (op->kind) {
    case kRegOpKey:
    case kRegOpSetValue: return CanWrite(root, subKey, KEY_SET_VALUE | KEY_CREATE_SUB_KEY) ? 0 : 1;
    default: return CanWrite(root, subKey, KEY_ALL_ACCESS) ? 0 : 1;
    }
}

// Merging: each operation as written.
int ApplyMerge(void*, const RegOp* op) {
    const char* subKey;
    HKEY root = RootOf(op->key, &subKey);
    if (root == nullptr || subKey[0] == '\0') return 1;
    if (op->kind == kRegOpDeleteKey) return DeleteTree(root, subKey) != ERROR_SUCCESS;
    HKEY key;
    DWORD disposition;
    if (op->kind == kRegOpDeleteValue) {
        LONG status = RegOpenKeyExA(root, subKey, 0, KEY_ALL_ACCESS, &key);
        if (status == ERROR_FILE_NOT_FOUND) return 0;
        if (status != ERROR_SUCCESS) return 1;
        status = RegDeleteValueA(key, op->name);
        RegCloseKey(key);
        return status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND;
    }
    if (RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return 1;
    LONG status = ERROR_SUCCESS;
    if (op->kind == kRegOpSetValue)
        status = RegSetValueExA(key, op->name, 0, op->type, op->data, (DWORD)op->size);
    RegCloseKey(key);
    return status != ERROR_SUCCESS;
}

// Removal: the values named go; the keys are gathered and removed
// afterwards when nothing is left in them.
struct Removal {
    char** keys;
    int count;
    int capacity;
};

int ApplyRemoval(void* context, const RegOp* op) {
    Removal* removal = static_cast<Removal*>(context);
    const char* subKey;
    HKEY root = RootOf(op->key, &subKey);
    if (root == nullptr || subKey[0] == '\0') return 1;
    if (op->kind == kRegOpKey) {
        if (removal->count == removal->capacity) {
            int capacity = removal->capacity * 2 + 8;
            char** grown = (char**)realloc(removal->keys, sizeof(char*) * (size_t)capacity);
            if (grown == nullptr) return 1;
            removal->keys = grown;
            removal->capacity = capacity;
        }
        removal->keys[removal->count] = _strdup(op->key);
        if (removal->keys[removal->count] == nullptr) return 1;
        removal->count++;
        return 0;
    }
    if (op->kind != kRegOpSetValue) return 0;  // deletions have nothing to undo
    HKEY key;
    LONG status = RegOpenKeyExA(root, subKey, 0, KEY_ALL_ACCESS, &key);
    if (status == ERROR_FILE_NOT_FOUND) return 0;
    if (status != ERROR_SUCCESS) return 1;
    status = RegDeleteValueA(key, op->name);
    RegCloseKey(key);
    return status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND;
}

// 1 when the key exists and holds neither values nor subkeys.
bool IsEmptyKey(HKEY root, const char* subKey) {
    HKEY key;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD subKeys = 1;
    DWORD values = 1;
    LONG status = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                   &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && subKeys == 0 && values == 0;
}

// Removes empty keys until none goes any more, so that a key listed before
// its own subkey still goes once the subkey has gone.
void RemoveEmptyKeys(Removal* removal) {
    for (bool removed = true; removed;) {
        removed = false;
        for (int i = 0; i < removal->count; i++) {
            if (removal->keys[i] == nullptr) continue;
            const char* subKey;
            HKEY root = RootOf(removal->keys[i], &subKey);
            if (root != nullptr && subKey[0] != '\0' && IsEmptyKey(root, subKey) &&
                RegDeleteKeyA(root, subKey) == ERROR_SUCCESS) {
                free(removal->keys[i]);
                removal->keys[i] = nullptr;
                removed = true;
            }
        }
    }
}

char* ReadWholeFile(const char* path, size_t* len) {
    char* text = nullptr;
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return nullptr;
    size_t cap = 0;
    *len = 0;
    for (;;) {
        if (*len == cap) {
            cap = cap * 2 + 4096;
            char* grown = (char*)realloc(text, cap);
            if (grown == nullptr) {
                free(text);
                text = nullptr;
                break;
            }
            text = grown;
        }
        size_t got = fread(text + *len, 1, cap - *len, f);
        if (got == 0) break;
        *len += got;
    }
    fclose(f);
    return text;
}

void Report(const char* path, const RegFileError& error) {
    fprintf(stderr, "ztkreg: %s, line %d: %s\n", path, error.line, error.message);
}

}  // namespace

int main(int argc, char** argv) {
    bool remove = argc == 3 && lstrcmpiA(argv[1], "/d") == 0;
    if (!(argc == 2 || remove) || (argc == 2 && argv[1][0] == '/')) {
        fprintf(stderr, "usage: ztkreg FILE | ztkreg /d FILE\n");
        return kExitUsage;
    }
    const char* path = argv[argc - 1];
    size_t len = 0;
    char* text = ReadWholeFile(path, &len);
    if (text == nullptr) {
        fprintf(stderr, "ztkreg: cannot read %s\n", path);
        return kExitUsage;
    }
    int exitCode = 0;
    RegFileError error;
    if (ParseRegFile(text, len, nullptr, nullptr, &error) != kRegFileOk) {
        Report(path, error);
        exitCode = kExitMalformed;
    } else if (ParseRegFile(text, len, CheckWritable, nullptr, &error) != kRegFileOk) {
        lstrcpynA(error.message, "unknown hive, or the registry refuses the change",
                  sizeof error.message);
        Report(path, error);
        exitCode = kExitWriteFailed;
    } else if (!remove) {
        if (ParseRegFile(text, len, ApplyMerge, nullptr, &error) != kRegFileOk) {
            Report(path, error);
            exitCode = kExitWriteFailed;
        }
    } else {
        Removal removal = {nullptr, 0, 0};
        if (ParseRegFile(text, len, ApplyRemoval, &removal, &error) != kRegFileOk) {
            Report(path, error);
            exitCode = kExitWriteFailed;
        }
        RemoveEmptyKeys(&removal);
        for (int i = 0; i < removal.count; i++) free(removal.keys[i]);
        free(removal.keys);
    }
    free(text);
    return exitCode;
}
