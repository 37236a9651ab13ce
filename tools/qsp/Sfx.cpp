// qsp sfx [-o OUT] [-f] [--folder TEXT] [--overwrite] [--setup] [--stub PATH]
// ARCHIVE: makes a self-extracting executable from an archive: the same
// bytes as the builder's Create, with the trailer's default-folder text and
// flags settable. The stub image comes from --stub, from beside this program,
// or from the build tree that made it. An existing output is replaced only
// with -f.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "archive/AppendNote.h"
#include "common/FileHelpers.h"
#include "common/ToolHelpers.h"
#include "archive/format/SfxLayout.h"
#include "tools/qsp/Commands.h"

namespace {

// This program's own folder, for a stub installed beside it.
int OwnFolder(char* folder) {
    if (!GetProgramPath(folder)) return 0;
    char* cut = strrchr(folder, kPathSeparator);
    if (cut == nullptr) return 0;
    *cut = 0;
    return 1;
}

// Opens a stub source and leaves it at the stub image: a padded stub
// (exactly the image) or a shipped builder (its own image, then the stub).
FILE* OpenStub(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return nullptr;
    int64_t length = FileLength(file);
    uint64_t offset = 0;
    if (length == (int64_t)kBuilderImageSize + kStubImageSize) {
        offset = kBuilderImageSize;
    } else if (length != kStubImageSize) {
        fclose(file);
        return nullptr;
    }
    if (!SeekFile(file, offset)) {
        fclose(file);
        return nullptr;
    }
    return file;
}

FILE* FindStub(const QspOptions& a, char* used, size_t room) {
    if (a.stub) {
        snprintf(used, room, "%s", a.stub);
        return OpenStub(a.stub);
    }
    char folder[kPathRoom];
    if (OwnFolder(folder)) {
        snprintf(used, room, "%s%cHatch.exe", folder, kPathSeparator);
        if (FILE* file = OpenStub(used)) return file;
    }
    // Run from a build tree: the stub the Windows tree built beside it. The
    // places are relative, so the program holds no path of the build machine.
    static const char* const kBuildTreeStubs[] = {
        "../win32/stub/Hatch.exe",  // native build/native/qsp
        "../../stub/Hatch.exe",     // build/win32/tools/qsp/qsp.exe
    };
    for (const char* place : kBuildTreeStubs) {
        if (!OwnFolder(folder)) break;
        snprintf(used, room, "%s%c%s", folder, kPathSeparator, place);
        if (FILE* file = OpenStub(used)) return file;
    }
    snprintf(used, room, "Hatch.exe");
    return nullptr;
}

}  // namespace

// Exit status: 0 written; 2 nothing written (bad usage, an archive that
// cannot be read, no stub image, an output that exists without -f or cannot
// be written: the file is written beside it and moved in place, so nothing is
// left under the output's name then).
int SfxCommand(const QspOptions& o) {
    const char* archivePath = o.operands[0];
    const char* folder = o.folderText != nullptr ? o.folderText : "none";
    if (strlen(folder) > kFolderTextMax) {
        ReportError(folder, "folder text longer than 259 characters");
        return kExitUsage;
    }
    char output[kPathRoom];
    if (o.output) {
        snprintf(output, sizeof output, "%s", o.output);
    } else if (!SfxOutputName(archivePath, output, sizeof output)) {
        ReportError(archivePath, "output name too long");
        return kExitUsage;
    }
    FoundFile existing;
    if (GetFileInfo(output, &existing) && (existing.attributes & kAttrDirectory) == 0 &&
        (!o.force || IsSameFile(output, archivePath))) {
        ReportError(output, o.force ? "is the archive itself" : "exists; -f replaces it");
        return kExitUsage;
    }
    char stubPath[kPathRoom * 2];
    char temp[kPathRoom + 8];
    snprintf(temp, sizeof temp, "%s.~sfx", output);
    // An archive that an add in progress is still extending would be copied
    // cut: it must be put back, or finished, first.
    FILE* archive = RecoverArchive(archivePath) >= 0 ? fopen(archivePath, "rb") : nullptr;
    FILE* stub = archive ? FindStub(o, stubPath, sizeof stubPath) : nullptr;
    FILE* out = nullptr;
    int status = kExitUsage;
    if (archive == nullptr) {
        ReportError(archivePath, "cannot open the archive");
    } else if (stub == nullptr) {
        ReportError(stubPath, "no stub image here (45056 bytes, or a builder of 98304); give one with --stub");
    } else if ((out = CreateNewFile(temp)) == nullptr) {
        ReportError(temp, "cannot create");
    } else {
        SfxOptions options = {folder, o.sfxOverwrite, o.setup};
        int result = WriteSelfExtractor(out, stub, archive, &options);
        if (fclose(out) != 0 && result == kSfxOk) result = kSfxWriteFailed;
        if (result == kSfxOk && !ReplaceFileAtomically(temp, output)) result = kSfxWriteFailed;
        if (result == kSfxOk) {
            status = kExitOk;
            char shown[kShownRoom];
            if (!o.quiet) printf("%s\n", ShowName(output, shown, sizeof shown));
        } else {
            (void)DeletePath(temp);
            if (result == kSfxArchiveRead) {
                ReportError(archivePath, "cannot read the archive");
            } else {
                ReportError(result == kSfxStubShort ? stubPath : output,
                            result == kSfxStubShort ? "stub image cut short" : "cannot write");
            }
        }
    }
    if (stub) fclose(stub);
    if (archive) fclose(archive);
    return status;
}
