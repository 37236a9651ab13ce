// qsp: packs folders into ".qsp" archives and back, lists and tests them, and
// converts single files to and from the compressed file stream. main only
// picks the subcommand from a table; each lives in its own source.
#include <stdio.h>
#include <string.h>

#include "tools/qsp/Commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
    const char* summary;
};

const Command kCommands[] = {
    {"a", AddCommand, "a ARCHIVE FOLDER [-p PATTERN] [-r] [--relative]",
     "add the files of FOLDER matching PATTERN (default *.*), -r with its subfolders;\n"
     "      names are full paths without the root, or with --relative paths below FOLDER"},
    {"x", ExtractCommand, "x ARCHIVE [DEST] [-p PATTERN | -e NAME] [--flat] [-y | -n]",
     "expand into DEST (default .): all, by PATTERN, or the entry NAME; --flat drops\n"
     "      stored folders; -y overwrites existing files, -n keeps them (default: ask)"},
    {"l", ListCommand, "l ARCHIVE", "list the entries"},
    {"t", TestCommand, "t ARCHIVE", "decode every entry without writing and report damaged ones"},
    {"d", DeleteCommand, "d ARCHIVE NAME...", "delete the entries with these stored names"},
    {"compress", CompressCommand, "compress IN OUT", "compress one file into a stream"},
    {"decompress", DecompressCommand, "decompress IN OUT",
     "decode a stream; exit 1 when it was damaged (what decoded is kept)"},
    {"sfx", SfxCommand, "sfx ARCHIVE [-o OUT] [--folder TEXT] [--overwrite] [--setup] [--stub PATH]",
     "make a self-extracting executable"},
};

void PrintHelp(FILE* out) {
    fprintf(out, "usage: qsp COMMAND ARGUMENTS\n\n");
    for (const Command& command : kCommands) {
        fprintf(out, "  qsp %s\n      %s\n", command.usage, command.summary);
    }
    fprintf(out,
            "\nExit status: 0 success, 1 some files or entries failed, 2 bad usage or an\n"
            "archive that cannot be read.\n");
}

}  // namespace

int UsageError(const char* usage) {
    fprintf(stderr, "usage: qsp %s\n", usage);
    return kExitUsage;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    const char* name = argv[1];
    if (strcmp(name, "--help") == 0 || strcmp(name, "-h") == 0 || strcmp(name, "help") == 0) {
        PrintHelp(stdout);
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (strcmp(name, command.name) != 0) continue;
        for (int i = 2; i < argc; ++i) {
            if (strcmp(argv[i], "--help") == 0) {
                printf("usage: qsp %s\n  %s\n", command.usage, command.summary);
                return kExitOk;
            }
        }
        return command.run(argc - 1, argv + 1);
    }
    fprintf(stderr, "qsp: unknown command '%s' (qsp --help lists them)\n", name);
    return kExitUsage;
}
