// qsp sfx ARCHIVE [-o OUT] [--folder TEXT] [--overwrite] [--setup] [--stub PATH]
// Makes a self-extracting executable from an archive: the same bytes as the
// builder's Create, with the trailer's default-folder text and flags
// settable. The stub image comes from --stub, from beside this program, or
// from the build tree that made it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "archive/AppendNote.h"
#include "common/FileHelpers.h"
#include "stub/Trailer.h"
#include "tools/qsp/Commands.h"

namespace {

struct SfxArguments {
    const char* archive = nullptr;
    const char* output = nullptr;
    const char* stub = nullptr;
    const char* folder = "none";
    int overwrite = 0;
    int setup = 0;
};

int Usage() {
    return UsageError("sfx ARCHIVE [-o OUT] [--folder TEXT] [--overwrite] [--setup] [--stub PATH]");
}

int ParseArguments(int argc, char** argv, SfxArguments* a) {
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        int hasValue = i + 1 < argc;
        if (strcmp(arg, "-o") == 0 && hasValue) {
            a->output = argv[++i];
        } else if (strcmp(arg, "--folder") == 0 && hasValue) {
            a->folder = argv[++i];
        } else if (strcmp(arg, "--stub") == 0 && hasValue) {
            a->stub = argv[++i];
        } else if (strcmp(arg, "--overwrite") == 0) {
            a->overwrite = 1;
        } else if (strcmp(arg, "--setup") == 0) {
            a->setup = 1;
        } else if (arg[0] == '-' && arg[1] != 0) {
            return 0;
        } else if (a->archive == nullptr) {
            a->archive = arg;
        } else {
            return 0;
        }
    }
    return a->archive != nullptr;
}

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

FILE* FindStub(const SfxArguments& a, char* used, size_t room) {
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

// Exit status: 0 written; 2 bad usage or an archive that cannot be read;
// 1 no stub image or the output cannot be written (nothing is left under
// the output's name then: the file is written beside it and moved in place).
int SfxCommand(int argc, char** argv) {
    SfxArguments a;
    if (!ParseArguments(argc, argv, &a)) return Usage();
    if (strlen(a.folder) > kFolderTextMax) {
        ReportError(a.folder, "folder text longer than 259 characters");
        return kExitUsage;
    }
    char output[kPathRoom];
    if (a.output) {
        snprintf(output, sizeof output, "%s", a.output);
    } else if (!SfxOutputName(a.archive, output, sizeof output)) {
        ReportError(a.archive, "output name too long");
        return kExitUsage;
    }
    char stubPath[kPathRoom * 2];
    char temp[kPathRoom + 8];
    snprintf(temp, sizeof temp, "%s.~sfx", output);
    // An archive that an add in progress is still extending would be copied
    // cut: it must be put back, or finished, first.
    FILE* archive = RecoverArchive(a.archive) >= 0 ? fopen(a.archive, "rb") : nullptr;
    FILE* stub = archive ? FindStub(a, stubPath, sizeof stubPath) : nullptr;
    FILE* out = nullptr;
    int status = kExitSomeFailed;
    if (archive == nullptr) {
        ReportError(a.archive, "cannot open the archive");
        status = kExitUsage;
    } else if (stub == nullptr) {
        ReportError(stubPath, "no stub image here (45056 bytes, or a builder of 98304); give one with --stub");
    } else if ((out = CreateNewFile(temp)) == nullptr) {
        ReportError(temp, "cannot create");
    } else {
        SfxOptions options = {a.folder, a.overwrite, a.setup};
        int result = WriteSelfExtractor(out, stub, archive, &options);
        if (fclose(out) != 0 && result == kSfxOk) result = kSfxWriteFailed;
        if (result == kSfxOk && !ReplaceFileAtomically(temp, output)) result = kSfxWriteFailed;
        if (result == kSfxOk) {
            status = kExitOk;
            printf("%s\n", output);
        } else {
            (void)DeletePath(temp);
            if (result == kSfxArchiveRead) {
                ReportError(a.archive, "cannot read the archive");
                status = kExitUsage;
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
