// qsp: packs files and folders into ".qsp" archives and back, lists and tests
// them, and converts single files to and from the compressed file stream.
// Everything about the command line lives here: the table of commands with
// their usage texts, the table of options, the one parser (getopt_long) and
// the help texts. Each command lives in its own source.
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/FileHelpers.h"
#include "common/Version.h"
#include "tools/qsp/Commands.h"
#include "tools/qsp/TerminalUi.h"

namespace {

// One bit per command, so that an option row says which commands take it.
enum {
    kAdd = 1 << 0,
    kExtract = 1 << 1,
    kList = 1 << 2,
    kTest = 1 << 3,
    kDelete = 1 << 4,
    kCompress = 1 << 5,
    kDecompress = 1 << 6,
    kSfx = 1 << 7,
    kAll = 0xFF
};

enum { kManyOperands = 1 << 20 };

struct Command {
    const char* name;
    int bit;
    int (*run)(const QspOptions& o);
    int minOperands;
    int maxOperands;
    const char* usage;
    const char* summary;
};

const Command kCommands[] = {
    {"a", kAdd, AddCommand, 2, kManyOperands,
     "a [-r] [-p PATTERN] [--relative] [-j N] ARCHIVE PATH...",
     "add files, and the files of folders, under their names as given"},
    {"x", kExtract, ExtractCommand, 1, 2,
     "x [-p PATTERN | -e NAME [--stdout]] [--flat] [-y | -n] [-j N] ARCHIVE [DEST]",
     "expand into DEST (default .), or one entry to standard output"},
    {"l", kList, ListCommand, 1, 1, "l [--json] ARCHIVE", "list the entries"},
    {"t", kTest, TestCommand, 1, 1, "t ARCHIVE",
     "decode every entry without writing and report damaged ones"},
    {"d", kDelete, DeleteCommand, 2, kManyOperands, "d ARCHIVE NAME...",
     "delete the entries with these stored names"},
    {"compress", kCompress, CompressCommand, 2, 2, "compress [-f] [-j N] IN OUT",
     "compress one file into a stream (- is standard input or output)"},
    {"decompress", kDecompress, DecompressCommand, 2, 2, "decompress [-f] [-j N] IN OUT",
     "decode a stream (- is standard input or output); exit 1 when it was\n"
     "    damaged (what decoded is kept)"},
    {"sfx", kSfx, SfxCommand, 1, 1,
     "sfx [-o OUT] [-f] [--folder TEXT] [--overwrite] [--setup] [--stub PATH] ARCHIVE",
     "make a self-extracting executable"},
};

enum OptionKind { kFlag, kText, kNumber };

// One option: its names, the commands that take it, and the field it sets. A
// flag stores `value`; a second flag that stores a different value in the
// same field contradicts it (-y and -n) and is bad usage. A number is
// stored in `flag` and must lie between 1 and `value`.
struct OptionRow {
    const char* longName;
    char shortName;  // 0: long name only
    int commands;
    OptionKind kind;
    int QspOptions::*flag;
    int value;
    const char* QspOptions::*text;
    const char* argument;  // the value's name in the help
    const char* help;
};

const OptionRow kOptions[] = {
    {"recurse", 'r', kAdd, kFlag, &QspOptions::recurse, 1, nullptr, nullptr,
     "with the files of subfolders"},
    {"pattern", 'p', kAdd | kExtract, kText, nullptr, 0, &QspOptions::pattern, "PATTERN",
     "only files whose names match PATTERN (default *.*)"},
    {"relative", 0, kAdd, kFlag, &QspOptions::relative, 1, nullptr, nullptr,
     "store names below each PATH, not PATH itself"},
    {"entry", 'e', kExtract, kText, nullptr, 0, &QspOptions::entry, "NAME",
     "only the first entry stored as NAME"},
    {"stdout", 'c', kExtract, kFlag, &QspOptions::toStdout, 1, nullptr, nullptr,
     "write the entry -e names to standard output (as DEST -)"},
    {"flat", 0, kExtract, kFlag, &QspOptions::flat, 1, nullptr, nullptr,
     "drop stored folders"},
    {"yes", 'y', kExtract, kFlag, &QspOptions::overwrite, kOverwriteAll, nullptr, nullptr,
     "overwrite existing files (as -f)"},
    {"keep", 'n', kExtract, kFlag, &QspOptions::overwrite, kOverwriteNever, nullptr, nullptr,
     "keep existing files (default: ask on a terminal, else keep)"},
    {"json", 0, kList, kFlag, &QspOptions::json, 1, nullptr, nullptr,
     "one JSON object per entry: name, size, packed, time, attributes"},
    {"output", 'o', kSfx, kText, nullptr, 0, &QspOptions::output, "OUT",
     "the executable to write (default: ARCHIVE with .exe)"},
    {"folder", 0, kSfx, kText, nullptr, 0, &QspOptions::folderText, "TEXT",
     "the folder the executable offers (default none)"},
    {"overwrite", 0, kSfx, kFlag, &QspOptions::sfxOverwrite, 1, nullptr, nullptr,
     "the executable overwrites files without asking"},
    {"setup", 0, kSfx, kFlag, &QspOptions::setup, 1, nullptr, nullptr,
     "the executable runs setup.exe after expanding"},
    {"stub", 0, kSfx, kText, nullptr, 0, &QspOptions::stub, "PATH",
     "the stub image (default: Hatch.exe beside qsp)"},
    {"jobs", 'j', kAdd | kExtract | kCompress | kDecompress, kNumber, &QspOptions::threads,
     kMostThreads, nullptr, "N",
     "compress or decode on N threads (default: one per core; the output is the same)"},
    {"force", 'f', kExtract | kCompress | kDecompress | kSfx, kFlag, &QspOptions::force, 1,
     nullptr, nullptr, "replace existing output files"},
    {"quiet", 'q', kAll, kFlag, &QspOptions::quiet, 1, nullptr, nullptr,
     "print nothing but errors"},
    {"verbose", 'v', kAll, kFlag, &QspOptions::verbose, 1, nullptr, nullptr,
     "print a line for each file"},
    {"help", 'h', kAll, kFlag, nullptr, 0, nullptr, nullptr, "show this help"},
};

enum { kOptionCount = sizeof kOptions / sizeof kOptions[0], kLongOnlyBase = 256 };

const char kExitTable[] =
    "Exit status:\n"
    "  0  all done\n"
    "  1  some files or entries failed (each is named on standard error)\n"
    "  2  bad usage, or nothing could be done (the archive cannot be read,\n"
    "     the output cannot be written)\n";

const Command* FindCommand(const char* name) {
    for (const Command& command : kCommands) {
        if (strcmp(command.name, name) == 0) return &command;
    }
    return nullptr;
}

void PrintOption(FILE* out, const OptionRow& row) {
    char names[48];
    char shortPart[8] = "    ";
    if (row.shortName != 0) snprintf(shortPart, sizeof shortPart, "-%c, ", row.shortName);
    snprintf(names, sizeof names, "%s--%s%s%s", shortPart, row.longName, row.argument ? " " : "",
             row.argument ? row.argument : "");
    fprintf(out, "  %-24s %s\n", names, row.help);
}

void PrintHelp(FILE* out) {
    fprintf(out, "usage: qsp COMMAND [OPTIONS] ARGUMENTS\n\nCommands:\n");
    for (const Command& command : kCommands) {
        fprintf(out, "  qsp %s\n    %s\n", command.usage, command.summary);
    }
    fprintf(out,
            "\nEvery command takes -q (nothing but errors), -v (a line for each file),\n"
            "-h (its options) and -- (the end of the options); - stands for standard\n"
            "input or output where a command reads or writes a stream.\n"
            "qsp --version shows the version.\n\n%s",
            kExitTable);
}

void PrintCommandHelp(const Command& command) {
    printf("usage: qsp %s\n%s\n\nOptions:\n", command.usage, command.summary);
    for (const OptionRow& row : kOptions) {
        if (row.commands & command.bit) PrintOption(stdout, row);
    }
    printf("  %-24s %s\n\n%s", "--", "end of the options", kExitTable);
}

// Builds getopt_long's tables from the rows the command takes. A row without
// a short name is returned as kLongOnlyBase + its index.
void BuildTables(const Command& command, char* shortText, size_t room, option* longOptions) {
    size_t used = 0;
    shortText[used++] = ':';  // first: a missing value is told apart from an unknown option
    int count = 0;
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionRow& row = kOptions[i];
        if ((row.commands & command.bit) == 0) continue;
        int hasValue = row.kind != kFlag;
        longOptions[count++] = {row.longName, hasValue ? required_argument : no_argument, nullptr,
                                row.shortName != 0 ? row.shortName : kLongOnlyBase + i};
        if (row.shortName != 0 && used + 3 < room) {
            shortText[used++] = row.shortName;
            if (hasValue) shortText[used++] = ':';
        }
    }
    shortText[used] = 0;
    longOptions[count] = {nullptr, 0, nullptr, 0};
}

const OptionRow* RowOf(int code) {
    if (code >= kLongOnlyBase && code < kLongOnlyBase + kOptionCount) {
        return &kOptions[code - kLongOnlyBase];
    }
    for (const OptionRow& row : kOptions) {
        if (row.shortName != 0 && row.shortName == code) return &row;
    }
    return nullptr;
}

// Stores one option. Returns 1, or 0 when it contradicts an earlier one or
// its number is out of range.
int Apply(const OptionRow& row, const char* value, QspOptions* o) {
    if (row.kind == kText) {
        o->*row.text = value;
        return 1;
    }
    if (row.kind == kNumber) {
        char* end = nullptr;
        long number = value[0] >= '0' && value[0] <= '9' ? strtol(value, &end, 10) : 0;
        if (end == nullptr || *end != 0 || number < 1 || number > row.value) return 0;
        o->*row.flag = (int)number;
        return 1;
    }
    if (row.flag == nullptr) return 1;
    int& field = o->*row.flag;
    if (field != 0 && field != row.value) return 0;
    field = row.value;
    return 1;
}

// The option text that getopt_long just refused, for the message: as typed
// when its value is missing, the letter alone when it is unknown in a group
// of letters ("-rz").
const char* RefusedText(int code, char** argv, char* text, size_t room) {
    if (code == '?' && optopt > 0 && optopt < kLongOnlyBase) {
        snprintf(text, room, "-%c", optopt);
        return text;
    }
    return ShowName(argv[optind - 1], text, room);
}

// Parses the options and operands of one command (argv[0] is its name).
// Returns -1 to go on and run it, or the exit status to leave with at once.
int ParseCommand(const Command& command, int argc, char** argv, QspOptions* o) {
    char shortText[2 * kOptionCount + 2];
    option longOptions[kOptionCount + 1];
    BuildTables(command, shortText, sizeof shortText, longOptions);
    memset(o, 0, sizeof *o);
    o->command = command.name;
    opterr = 0;
    optind = 1;
    char message[kShownRoom + 64];
    char refused[kShownRoom];
    for (;;) {
        int code = getopt_long(argc, argv, shortText, longOptions, nullptr);
        if (code == -1) break;
        if (code == 'h') {
            PrintCommandHelp(command);
            return kExitOk;
        }
        if (code == '?' || code == ':') {
            snprintf(message, sizeof message, "%s option '%s'",
                     code == ':' ? "a value is missing after the" : "unknown",
                     RefusedText(code, argv, refused, sizeof refused));
            return UsageError(*o, message);
        }
        const OptionRow* row = RowOf(code);
        if (row != nullptr && !Apply(*row, optarg, o)) {
            if (row->kind == kNumber) {
                snprintf(message, sizeof message, "--%s takes a number from 1 to %d, not '%s'",
                         row->longName, row->value, ShowName(optarg, refused, sizeof refused));
            } else {
                snprintf(message, sizeof message, "--%s contradicts an earlier option",
                         row->longName);
            }
            return UsageError(*o, message);
        }
    }
    o->count = argc - optind;
    o->operands = argv + optind;
    if (o->quiet && o->verbose) return UsageError(*o, "-q and -v contradict each other");
    if (o->count < command.minOperands) return UsageError(*o, "too few arguments");
    if (o->count > command.maxOperands) return UsageError(*o, "too many arguments");
    return -1;
}

}  // namespace

int UsageError(const QspOptions& o, const char* what) {
    fflush(stdout);
    if (what != nullptr) fprintf(stderr, "qsp %s: %s\n", o.command, what);
    const Command* command = FindCommand(o.command);
    fprintf(stderr, "usage: qsp %s\n", command ? command->usage : "COMMAND [OPTIONS] ARGUMENTS");
    return kExitUsage;
}

int main(int argc, char** argv) {
    // Into a file, a pipe or the null device the output goes in large
    // pieces: a listing of thousands of entries is not thousands of writes.
    // A console still shows each line as it comes; errors, questions and the
    // progress bar flush what stands before them.
    if (!IsTerminal(stdout)) (void)setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (argc < 2) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    const char* name = argv[1];
    if (strcmp(name, "--help") == 0 || strcmp(name, "-h") == 0 || strcmp(name, "help") == 0) {
        PrintHelp(stdout);
        return kExitOk;
    }
    if (strcmp(name, "--version") == 0) {
        printf("qsp (Zentsuite) %s\n", ZS_VERSION_TEXT);
        return kExitOk;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        char shown[kShownRoom];
        fprintf(stderr, "qsp: unknown command '%s' (qsp --help lists them)\n",
                ShowName(name, shown, sizeof shown));
        return kExitUsage;
    }
    QspOptions options;
    int status = ParseCommand(*command, argc - 1, argv + 1, &options);
    return status >= 0 ? status : command->run(options);
}
