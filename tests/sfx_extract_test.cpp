// The stub's extraction on real files: stored paths, times and attributes,
// the overwrite question, the installer hand-off, and archives that try to
// write outside the destination or make the walk read the trailer.
#include <gtest/gtest.h>
#include <stdlib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "common/FileHelpers.h"
#include "stub/Extract.h"
#include "archive/format/SfxLayout.h"
#include "tests/common_scratch.h"
#include "tests/sfx_fixture.h"

using namespace sfxtest;

namespace {

// Answers and records what the extraction shows.
struct Recorder {
    int range = -1;
    int steps = 0;
    int ended = 0;
    int answer = 0;
    std::vector<std::string> asked;
    std::vector<std::string> shown;
};

// Zero-initialises the table so any callback not set here stays null, then points every callback's
// context at the Recorder; each captureless lambda casts the void pointer back.
SfxExtractUi RecordingUi(Recorder* r) {
    SfxExtractUi ui = {};
    ui.context = r;
    ui.begin = [](void* c, int range) { ((Recorder*)c)->range = range; };
    ui.step = [](void* c) { ((Recorder*)c)->steps++; };
    ui.status = [](void* c, const char* name) { ((Recorder*)c)->shown.push_back(name); };
    // The target is recorded before answering: left at 0 the answer declines, as the first half of
    // OverwriteQuestion shows, and 1 lets the file be replaced.
    ui.askOverwrite = [](void* c, const char* target) {
        Recorder* r = (Recorder*)c;
        r->asked.push_back(target);
        return r->answer;
    };
    ui.end = [](void* c) { ((Recorder*)c)->ended++; };
    return ui;
}

// A scratch layout: sfx file and destination "out".
class SfxExtract : public ::testing::Test {
protected:
    // The destination is only a name under the scratch folder and nothing here creates it; tests
    // that plant files write them through scratch.Write under "out/" first.
    void SetUp() override { dest = scratch / "out"; }

    // Writes the self-extractor and extracts it; returns files written.
    int Run(const std::string& archive, const std::string& trailer, Recorder* r,
            SfxExtractResult* result) {
        // The same layout WriteSelfExtractor produces in the layout tests: the 45056-byte stub
        // image, the archive, then the trailer, so the archive starts at the trailer's default
        // offset.
        std::string bytes = FakeStub() + archive + trailer;
        std::string path = scratch.Write("pack.exe", bytes);
        FILE* self = fopen(path.c_str(), "rb");
        // -100 here and -200 below mark a file that would not open and a refused trailer, so a
        // failed count assertion shows which step went wrong.
        if (self == nullptr) return -100;
        SfxTrailer t;
        int n = -200;
        // ReadTrailer returns 1 when it accepts the trailer; only then is extraction run, with the
        // whole file length as the end.
        if (ReadTrailer(self, (uint32_t)bytes.size(), &t)) {
            SfxExtractUi ui = RecordingUi(r);
            // The returned count matches result->filesWritten in the first test.
            n = SfxExtractAll(self, (uint32_t)bytes.size(), &t, dest.c_str(), &ui, result);
        }
        fclose(self);
        return n;
    }

    // Expected paths are built with '/' and compared against what the extractor wrote.
    std::string Out(const std::string& name) const { return scratch / ("out/" + name); }

    // Every item under a folder, relative, with '/'.
    static void List(const std::string& folder, const std::string& prefix,
                     std::vector<std::string>* items) {
        // FindFiles takes a plain callback and a context pointer, so the captureless lambda gets
        // the folder, the prefix and the list through this struct.
        struct Ctx {
            const std::string* folder;
            const std::string* prefix;
            std::vector<std::string>* items;
        } ctx = {&folder, &prefix, items};
        FindFiles(folder.c_str(), "*", [](void* c, const FoundFile* item) {
            Ctx* x = (Ctx*)c;
            // rel is relative to the folder given to Listing: "dir" at the top, "dir/sub" one
            // level down.
            std::string rel = *x->prefix + item->name;
            x->items->push_back(rel);
            // A folder is pushed before its own contents, which is why expected listings read
            // "dir", "dir/c.txt", "dir/sub", "dir/sub/b.bin".
            if (item->attributes & kAttrDirectory) {
                List(*x->folder + kPathSeparator + item->name, rel + "/", x->items);
            }
            return 0;
        }, &ctx);
    }
    // Nothing is sorted: items keep FindFiles' order, and the expected vectors in the tests are
    // compared in that order.
    std::vector<std::string> Listing(const std::string& folder) const {
        std::vector<std::string> items;
        List(folder, "", &items);
        return items;
    }

    // Each test gets its own scratch folder; Run writes pack.exe into it beside "out".
    ScratchFolder scratch;
    std::string dest;
};

// Deterministic bytes with no short period: i*7 alone would repeat every 256 bytes, and i/251 adds
// one more every 251 bytes. For i = 251 the value is 1757 + 1 = 1758, stored as the byte 1758 mod
// 256 = 222.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) s[i] = (char)(i * 7 + i / 251);
    return s;
}

}  // namespace

TEST_F(SfxExtract, BuilderFileRestoresPathsTimesAndAttributes) {
    Entry a{"a.txt", "hello"};
    // 0x21 differs from the default 0x20 in the bit checked as kAttrReadOnly below; 70000 bytes
    // need five stored blocks of at most 16384.
    Entry b{"dir\\sub\\b.bin", Pattern(70000), 0x21, 132000000010000000ull};
    Entry empty{"never.txt", ""};
    // D is 0 and no stream bytes follow; the walk goes on past it to c, and neither a file nor a
    // status name appears for it.
    empty.dataLengthOverride = 0;   // listed, never written
    Entry c{"dir\\c.txt", "after the empty one", 0x20, 131000000000000000ull};
    std::string archive = Archive({a, b, empty, c});
    Recorder r;
    SfxExtractResult result;
    // Three files from four entries: the empty one is neither written nor counted as skipped.
    ASSERT_EQ(Run(archive, Trailer("none", 0, 0), &r, &result), 3);
    EXPECT_EQ(result.filesWritten, 3);
    EXPECT_EQ(result.skipped, 0);
    // The trailer's setup byte is 0, so no installer path is handed back.
    EXPECT_EQ(result.setupPath[0], 0);

    EXPECT_EQ(ReadFile(Out("a.txt")), "hello");
    EXPECT_EQ(ReadFile(Out("dir/sub/b.bin")), b.data);
    EXPECT_EQ(ReadFile(Out("dir/c.txt")), c.data);
    FoundFile info;
    ASSERT_TRUE(GetFileInfo(Out("dir/sub/b.bin").c_str(), &info));
    EXPECT_EQ(info.time, b.time);
    EXPECT_TRUE(info.attributes & kAttrReadOnly);
    ASSERT_TRUE(GetFileInfo(Out("dir/c.txt").c_str(), &info));
    EXPECT_EQ(info.time, c.time);
    EXPECT_FALSE(info.attributes & kAttrReadOnly);

    std::vector<std::string> expected = {"a.txt", "dir", "dir/c.txt", "dir/sub", "dir/sub/b.bin"};
    // Any leftover working file, or a never.txt, would show here as an extra item.
    EXPECT_EQ(Listing(dest), expected) << "working files left behind?";
    // Status shows the last part of each stored name, b.bin for dir\sub\b.bin.
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.bin", "c.txt"}), r.shown);
    // One step per 32768 bytes consumed, on a range of the file's tail.
    EXPECT_EQ(r.range, (int)((archive.size() + 14) >> 15));
    // The tail after the stub is 70195 bytes: a 70181-byte archive (4 magic, entries of 37, 70052,
    // 29 and 55 bytes, the 4-byte total) plus the 14-byte trailer; 70195 >> 15 gives the range of
    // 2, and two steps are taken.
    EXPECT_EQ(r.steps, 2);
    // end is called exactly once for the run.
    EXPECT_EQ(r.ended, 1);
    // No target existed before the run, so nothing is asked.
    EXPECT_TRUE(r.asked.empty());
    (void)SetAttributes(Out("dir/sub/b.bin").c_str(), kAttrArchive);
}

TEST_F(SfxExtract, HostileNamesNeverLeaveTheDestination) {
    const char* hostile[] = {
        "..\\evil1.txt",   "\\evil2.txt",        "/evil3.txt",     "C:evil4.txt",
        "C:\\evil5.txt",   "a\\..\\..\\evil6.txt", "a/../../evil7.txt", "..",
        "a\\ .. \\evil8",  "a\\...\\evil9",      "con",            "aux.txt",
        "a\\\\b.txt",      "tab\t.txt",         "",
    };
    std::vector<Entry> entries;
    // Every hostile name carries the same data; only its name decides whether it is written.
    for (const char* name : hostile) entries.push_back(Entry{name, "evil"});
    entries.push_back(Entry{"good\\kept.txt", "good"});
    Recorder r;
    SfxExtractResult result;
    // One file written: each hostile entry is skipped on its own and the walk goes on to the good
    // one after them.
    ASSERT_EQ(Run(Archive(entries), Trailer("none", 0, 0), &r, &result), 1);
    // sizeof hostile / sizeof hostile[0] counts all 15 names, the empty one included.
    EXPECT_EQ(result.skipped, (int)(sizeof hostile / sizeof hostile[0]));
    EXPECT_EQ(ReadFile(Out("good/kept.txt")), "good");
    EXPECT_EQ((std::vector<std::string>{"good", "good/kept.txt"}), Listing(dest));
    // Nothing beside the destination either.
    EXPECT_EQ((std::vector<std::string>{"out", "out/good", "out/good/kept.txt", "pack.exe"}),
              Listing(scratch.path()));
}

TEST_F(SfxExtract, WalkEndsAtTheArchiveAndNeverReadsTheTrailer) {
    // A folder text that would read as a whole entry if the walk went on
    // past the archive's total into the trailer.
    std::string phantomData = StoredStream("boo");
    // The words start at an entry's second field: the archive's 4-byte total, which sits right
    // before the trailer, would be read as the attributes, and these give a time of 0, a name
    // length of 11, the name, a data length and a well-formed stored stream.
    std::string folderText;
    Put32(folderText, 0);
    Put32(folderText, 0);
    Put32(folderText, 11);
    folderText += "phantom.txt";
    Put32(folderText, (uint32_t)phantomData.size());
    folderText += phantomData;
    Recorder r;
    SfxExtractResult result;
    // Only the archive's one entry is written; phantom.txt would appear in the listing if the walk
    // had read on into the trailer.
    EXPECT_EQ(Run(Archive({{"real.txt", "real"}}), Trailer(folderText, 1, 0), &r, &result), 1);
    EXPECT_EQ((std::vector<std::string>{"real.txt"}), Listing(dest));
}

TEST_F(SfxExtract, DamagedEntriesEndTheWalk) {
    // Each damaged entry comes second; unless it is last, a good entry follows it, so a written
    // never.txt would mean the walk skipped instead of stopping.
    struct Case {
        const char* what;
        Entry bad;
        bool last;   // the damaged entry is the archive's last
    } cases[] = {
        {"name of 260 bytes", Entry{std::string(260, 'n'), "x"}, false},
        {"name length past the end", [] { Entry e{"n.txt", "x"}; e.nameLengthOverride = 0x7FFFFFFF; return e; }(), false},
        {"data past the end", [] { Entry e{"d.txt", "x"}; e.dataLengthOverride = 0x100000; return e; }(), false},
        {"data into the total", [] { Entry e{"t.txt", "x"}; e.dataLengthOverride = 10; return e; }(), true},
    };
    // In "data into the total" the stream is 8 bytes ("KLZC", a 3-byte header, "x") but D claims
    // 10, reaching two bytes into the archive's total.
    for (const Case& c : cases) {
        Recorder r;
        SfxExtractResult result;
        std::vector<Entry> entries = {{"first.txt", "1"}, c.bad};
        if (!c.last) entries.push_back({"never.txt", "2"});
        // Every case returns 1: first.txt is kept, and neither the damaged entry nor anything
        // after it is written.
        EXPECT_EQ(Run(Archive(entries), Trailer("none", 0, 0), &r, &result), 1)
            << c.what;
        EXPECT_EQ((std::vector<std::string>{"first.txt"}), Listing(dest)) << c.what;
        // The destination is reused across cases; clearing it keeps first.txt from raising the
        // overwrite question, which a fresh Recorder would decline.
        ScratchFolder::RemoveTree(dest);
    }
    // A name of 259 bytes is fine when the path fits; here it doesn't, and
    // the entry alone is skipped.
    Recorder r;
    SfxExtractResult result;
    // Unlike the 260-byte case, this name passes the entry checks and only its full path does not
    // fit, so this entry alone is skipped and after.txt is still written.
    EXPECT_EQ(Run(Archive({{std::string(259, 'n'), "long"}, {"after.txt", "a"}}),
                  Trailer("none", 0, 0), &r, &result),
              1);
    EXPECT_EQ(result.skipped, 1);
}

TEST_F(SfxExtract, OverwriteQuestion) {
    std::string archive = Archive({{"same.txt", "new contents", 0x21}});
    // Writing under "out/" also puts the destination folder in place before Run.
    std::string existing = scratch.Write("out/same.txt", "old");
    // The time and the read-only mark are set so the declined run can be shown to leave both
    // alone.
    ASSERT_TRUE(SetWriteTime(existing.c_str(), 120000000000000000ull));
    ASSERT_TRUE(SetAttributes(existing.c_str(), kAttrReadOnly));

    Recorder no;
    SfxExtractResult result;
    // Declined, so no file is written and the count is 0.
    EXPECT_EQ(Run(archive, Trailer("none", 0, 0), &no, &result), 0);
    ASSERT_EQ(no.asked.size(), 1u);
    // The question carries the full target path, the same string scratch.Write returned.
    EXPECT_EQ(no.asked[0], existing);
    EXPECT_EQ(ReadFile(existing), "old");
    FoundFile info;
    ASSERT_TRUE(GetFileInfo(existing.c_str(), &info));
    EXPECT_EQ(info.time, 120000000000000000ull);
    EXPECT_TRUE(info.attributes & kAttrReadOnly);
    // No working file stays behind after a declined overwrite.
    EXPECT_EQ((std::vector<std::string>{"same.txt"}), Listing(dest));

    Recorder yes;
    yes.answer = 1;
    // With consent the read-only file is replaced.
    EXPECT_EQ(Run(archive, Trailer("none", 0, 0), &yes, &result), 1);
    EXPECT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(ReadFile(existing), "new contents");

    // The overwrite flag replaces without asking.
    Recorder flagged;
    scratch.Write("out/other.txt", "x");
    // The trailer's overwrite byte is 1 here.
    EXPECT_EQ(Run(Archive({{"other.txt", "replaced"}}), Trailer("none", 1, 0), &flagged, &result), 1);
    EXPECT_TRUE(flagged.asked.empty());
    EXPECT_EQ(ReadFile(Out("other.txt")), "replaced");
    (void)SetAttributes(existing.c_str(), kAttrArchive);
}

TEST_F(SfxExtract, LastSetupProgramIsHandedOn) {
    Recorder r;
    SfxExtractResult result;
    EXPECT_EQ(Run(Archive({{"a\\SETUP.EXE", "1"}, {"b\\setup.exe", "2"}, {"c\\mysetup.exe", "3"}}),
                  Trailer("none", 0, 1), &r, &result),
              3);
    // b's setup.exe is handed on, not c's mysetup.exe after it, so a name merely ending in
    // setup.exe does not count; setupFolder is the folder that holds it.
    EXPECT_EQ(std::string(result.setupPath), Out("b/setup.exe"));
    EXPECT_EQ(std::string(result.setupFolder), Out("b"));

    // Cleared so the second run meets no existing file; r still answers 0 and would decline an
    // overwrite.
    ScratchFolder::RemoveTree(dest);
    EXPECT_EQ(Run(Archive({{"mysetup.exe", "3"}}), Trailer("none", 0, 1), &r, &result), 1);
    // The first run's path does not linger in the reused result: with no matching name it comes
    // back empty.
    EXPECT_EQ(result.setupPath[0], 0);
}

TEST_F(SfxExtract, WorkingFilesAreAlwaysNew) {
    // Someone else's file under the first working name stays untouched.
    std::string planted = scratch.Write("out/xpnd0001.tmp", "not yours");
    Recorder r;
    SfxExtractResult result;
    // Both files are written although the planted file already holds the first working name.
    EXPECT_EQ(Run(Archive({{"a.txt", "aaa"}, {"b.txt", "bbb"}}), Trailer("none", 0, 0), &r, &result), 2);
    EXPECT_EQ(ReadFile(planted), "not yours");
    EXPECT_EQ(ReadFile(Out("a.txt")), "aaa");
    EXPECT_EQ(ReadFile(Out("b.txt")), "bbb");
    // The planted file is the only extra item, so the extractor's own working files are all gone.
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "xpnd0001.tmp"}), Listing(dest));
}

// Data that does not decode cleanly never takes the place of a file, and is
// never kept as if it had been extracted.
TEST_F(SfxExtract, DamagedOrCutShortDataIsNeverKept) {
    // Two stored blocks of 16384 and 3616 bytes, each behind a 3-byte header after "KLZC".
    std::string whole = StoredStream(Pattern(20000));
    Entry damaged{"same.bin", ""};
    damaged.stream = whole;
    // Bytes 4 and 5 hold the first block's length, low byte first, normally the block size plus
    // one, here 16385.
    damaged.stream[4] = 0;   // a block length of 0
    damaged.stream[5] = 0;
    Entry cut{"cut.bin", ""};
    // 9000 bytes keep "KLZC", the header and 8993 of the 16384 bytes the first block declares.
    cut.stream = whole.substr(0, 9000);   // the first block ends early
    std::string old = Pattern(300) + "the user's own file";
    std::string existing = scratch.Write("out/same.bin", old);
    ASSERT_TRUE(SetWriteTime(existing.c_str(), 120000000000000000ull));

    Recorder r;
    // Consent is given, so only the damaged data can keep same.bin from being replaced.
    r.answer = 1;
    SfxExtractResult result;
    // fine.txt is the only file written.
    EXPECT_EQ(Run(Archive({damaged, cut, {"fine.txt", "fine"}}), Trailer("none", 0, 0), &r, &result),
              1);
    // Asked only for same.bin, the one target that already exists.
    EXPECT_EQ(r.asked.size(), 1u);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(ReadFile(existing), old);
    FoundFile info;
    ASSERT_TRUE(GetFileInfo(existing.c_str(), &info));
    EXPECT_EQ(info.time, 120000000000000000ull);
    // No cut.bin and no working file: data cut short leaves nothing behind.
    EXPECT_EQ((std::vector<std::string>{"fine.txt", "same.bin"}), Listing(dest));
}

// Links planted in the destination: a linked folder on the way to a target
// is refused; a link at the target itself, to a file or to nothing yet, is
// replaced by the new file and never written through.
TEST_F(SfxExtract, LinksInTheDestinationAreNotFollowed) {
    std::string victim = scratch.Write("victim.txt", "precious");
    std::string dangling = scratch / "created-outside.txt";
    // The folder the link below points at starts with one known item, keep.
    scratch.Write("outside/keep", "");
    // Writing a file under "out/" puts the destination in place so links can be made inside it.
    scratch.Write("out/placeholder", "");
    if (!MakeLink(victim, Out("linked.txt"))) GTEST_SKIP() << "no way to make links here";
    // The dangling link's target exists only while the link is made.
    scratch.Write("created-outside.txt", "");
    ASSERT_TRUE(MakeLink(dangling, Out("dangling.txt")));
    ASSERT_TRUE(DeletePath(dangling.c_str()));
    ASSERT_TRUE(MakeLink(scratch / "outside", Out("folder")));
    Recorder r;
    // Consent is given, so the link checks alone decide what is refused.
    r.answer = 1;
    SfxExtractResult result;
    // Two written and two skipped: both "folder\" entries pass through the linked folder, while
    // the two links at targets are replaced.
    EXPECT_EQ(Run(Archive({{"linked.txt", "new"},
                           {"dangling.txt", "new too"},
                           {"folder\\x.txt", "evil"},
                           {"folder\\new\\y.txt", "evil"}}),
                  Trailer("none", 0, 0), &r, &result),
              2);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(ReadFile(victim), "precious");
    // The deleted target is not recreated through the dangling link.
    EXPECT_EQ(ReadFile(dangling), "<missing>");
    EXPECT_EQ((std::vector<std::string>{"keep"}), Listing(scratch / "outside"));
    EXPECT_EQ(ReadFile(Out("linked.txt")), "new");
    EXPECT_EQ(ReadFile(Out("dangling.txt")), "new too");
    // Both targets end up as plain files, no longer links.
    EXPECT_FALSE(IsLinkOrReparsePoint(Out("linked.txt").c_str()));
    EXPECT_FALSE(IsLinkOrReparsePoint(Out("dangling.txt").c_str()));
}

TEST_F(SfxExtract, DestinationWithTrailingSeparator) {
    // Out still builds the path without the extra separator, so the check is that one at the end
    // of the destination changes nothing.
    dest += kPathSeparator;
    Recorder r;
    SfxExtractResult result;
    EXPECT_EQ(Run(Archive({{"x\\y.txt", "y"}}), Trailer("none", 0, 0), &r, &result), 1);
    EXPECT_EQ(ReadFile(Out("x/y.txt")), "y");
}
