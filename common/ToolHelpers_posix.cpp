// POSIX side of the tool helpers: files told apart by device and inode.
#if !defined(_WIN32)
#include "common/ToolHelpers.h"

#include <sys/stat.h>

int IsSameFile(const char* a, const char* b) {
    struct stat first;
    struct stat second;
    if (stat(a, &first) != 0 || stat(b, &second) != 0) return 0;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino ? 1 : 0;
}

int IsAbsolutePath(const char* path) {
    return path[0] == '/' ? 1 : 0;
}

void UseBinaryMode(FILE* stream) {
    (void)stream;  // POSIX streams never translate newlines
}

#endif  // !_WIN32
