// Helpers for the add, expand and delete tests: the scratch folder with the
// temporary folder pointed into it, a ui that records what the
// operations report, and an archive writer for crafted (also hostile)
// archives.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <direct.h>
#else
#include <unistd.h>
#endif

#include "archive/format/Container.h"
#include "archive/Operations.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "tests/common_scratch.h"

namespace ops_test {

inline std::string Sep() {
    return std::string(1, kPathSeparator);
}

// name with '/' turned into the platform's separator.
inline std::string Native(std::string name) {
    for (char& c : name) {
        if (c == '/') c = kPathSeparator;
    }
    return name;
}

// Reads the whole file in 8192-byte pieces until fread returns 0, so large archives need no size
// lookup first.
inline std::string ReadAll(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives "<missing>", not an empty string, so a test can tell a
    // missing file from an empty one.
    if (file == nullptr) return "<missing>";
    char piece[8192];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
    fclose(file);
    return bytes;
}

inline bool Exists(const std::string& path) {
    FoundFile info;
    return GetFileInfo(path.c_str(), &info) != 0;
}

// The path is copied into a kPathRoom buffer before CreateDirectoryPath, and snprintf cuts
// anything longer than kPathRoom - 1 characters.
inline void MakeFolder(const std::string& path) {
    char buffer[kPathRoom];
    snprintf(buffer, sizeof buffer, "%s", path.c_str());
    CreateDirectoryPath(buffer);
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    // The parent folder is created first, so a test can write to a path in folders that do not
    // exist yet.
    MakeFolder(path.substr(0, path.rfind(kPathSeparator)));
    FILE* file = fopen(path.c_str(), "wb");
    // If the file cannot be opened, nothing is written and the caller is not told.
    if (file == nullptr) return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

inline void SetEnv(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    // The final argument 1 replaces any value already set.
    setenv(name, value.c_str(), 1);
#endif
}

inline void ChangeFolder(const std::string& path) {
#if defined(_WIN32)
    _chdir(path.c_str());
#else
    (void)chdir(path.c_str());
#endif
}

// Gives an empty string if the buffer, twice kPathRoom, cannot hold the current path.
inline std::string CurrentFolder() {
    char buffer[kPathRoom * 2];
#if defined(_WIN32)
    if (_getcwd(buffer, sizeof buffer) == nullptr) return "";
#else
    if (getcwd(buffer, sizeof buffer) == nullptr) return "";
#endif
    return buffer;
}

// Callback for FindFiles; the context must point to a std::vector<std::string>, and every item
// found is appended to it.
inline int VisitCollect(void* context, const FoundFile* item) {
    ((std::vector<std::string>*)context)->push_back(item->name);
    return 0;
}

// The names in one folder, in listing order.
inline std::vector<std::string> List(const std::string& folder, const char* pattern = "*") {
    std::vector<std::string> names;
    FindFiles(folder.c_str(), pattern, VisitCollect, &names);
    return names;
}

// Every file below folder, as paths relative to it with '/'.
inline void ListTree(const std::string& folder, const std::string& prefix,
                     std::vector<std::string>* out) {
    for (const std::string& name : List(folder)) {
        std::string path = folder + kPathSeparator + name;
        FoundFile info;
        GetFileInfo(path.c_str(), &info);
        // Links and reparse points that are folders are recorded as plain names rather than
        // entered, so a link back up the tree cannot make this recurse forever.
        if ((info.attributes & kAttrDirectory) && !IsLinkOrReparsePoint(path.c_str())) {
            ListTree(path, prefix + name + "/", out);
        } else {
            out->push_back(prefix + name);
        }
    }
}

// The tests' one scratch folder (tests/common_scratch.h), with TEMP, TMP and
// TMPDIR pointed at its "temp" folder and the current folder at its "cwd"
// folder while it lives.
class Scratch : public ScratchFolder {
public:
    // temp_ can be built from *this because the ScratchFolder base is constructed first.
    Scratch() : temp_(*this / "temp") {
        MakeFolder(temp_);
        MakeFolder(*this / "cwd");
        // All three variables point at the same folder, so temp files land inside the scratch
        // folder whichever variable the code under test reads.
        SetEnv("TEMP", temp_);
        SetEnv("TMP", temp_);
        SetEnv("TMPDIR", temp_);
        // The old folder is saved before the change, so the destructor can restore it.
        oldCwd_ = CurrentFolder();
        ChangeFolder(*this / "cwd");
    }
    ~Scratch() {
        ChangeFolder(oldCwd_);
        FailNthWrite(0);
    }
    const std::string& root() const { return path(); }
    const std::string& temp() const { return temp_; }

private:
    std::string temp_;
    std::string oldCwd_;
};

// Records every report of an operation; answers overwrite questions from a
// queue (No when it runs dry).
struct Recorder {
    // Stays -1 until begin is called, and begin overwrites it each time.
    int range = -1;
    int begins = 0;
    int ends = 0;
    int steps = 0;
    int entriesDone = 0;
    std::vector<std::string> statuses;
    std::vector<std::string> skipped;
    std::vector<std::string> skippedReasons;
    std::vector<std::string> warned;
    std::vector<std::string> failed;
    std::vector<std::string> failedReasons;
    std::vector<std::string> asked;
    // One entry per question, holding ui.promptState as the operation had set it when it asked.
    std::vector<int> promptStateWhileAsked;
    std::deque<int> answers;
    std::function<void(const std::string&)> onStatus;
    std::function<void(const std::string&)> onAsk;
    // Every callback casts context back to this Recorder, so a copy keeps reporting into the
    // original; the Recorder must stay where it was built while the ui is in use.
    OperationUi ui;

    Recorder() {
        // Any OperationUi member not set below stays zero.
        memset(&ui, 0, sizeof ui);
        ui.context = this;
        ui.begin = [](void* c, int r) { ((Recorder*)c)->range = r; ++((Recorder*)c)->begins; };
        ui.step = [](void* c) { ++((Recorder*)c)->steps; };
        ui.status = [](void* c, const char* text) {
            Recorder* self = (Recorder*)c;
            self->statuses.push_back(text);
            if (self->onStatus) self->onStatus(text);
        };
        ui.end = [](void* c) { ++((Recorder*)c)->ends; };
        ui.askOverwrite = [](void* c, const char* path) {
            Recorder* self = (Recorder*)c;
            self->asked.push_back(path);
            self->promptStateWhileAsked.push_back(self->ui.promptState);
            // onAsk runs before the queue is read, so a hook can push the answer to the question
            // being asked.
            if (self->onAsk) self->onAsk(path);
            // An empty queue answers No, so a test that sets no answers never overwrites.
            if (self->answers.empty()) return (int)kAnswerNo;
            int answer = self->answers.front();
            self->answers.pop_front();
            return answer;
        };
        ui.skipped = [](void* c, const char* name, const char* reason) {
            ((Recorder*)c)->skipped.push_back(name);
            ((Recorder*)c)->skippedReasons.push_back(reason);
        };
        ui.warned = [](void* c, const char* name, const char*) {
            ((Recorder*)c)->warned.push_back(name);
        };
        ui.failed = [](void* c, const char* path, const char* reason) {
            ((Recorder*)c)->failed.push_back(path);
            ((Recorder*)c)->failedReasons.push_back(reason);
        };
        ui.entryDone = [](void* c) { ++((Recorder*)c)->entriesDone; };
        // Starts with no prompt state, so the first recorded state is the one the operation set.
        ui.promptState = kPromptNone;
    }
};

struct Entry {
    std::string name;
    // An empty data with no rawStream is stored as an empty stream, not compressed.
    std::string data;        // the file's bytes (compressed on writing)
    uint32_t attributes;
    uint64_t time;
    // Lets a test store any bytes, including malformed streams, in place of the codec's output.
    std::string rawStream;   // when set, stored as the data instead

    Entry(std::string n, std::string d, uint32_t a = kAttrArchive,
          uint64_t t = 0x01D2345678ABCDE0ull, std::string raw = std::string())
        : name(std::move(n)), data(std::move(d)), attributes(a), time(t), rawStream(std::move(raw)) {}
};

// The compressed stream of bytes, through the codec.
inline std::string Compress(const Scratch& scratch, const std::string& bytes) {
    // The bytes go to a file under "work", are encoded into a second file, read back, and then the
    // whole "work" folder is removed, so nothing is left between calls.
    std::string plain = scratch.Write("work/plain.bin", bytes);
    std::string coded = scratch / "work/coded.bin";
    FILE* in = fopen(plain.c_str(), "rb");
    FILE* out = fopen(coded.c_str(), "wb");
    EncodeStream(in, out, nullptr);
    fclose(in);
    fclose(out);
    std::string stream = ReadAll(coded);
    ScratchFolder::RemoveTree(scratch / "work");
    return stream;
}

inline std::string BE32(uint32_t value) {
    uint8_t bytes[4];
    StoreBE32(bytes, value);
    return std::string((const char*)bytes, 4);
}

// A complete archive with the given entries and total, written with the
// container's own entry writer.
inline std::string MakeArchive(const Scratch& scratch, const std::string& path,
                               const std::vector<Entry>& entries, uint32_t total) {
    FILE* file = fopen(path.c_str(), "wb");
    // The four signature bytes come first, then each entry header followed by its stream, then the
    // total.
    fwrite("KQSP", 1, 4, file);
    for (const Entry& e : entries) {
        // rawStream wins when set; otherwise non-empty data is compressed, and empty data gives an
        // empty stream.
        std::string data = e.rawStream.empty() && !e.data.empty() ? Compress(scratch, e.data)
                                                                  : e.rawStream;
        // The header records the stored stream's length, which is the compressed size, not the
        // length of e.data.
        WriteEntryHeader(file, e.attributes, e.time, e.name.c_str(), (uint32_t)data.size());
        fwrite(data.data(), 1, data.size(), file);
    }
    // The total is passed in separately, so a test can write one that does not match the entries.
    WriteArchiveTotal(file, total);
    fclose(file);
    // Gives back the exact bytes written, for later comparison with the archive after an
    // operation.
    return ReadAll(path);
}

struct Listed {
    std::string name;
    uint32_t attributes;
    uint64_t time;
    std::string data;  // decoded
    // Where the entry's header starts in the archive file.
    uint32_t entryOffset;
    // One past the entry's last data byte, dataOffset + dataLength; for data at 40 with length 10,
    // this is 50.
    uint32_t entryEnd;
};

// The entries of an archive with their decoded data.
inline std::vector<Listed> ReadArchive(const Scratch& scratch, const std::string& path) {
    std::vector<Listed> out;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return out;
    fseek(file, 0, SEEK_END);
    // The walk covers the whole file, from byte 0 up to this size.
    uint32_t size = (uint32_t)ftell(file);
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, file, 0, size);
    ArchiveEntry entry;
    std::string decodedPath = scratch / "decoded.bin";
    while (ArchiveWalkNext(&walk, &entry)) {
        FILE* decoded = fopen(decodedPath.c_str(), "wb");
        // Moves to the entry's data before decoding, because the walk may have left the read
        // position somewhere else.
        fseek(file, entry.dataOffset, SEEK_SET);
        DecodeStream(file, entry.dataLength, decoded, nullptr);
        fclose(decoded);
        out.push_back({entry.name, entry.attributes, entry.time, ReadAll(decodedPath),
                       entry.entryOffset, entry.dataOffset + entry.dataLength});
    }
    fclose(file);
    // The decoded file is removed once it has been read for every entry.
    ScratchFolder::RemoveTree(decodedPath);
    return out;
}

inline uint32_t TotalOf(const std::string& archiveBytes) {
    // Inputs shorter than 4 bytes give 0; otherwise the last four bytes are read big-endian, so an
    // archive ending 00 00 01 2C gives 300.
    if (archiveBytes.size() < 4) return 0;
    return LoadBE32((const uint8_t*)archiveBytes.data() + archiveBytes.size() - 4);
}

inline std::vector<std::string> Names(const std::vector<Listed>& entries) {
    std::vector<std::string> names;
    for (const Listed& e : entries) names.push_back(e.name);
    return names;
}

}  // namespace ops_test
