// qsp compress IN OUT / qsp decompress IN OUT: one file to and from the
// "KLZC" compressed file stream; "-" is standard input or output. A named
// output is written beside its target and moved into place only when
// complete; it never replaces the input, and replaces another existing file
// only with -f.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "archive/OperationSupport.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "common/ToolHelpers.h"
#include "tools/qsp/Commands.h"

namespace {

// The buffer of each end: a few hundred blocks move per read or write.
enum { kEndBuffer = 1 << 20 };

// The two ends of one conversion.
struct StreamEnds {
    const char* inName;
    const char* outName;
    FILE* in;
    FILE* out;
    char work[kPathRoom];  // the file written beside a named output, else ""
    int replaces;          // the named output existed (-f): the old file is kept until the swap
};

// Gives both ends their large buffers before anything moves through them.
// Without memory for them the ends keep the library's own.
void BufferEnds(StreamEnds* ends) {
    static char* buffers[2];
    FILE* files[2] = {ends->in, ends->out};
    for (int k = 0; k < 2; ++k) {
        if (buffers[k] == nullptr) buffers[k] = (char*)malloc(kEndBuffer);
        if (buffers[k] != nullptr) (void)setvbuf(files[k], buffers[k], _IOFBF, kEndBuffer);
    }
}

int IsStandard(const char* name) {
    return strcmp(name, "-") == 0;
}

// The working file's folder: the output's own, with its separator ("" for
// the current folder).
void FolderOf(const char* path, char* folder, size_t room) {
    const char* name = LastNamePart(path);
    snprintf(folder, room, "%.*s", (int)(name - path), path);
}

// Opens the input and a working file beside the output (or the standard
// streams). Returns -1 when both are open, else the exit status after
// reporting why not; nothing is left open then.
int OpenEnds(const QspOptions& o, int compressing, StreamEnds* ends) {
    memset(ends, 0, sizeof *ends);
    ends->inName = o.operands[0];
    ends->outName = o.operands[1];
    int outIsFile = !IsStandard(ends->outName);
    if (!outIsFile && compressing && IsTerminal(stdout)) {
        ReportError(ends->outName, "compressed data is not written to a terminal");
        return kExitUsage;
    }
    FoundFile existing;
    if (outIsFile && !IsStandard(ends->inName) && IsSameFile(ends->inName, ends->outName)) {
        ReportError(ends->outName, "is the input file; nothing written");
        return kExitUsage;
    }
    ends->replaces = outIsFile && GetFileInfo(ends->outName, &existing);
    if (ends->replaces) {
        if (existing.attributes & kAttrDirectory) {
            ReportError(ends->outName, "is a folder");
            return kExitUsage;
        }
        if (!o.force) {
            ReportError(ends->outName, "exists; -f replaces it");
            return kExitUsage;
        }
    }
    if (IsStandard(ends->inName)) {
        UseBinaryMode(stdin);
        ends->in = stdin;
    } else if ((ends->in = fopen(ends->inName, "rb")) == nullptr) {
        ReportError(ends->inName, "cannot open");
        return kExitUsage;
    }
    if (!outIsFile) {
        UseBinaryMode(stdout);
        ends->out = stdout;
        BufferEnds(ends);
        return -1;
    }
    char folder[kPathRoom];
    FolderOf(ends->outName, folder, sizeof folder);
    int counter = 0;
    ends->out = CreateNumberedFile(folder, "qsp~", &counter, ends->work, sizeof ends->work, 0);
    if (ends->out == nullptr) {
        ReportError(ends->outName, "cannot be created");
        if (ends->in != stdin) fclose(ends->in);
        return kExitUsage;
    }
    BufferEnds(ends);
    return -1;
}

// Closes both ends; with `keep` the working file is moved into the output's
// place, otherwise removed. Returns 1, or 0 when the output could not be
// finished (already reported).
int CloseEnds(StreamEnds* ends, int keep) {
    if (ends->in != stdin) fclose(ends->in);
    if (ends->out == stdout) {
        if (fflush(stdout) == 0) return 1;
        ReportError("standard output", "write failed");
        return 0;
    }
    int ok = CloseChecked(ends->out);
    // A new output replaces nothing, so nothing is lost when the machine
    // stops before it reaches the disk; one that replaces a file is flushed
    // first, so that the old one survives a crash. A file that appeared
    // meanwhile is replaced as before.
    if (keep && ok && (ends->replaces || !MoveToNewName(ends->work, ends->outName))) {
        ok = ReplaceFileAtomically(ends->work, ends->outName);
    }
    if (!keep || !ok) (void)DeletePath(ends->work);
    if (keep && !ok) ReportError(ends->outName, "cannot be written");
    return ok;
}

void ReportSizes(const QspOptions& o, const char* name, uint32_t from, uint32_t to) {
    if (!o.verbose) return;
    char shown[kShownRoom];
    fprintf(stderr, "%s: %u -> %u bytes\n", ShowName(name, shown, sizeof shown), (unsigned)from,
            (unsigned)to);
}

}  // namespace

// Exit status: 0 written; 2 nothing written (bad usage, the input cannot
// be read, the output cannot be written or exists without -f).
int CompressCommand(const QspOptions& o) {
    StreamEnds ends;
    int status = OpenEnds(o, 1, &ends);
    if (status >= 0) return status;
    // Ctrl-C and the like end the encoder's reading, so that the working
    // file is removed rather than left beside the output.
    CatchStopRequests();
    StreamReport report = {0, 0, 0};
    int result = EncodeStreamThreaded(ends.in, ends.out, &report, o.threads);
    if (result != 0) {
        ReportError(result == -2 ? ends.inName : ends.outName,
                    StopRequested() ? "stopped; nothing written"
                    : result == -2  ? "read failed"
                                    : "write failed");
    }
    int ok = result == 0;
    if (!CloseEnds(&ends, ok)) ok = 0;
    // The stream: the magic, then a 2-byte length before each piece's block.
    uint32_t pieces = (uint32_t)(((uint64_t)report.sourceBytes + 16383) / 16384);
    if (ok) ReportSizes(o, ends.inName, report.sourceBytes, 4 + report.codedBytes + 2 * pieces);
    return ok ? kExitOk : kExitUsage;
}

// Exit status: 0 decoded; 1 the stream was damaged or cut short (what
// decoded before the damage is written); 2 nothing written.
int DecompressCommand(const QspOptions& o) {
    StreamEnds ends;
    int status = OpenEnds(o, 0, &ends);
    if (status >= 0) return status;
    StreamReport report = {0, 0, 0};
    int result = DecodeStreamThreaded(ends.in, UINT32_MAX, ends.out, &report, o.threads);
    if (result < 0) ReportError(ends.outName, "write failed");
    if (!CloseEnds(&ends, result >= 0)) return kExitUsage;
    if (result < 0) return kExitUsage;
    if (result == 1) {
        ReportError(ends.inName, "stream damaged or cut short; the output holds what decoded before it");
        return kExitSomeFailed;
    }
    ReportSizes(o, ends.inName, report.sourceBytes, report.outputBytes);
    return kExitOk;
}
