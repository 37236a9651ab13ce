// qsp compress IN OUT / qsp decompress IN OUT: one file to and from the
// "KLZC" compressed file stream.
#include <stdio.h>

#include "codec/Stream.h"
#include "tools/qsp/Commands.h"

int CompressCommand(int argc, char** argv) {
    if (argc != 3) return UsageError("compress IN OUT");
    const char* source = argv[1];
    const char* dest = argv[2];
    FILE* in = fopen(source, "rb");
    if (in == nullptr) {
        ReportError(source, "cannot open");
        return kExitUsage;
    }
    FILE* out = fopen(dest, "wb");
    int status = kExitOk;
    if (out == nullptr) {
        ReportError(dest, "cannot create");
        status = kExitUsage;
    } else {
        int result = EncodeStream(in, out, nullptr);
        if (fclose(out) != 0) result = -1;
        if (result != 0) {
            ReportError(result == -2 ? source : dest, result == -2 ? "read failed" : "write failed");
            status = kExitSomeFailed;
        }
    }
    fclose(in);
    return status;
}

int DecompressCommand(int argc, char** argv) {
    if (argc != 3) return UsageError("decompress IN OUT");
    const char* source = argv[1];
    const char* dest = argv[2];
    FILE* probe = fopen(source, "rb");
    if (probe == nullptr) {
        ReportError(source, "cannot open");
        return kExitUsage;
    }
    fclose(probe);
    switch (DecodeStreamFile(source, dest)) {
    case 0:
        return kExitOk;
    case 1:
        ReportError(source, "stream damaged or cut short; the output holds what decoded before it");
        return kExitSomeFailed;
    default:
        ReportError(dest, "cannot be written");
        return kExitSomeFailed;
    }
}
