// The self-extractor layout: trailer bytes, output names, the writer, and
// the checks the stub makes before it trusts a trailer (damaged and signed
// files included).
#include <gtest/gtest.h>

#include <string>

#include "archive/format/SfxLayout.h"
#include "tests/common_scratch.h"
#include "tests/sfx_fixture.h"

using namespace sfxtest;

namespace {

// Opens bytes as a file in the scratch folder and reads the trailer.
int ReadTrailerOf(const ScratchFolder& scratch, const std::string& bytes, SfxTrailer* t) {
    // Every call overwrites probe.exe; ReadTrailer is given the byte count as the file length.
    std::string path = scratch.Write("probe.exe", bytes);
    FILE* f = fopen(path.c_str(), "rb");
    // -1 is neither the 1 nor the 0 the tests expect, so a file that fails to open fails either
    // kind of check.
    if (f == nullptr) return -1;
    int result = ReadTrailer(f, (uint32_t)bytes.size(), t);
    fclose(f);
    return result;
}

// 49 bytes: the 4-byte magic, one 41-byte entry for "notes\a.txt" holding "abc", and the 4-byte
// total.
std::string SmallArchive() { return Archive({{"notes\\a.txt", "abc"}}); }

}  // namespace

TEST(SfxLayout, BuilderTrailerBytes) {
    uint8_t out[32];
    // 14 bytes: the text "none", its length 4 as a big-endian word, the overwrite and setup bytes,
    // then kStubImageSize big-endian; 45056 is 0xB000, hence 0, 0, 0xB0, 0.
    ASSERT_EQ(FormatTrailer(out, sizeof out, "none", 0, 0, kStubImageSize), 14);
    const uint8_t expected[14] = {0x6E, 0x6F, 0x6E, 0x65, 0, 0, 0, 4, 0, 0, 0, 0, 0xB0, 0};
    EXPECT_EQ(0, memcmp(out, expected, 14));
    // Flag arguments 7 and 9 are written as 1 and 1, and an empty text gives the 10-byte minimum.
    ASSERT_EQ(FormatTrailer(out, sizeof out, "", 7, 9, 0x01020304), 10);
    const uint8_t flags[10] = {0, 0, 0, 0, 1, 1, 1, 2, 3, 4};
    EXPECT_EQ(0, memcmp(out, flags, 10));
    std::string longText(kFolderTextMax + 1, 'x');
    uint8_t big[400];
    // One byte over kFolderTextMax is refused with -1; at the limit the result is the text plus
    // the 10 fixed bytes.
    EXPECT_EQ(FormatTrailer(big, sizeof big, longText.c_str(), 0, 0, 1), -1);
    EXPECT_EQ(FormatTrailer(big, sizeof big, longText.c_str() + 1, 0, 0, 1), kFolderTextMax + 10);
    // A buffer of 13 is one byte short of the 14 needed.
    EXPECT_EQ(FormatTrailer(out, 13, "none", 0, 0, 1), -1);
}

TEST(SfxLayout, OutputNames) {
    struct Case {
        const char* archive;
        const char* output;
    } cases[] = {
        {"C:\\dir\\pack.qsp", "C:\\dir\\pack.exe"}, {"C:\\dir\\pack.QSP", "C:\\dir\\pack.exe"},
        {"pack.zip", "pack.zip.exe"},             {"pack", "pack.exe"},
        {"C:\\my.dir\\pack", "C:\\my.dir\\pack.exe"}, {"pack.", "pack..exe"},
        {"a.qspx", "a.qspx.exe"},                 {".qsp", ".exe"},
    };
    // A ".qsp" ending, in any case, becomes ".exe"; any other ending, "a.qspx" included, is kept
    // with ".exe" appended, and a dot inside a folder name is not taken as an extension.
    for (const Case& c : cases) {
        char out[kPathRoom];
        ASSERT_EQ(SfxOutputName(c.archive, out, sizeof out), 1) << c.archive;
        EXPECT_STREQ(out, c.output) << c.archive;
    }
    char tiny[8];
    // "abcd.zip.exe" needs 13 bytes with its zero, more than 8, so 0; "ab.exe" needs 7 and fits.
    EXPECT_EQ(SfxOutputName("abcd.zip", tiny, sizeof tiny), 0);
    EXPECT_EQ(SfxOutputName("ab.qsp", tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "ab.exe");
}

TEST(SfxLayout, WriterLaysOutStubArchiveTrailer) {
    ScratchFolder scratch;
    std::string archive = SmallArchive();
    // The stub source runs past the image; only its first 45056 bytes may reach the output.
    std::string stubPath = scratch.Write("stub.bin", FakeStub() + "beyond the image");
    std::string archivePath = scratch.Write("pack.qsp", archive);
    std::string outPath = scratch / "pack.exe";
    FILE* stub = fopen(stubPath.c_str(), "rb");
    FILE* in = fopen(archivePath.c_str(), "rb");
    FILE* out = fopen(outPath.c_str(), "wb");
    ASSERT_TRUE(stub && in && out);
    // Folder text "none", overwrite 0 and setup 0, as in the expected trailer below.
    SfxOptions options = {"none", 0, 0};
    EXPECT_EQ(WriteSelfExtractor(out, stub, in, &options), kSfxOk);
    fclose(stub);
    fclose(in);
    fclose(out);
    std::string written = ReadFile(outPath);
    // 45056 + 49 + 14 = 45119 bytes.
    ASSERT_EQ(written.size(), 45056 + archive.size() + 14);
    EXPECT_EQ(written, FakeStub() + archive + Trailer("none", 0, 0));
    EXPECT_EQ(written.substr(written.size() - 14),
              std::string("none\0\0\0\x04\0\0\0\0\xB0\0", 14));

    // A stub source shorter than the image is a failure, not a short file.
    std::string cutPath = scratch.Write("cut.bin", FakeStub().substr(0, 45055));
    // The output is reopened with "wb", so it starts empty again.
    stub = fopen(cutPath.c_str(), "rb");
    in = fopen(archivePath.c_str(), "rb");
    out = fopen(outPath.c_str(), "wb");
    // The stub source has 45055 bytes, one short of the image.
    EXPECT_EQ(WriteSelfExtractor(out, stub, in, &options), kSfxStubShort);
    fclose(stub);
    fclose(in);
    fclose(out);
}

TEST(SfxLayout, SoundTrailerIsRead) {
    ScratchFolder scratch;
    std::string archive = SmallArchive();
    SfxTrailer t;
    ASSERT_EQ(ReadTrailerOf(scratch, FakeStub() + archive + Trailer("C:\\Apps", 1, 1), &t), 1);
    EXPECT_STREQ(t.folder, "C:\\Apps");
    EXPECT_EQ(t.folderLength, 7u);
    EXPECT_EQ(t.overwrite, 1);
    EXPECT_EQ(t.setup, 1);
    EXPECT_EQ(t.archiveOffset, 45056u);
    // entriesEnd is where the 4-byte total begins, 45056 + 49 - 4 = 45101; trailerOffset is right
    // after the total, 45105.
    EXPECT_EQ(t.entriesEnd, 45056u + archive.size() - 4);
    EXPECT_EQ(t.trailerOffset, 45056u + archive.size());
    // The longest folder text accepted, and an empty archive.
    std::string longest(kFolderTextMax, 'f');
    // Archive({}) is only "KQSP" and a zero total, 8 bytes.
    ASSERT_EQ(ReadTrailerOf(scratch, FakeStub() + Archive({}) + Trailer(longest, 0, 0), &t), 1);
    EXPECT_EQ(t.folderLength, (uint32_t)kFolderTextMax);
}

TEST(SfxLayout, DamagedTrailersAreRefused) {
    ScratchFolder scratch;
    std::string archive = SmallArchive();
    std::string good = FakeStub() + archive + Trailer("none", 0, 0);
    uint32_t trailerAt = 45056 + (uint32_t)archive.size();
    // Built by hand because Trailer puts no limit on the text: 260 text bytes, their length, flags
    // 0 and 0, and the offset 45056 as 0, 0, 0xB0, 0.
    std::string tooLong = FakeStub() + archive + std::string(260, 'x');
    Put32(tooLong, 260);
    tooLong += std::string("\0\0\0\0\xB0\0", 6);
    std::string pastStart = FakeStub() + archive + "none";
    // A length of 0xFFFFFFF0 would put the folder text's start before the file.
    Put32(pastStart, 0xFFFFFFF0u);
    pastStart += std::string("\0\0\0\0\xB0\0", 6);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"offset one off", FakeStub() + archive + Trailer("none", 0, 0, 45057)},
        {"offset zero (no magic there)", FakeStub() + archive + Trailer("none", 0, 0, 0)},
        {"offset past the end", FakeStub() + archive + Trailer("none", 0, 0, 0xFFFFFFF0u)},
        {"offset into the trailer", FakeStub() + archive + Trailer("none", 0, 0, trailerAt)},
        {"no room for the total", FakeStub() + "KQSP" + Trailer("", 0, 0)},
        {"folder text of 260", tooLong},
        {"length past the start", pastStart},
        {"no archive magic", FakeStub() + "KQSX" + archive.substr(4) + Trailer("none", 0, 0)},
        {"empty file", ""},
        {"nine bytes", "123456789"},
        {"plain stub", FakeStub()},
    };
    // Offset 0 lands on "MZ" and 45057 inside the magic; "nine bytes" is shorter than the 10-byte
    // smallest trailer; the plain stub ends in zeros.
    for (const Case& c : cases) {
        SfxTrailer t;
        EXPECT_EQ(ReadTrailerOf(scratch, c.bytes, &t), 0) << c.what;
    }
    // Every cut through the trailer.
    for (size_t cut = 1; cut <= 14; cut++) {
        SfxTrailer t;
        // Dropping 1 to 14 bytes shifts every trailer field, and none of the cut files is
        // accepted.
        EXPECT_EQ(ReadTrailerOf(scratch, good.substr(0, good.size() - cut), &t), 0) << cut;
    }
}

namespace {

// A stub image with a PE header whose security directory points at a
// certificate table appended after the trailer and its 8-byte padding.
std::string Signed(const std::string& unsigned_, uint32_t certificateSize) {
    std::string file = unsigned_;
    while (file.size() % 8) file += '\0';
    // The certificate table starts at the padded length, a multiple of 8.
    uint32_t at = (uint32_t)file.size();
    auto le32 = [&](size_t pos, uint32_t v) {
        for (int i = 0; i < 4; i++) file[pos + i] = (char)(v >> (8 * i));
    };
    // Offset 0x3C holds the PE header's position, 0x80, little-endian.
    le32(0x3C, 0x80);
    memcpy(&file[0x80], "PE\0\0", 4);
    // Optional header magic 0x10B marks a PE32 header, whose data directories begin 96 bytes in;
    // entry 4, at 8 bytes per entry, is the security directory.
    file[0x80 + 24] = 0x0B;
    file[0x80 + 25] = 0x01;
    // 0x80 + 24 + 96 + 32 = 0x118.
    size_t directory = 0x80 + 24 + 96 + 4 * 8;
    le32(directory, at);
    le32(directory + 4, certificateSize);
    // The certificate bytes follow the padding, so the trailer no longer ends the file.
    file += std::string(certificateSize, '\x30');
    return file;
}

}  // namespace

TEST(SfxLayout, SignedFileTrailerBeforeCertificates) {
    ScratchFolder scratch;
    // Archive lengths that leave every amount of padding, 0 to 7 bytes.
    for (int extra = 0; extra < 8; extra++) {
        // Each extra data byte grows the archive by one, so over the eight runs the padding takes
        // every length from 0 to 7.
        std::string archive = Archive({{"a.txt", std::string(3 + extra, 'z')}});
        std::string file = Signed(FakeStub() + archive + Trailer("none", 0, 1), 1024);
        SfxTrailer t;
        // Accepted although 1024 certificate bytes and up to 7 padding bytes follow the trailer.
        ASSERT_EQ(ReadTrailerOf(scratch, file, &t), 1) << extra;
        EXPECT_EQ(t.archiveOffset, 45056u) << extra;
        EXPECT_EQ(t.setup, 1) << extra;
        EXPECT_EQ(t.entriesEnd, 45056u + archive.size() - 4) << extra;
    }
    // A security directory that runs past the file is ignored.
    std::string archive = SmallArchive();
    std::string file = Signed(FakeStub() + archive + Trailer("none", 0, 0), 64);
    // One byte short, the 64-byte table runs past the end; the directory is ignored, the file's
    // tail is certificate bytes, and the file is refused.
    file.resize(file.size() - 1);
    SfxTrailer t;
    EXPECT_EQ(ReadTrailerOf(scratch, file, &t), 0);
}
