// qsp a [-r] [-p PATTERN] [--relative] ARCHIVE PATH...: adds files, and the
// files of folders (with -r those of their subfolders first), under their
// names as the user wrote them, as archivers do: a relative path stays
// relative ("src/a.txt" is stored as src\a.txt), an absolute one loses its
// root and drive, "." and ".." parts are never stored, and a path that climbs
// out of the current folder is refused. With --relative each file is stored
// under its name below PATH, as if PATH were a drive root (what a
// self-extractor that restores stored paths needs to put files straight into
// its folder).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "archive/format/Container.h"
#include "archive/OperationSupport.h"
#include "archive/Operations.h"
#include "common/FileHelpers.h"
#include "common/Text.h"
#include "common/ToolHelpers.h"
#include "tools/qsp/Commands.h"
#include "tools/qsp/TerminalUi.h"

namespace {

// One PATH of the command line, made ready for the add.
struct AddSource {
    AddOptions options;
    char enterFirst[kPathRoom];  // --relative: the folder entered before the add, else ""
    int expected;                // the progress range
};

int IsSeparator(char c) {
    return c == '/' || c == kPathSeparator;
}

// The relative path `path` with "." and empty parts dropped and each ".."
// taking away the part before it, joined with the platform's separator into
// out (room bytes; "" for the current folder itself). Returns 0 when a ".."
// climbs above the start or the result does not fit.
int NormaliseRelative(const char* path, char* out, size_t room) {
    size_t used = 0;
    out[0] = 0;
    while (*path != 0) {
        size_t length = 0;
        while (path[length] != 0 && !IsSeparator(path[length])) ++length;
        if (length == 2 && path[0] == '.' && path[1] == '.') {
            if (used == 0) return 0;
            while (used > 0 && out[used - 1] != kPathSeparator) --used;
            if (used > 0) --used;
            out[used] = 0;
        } else if (length > 0 && !(length == 1 && path[0] == '.')) {
            size_t separator = used > 0 ? 1 : 0;
            if (used + separator + length >= room) return 0;
            if (separator) out[used++] = kPathSeparator;
            memcpy(out + used, path, length);
            used += length;
            out[used] = 0;
        }
        path += length;
        while (IsSeparator(*path)) ++path;
    }
    return 1;
}

// Sets source->options.sourceFolder for the folder part of a PATH. The add
// cuts every path at its first separator, the root; so a relative folder is
// given as "./folder" (root ".", the names then begin with "folder") and an
// absolute one as its full path. Returns 0 after reporting why not.
int SetSourceFolder(const QspOptions& o, const char* path, const char* folder,
                    AddSource* source) {
    char* target = source->options.sourceFolder;
    if (o.relative) {
        // The names are those below the folder: it is entered and is ".".
        if (!GetFullPath(folder[0] != 0 ? folder : ".", source->enterFirst)) {
            ReportError(path, "path too long");
            return 0;
        }
        snprintf(target, kNameRoom, ".");
        return 1;
    }
    if (IsAbsolutePath(folder)) {
        if (!GetFullPath(folder, target)) {
            ReportError(path, "path too long");
            return 0;
        }
        return 1;
    }
    char normal[kPathRoom];
    if (!NormaliseRelative(folder, normal, sizeof normal)) {
        ReportError(path, "climbs out of the current folder (give it from a folder above, "
                          "or use --relative)");
        return 0;
    }
    const char separator[2] = {normal[0] != 0 ? kPathSeparator : (char)0, 0};
    if (!JoinText(target, kNameRoom, ".", separator, normal)) {
        ReportError(path, "path too long");
        return 0;
    }
    return 1;
}

// Prepares one PATH: a folder with the command's pattern and -r, or one file
// by its exact name. Returns 1; 0 after reporting why it cannot be added; -1
// after reporting a file that the archive never takes (it is left out).
int PrepareSource(const QspOptions& o, const char* path, const char* archive, AddSource* source) {
    memset(source, 0, sizeof *source);
    source->options.threads = o.threads;
    FoundFile info;
    if (path[0] == 0 || !GetFileInfo(path, &info)) {
        ReportError(path, "no such file or folder");
        return 0;
    }
    if (info.attributes & kAttrDirectory) {
        snprintf(source->options.pattern, kNameRoom, "%s", o.pattern ? o.pattern : "*.*");
        source->options.includeSubfolders = o.recurse;
        if (!SetSourceFolder(o, path, path, source)) return 0;
        // The count is the progress bar's range: without a bar, no walk for it.
        char* counted = source->enterFirst[0] != 0 ? source->enterFirst : source->options.sourceFolder;
        if (TerminalShowsBar(o.quiet)) source->expected = CountFiles(counted, o.recurse);
        return 1;
    }
    const char* name = LastNamePart(path);
    char folder[kPathRoom];
    snprintf(folder, sizeof folder, "%.*s", (int)(name - path), path);
    if (name[0] == '.' || info.size == 0 || CompareNoCase(name, LastNamePart(archive)) == 0) {
        ReportError(path, name[0] == '.' ? "names beginning with a dot are not stored"
                          : info.size == 0 ? "empty files are not stored"
                                           : "named like the archive; not stored");
        return -1;
    }
    if (folder[0] != 0 && !IsSeparator(folder[strlen(folder) - 1])) {
        ReportError(path, "path too long");
        return 0;
    }
    snprintf(source->options.pattern, kNameRoom, "%s", name);
    source->options.exactName = 1;
    source->expected = 1;
    return SetSourceFolder(o, path, folder, source);
}

}  // namespace

int AddCommand(const QspOptions& o) {
    const char* archiveArg = o.operands[0];
    if (o.pattern != nullptr && (o.pattern[0] == 0 || strlen(o.pattern) >= kNameRoom)) {
        return UsageError(o, "the pattern is empty or too long");
    }
    char archive[kPathRoom];
    FoundFile info;
    if (!GetFullPath(archiveArg, archive)) {
        ReportError(archiveArg, "path too long");
        return kExitUsage;
    }
    if (GetFileInfo(archive, &info) && !IsArchiveFile(archive)) {
        ReportError(archiveArg, "not a .qsp archive; left alone");
        return kExitUsage;
    }
    // Every path is checked before anything is added, so that a mistyped
    // one leaves the archive as it was.
    int count = o.count - 1;
    AddSource* sources = (AddSource*)calloc((size_t)count, sizeof(AddSource));
    if (sources == nullptr) {
        ReportError(archiveArg, "out of memory");
        return kExitUsage;
    }
    int left = 0;
    int status = kExitOk;
    for (int i = 0; i < count && status != kExitUsage; ++i) {
        int ready = PrepareSource(o, o.operands[i + 1], archive, &sources[i]);
        if (ready == 0) status = kExitUsage;
        if (ready < 0) {
            sources[i].options.sourceFolder[0] = 0;  // left out
            ++left;
        }
    }

    // Ctrl-C and the like let the add put the archive back before qsp ends.
    CatchStopRequests();
    TerminalUi terminal;
    InitTerminalUi(&terminal, o.verbose ? "Adding: " : nullptr, kOverwriteNever, o.quiet);
    int added = 0;
    for (int i = 0; i < count && status != kExitUsage; ++i) {
        AddSource& source = sources[i];
        if (source.options.sourceFolder[0] == 0) continue;
        if (source.enterFirst[0] != 0 && chdir(source.enterFirst) != 0) {
            ReportError(o.operands[i + 1], "cannot enter the folder");
            status = kExitUsage;
            break;
        }
        added += AddToArchive(&source.options, archive, 2, source.expected, &terminal.ui, nullptr);
        if (terminal.failed > 0) status = kExitUsage;  // this add left the archive as it was
    }
    free(sources);
    if (status == kExitUsage && added == 0) return kExitUsage;
    if (!o.quiet) {
        char shown[kShownRoom];
        printf("%d %s added to %s\n", added, added == 1 ? "file" : "files",
               ShowName(archiveArg, shown, sizeof shown));
    }
    if (status == kExitUsage) return kExitUsage;
    return terminal.skipped > 0 || terminal.warned > 0 || left > 0 ? kExitSomeFailed : kExitOk;
}
