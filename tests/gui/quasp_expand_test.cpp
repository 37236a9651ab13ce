// Expanding from Quasp's Expand dialog: with and without stored paths, with
// a pattern, the "Overwrite?" question with its relabelled third button and
// each answer, and commands refused while the question is open.
#include "tests/gui/quasp_fixture.h"

namespace {

using quasp::Entry;

class QuaspExpand : public ::testing::Test {
protected:
    void SetUp() override {
        quasp::ResetRegistry();
        folder = gui::ScratchFolder("quasp_expand");
        archive = folder + "\\pack.qsp";
    }
    void TearDown() override { quasp::ResetRegistry(); }

    // Opens the Expand dialog and starts it with these fields.
    void StartExpand(quasp::App& app, const std::string& dest, const std::string& pattern,
                     bool withPaths) {
        gui::Command(app.window, 40001);
        HWND dialog = gui::WaitDialog("Quasp - Decompress Files", 3003);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(archive, gui::GetItemText(dialog, 3005));
        gui::SetItemText(dialog, 3003, dest);
        gui::SetItemText(dialog, 1000, pattern);
        gui::SetChecked(dialog, 6806, withPaths);
        gui::Click(dialog, IDOK);
        ASSERT_TRUE(gui::WaitGone(dialog));
    }

    // Waits for the overwrite question, checks it, and answers it.
    void AnswerOverwrite(const std::string& target, int button) {
        HWND box = gui::WaitMessageBox("Overwrite?");
        ASSERT_TRUE(box) << target;
        EXPECT_EQ("The file " + target + " already exists.\nDo you want to overwrite it?",
                  gui::MessageText(box));
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::GetItemText(box, IDCANCEL) == "Yes to &All"; }));
        gui::Answer(box, button);
        ASSERT_TRUE(gui::WaitGone(box));
    }

    std::string folder;
    std::string archive;
};

const uint64_t kWhen = quasp::LocalTime(2004, 2, 29, 16, 45);

TEST_F(QuaspExpand, WithPathsThenWithoutPathsAndAPattern) {
    std::vector<Entry> entries = {
        {"d1\\a.txt", "one", 0x20, kWhen},
        {"d2\\a.txt", "two", 0x21, kWhen},
        {"sub\\b.TXT", "bee", 0x20, kWhen},
        {"c.txt.bak", "cee", 0x20, kWhen},
        {"zero.txt", "", 0x20, kWhen, true},  // no data at all: passed over
    };
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes(entries)));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 5; }));

    std::string all = folder + "\\all\\deeper";
    StartExpand(app, all, "*.*", true);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::FileExists(all + "\\c.txt.bak"); }));
    EXPECT_EQ("one", gui::ReadFile(all + "\\d1\\a.txt"));
    EXPECT_EQ("two", gui::ReadFile(all + "\\d2\\a.txt"));
    EXPECT_EQ("bee", gui::ReadFile(all + "\\sub\\b.TXT"));
    EXPECT_EQ(kWhen, quasp::WriteTimeOf(all + "\\sub\\b.TXT"));
    EXPECT_EQ(0x21u, GetFileAttributesA((all + "\\d2\\a.txt").c_str()));
    EXPECT_FALSE(gui::FileExists(all + "\\zero.txt"));

    // Without paths both a.txt go to the same place: the second one asks.
    std::string flat = folder + "\\flat";
    StartExpand(app, flat, "*.txt", false);
    AnswerOverwrite(flat + "\\a.txt", IDYES);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::FileExists(flat + "\\b.TXT"); }));
    EXPECT_TRUE(gui::WaitUntil([&] { return app.Status(0) == "Quasp"; }));
    EXPECT_EQ("two", gui::ReadFile(flat + "\\a.txt"));
    EXPECT_FALSE(gui::FileExists(flat + "\\c.txt.bak"));
    EXPECT_FALSE(gui::FileExists(flat + "\\d1"));
    // The dialog's check box became the option: saving now writes it off.
    gui::Command(app.window, 40010);
    EXPECT_TRUE(gui::WaitUntil([&] { return quasp::Setting("bExtractWithPath") == "0"; }));
    SetFileAttributesA((all + "\\d2\\a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((flat + "\\a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspExpand, RefusesAMissingPatternOrAnImpossibleFolder) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"a.txt", "a", 0x20, kWhen}})));
    ASSERT_TRUE(gui::WriteFile(folder + "\\file", "in the way"));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 1; }));
    gui::Command(app.window, 40001);
    HWND dialog = gui::WaitDialog("Quasp - Decompress Files", 3003);
    ASSERT_TRUE(dialog);
    struct {
        std::string dest, pattern;
    } refused[] = {{folder + "\\out", ""}, {folder + "\\file\\below", "*.*"}, {folder + "\\file", "*.*"},
                   {"", "*.*"}};
    for (auto& c : refused) {
        SCOPED_TRACE(c.dest + " / " + c.pattern);
        gui::SetItemText(dialog, 3003, c.dest);
        gui::SetItemText(dialog, 1000, c.pattern);
        gui::Click(dialog, IDOK);
        HWND box = gui::WaitMessageBox("Quasp");
        ASSERT_TRUE(box);
        EXPECT_EQ("Please be sure to choose a valid location\nand file(s) to extract before continuing.",
                  gui::MessageText(box));
        gui::Answer(box, IDOK);
        ASSERT_TRUE(gui::WaitGone(box));
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
    // The first refusal still made its folder: Start creates it at once.
    EXPECT_TRUE(gui::FileExists(folder + "\\out"));
    gui::Click(dialog, IDCANCEL);
    ASSERT_TRUE(gui::WaitGone(dialog));
    EXPECT_EQ(0, quasp::Close(app));
}

struct AnswerCase {
    const char* name;
    std::vector<int> answers;     // one per question, in order
    const char* f;                // f.txt afterwards
    const char* g;                // g.txt afterwards
};

TEST_F(QuaspExpand, EachOverwriteAnswerWorks) {
    std::vector<Entry> entries = {
        {"x\\f.txt", "x", 0x20, kWhen},
        {"y\\f.txt", "y", 0x20, kWhen},
        {"z\\f.txt", "z", 0x20, kWhen},
        {"g.txt", "new g", 0x21, kWhen},
    };
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes(entries)));
    AnswerCase cases[] = {
        {"no to all", {IDNO, IDNO, IDNO, IDNO}, "old f", "old g"},
        {"mixed", {IDNO, IDYES, IDNO, IDYES}, "y", "new g"},
        // The third button, shown as "Yes to &All", ends the questions.
        {"yes to all", {IDCANCEL}, "z", "new g"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dest = folder + "\\" + c.name;
        CreateDirectoryA(dest.c_str(), nullptr);
        ASSERT_TRUE(gui::WriteFile(dest + "\\f.txt", "old f"));
        ASSERT_TRUE(gui::WriteFile(dest + "\\g.txt", "old g"));
        // A read-only file in the way is still replaced after Yes.
        SetFileAttributesA((dest + "\\g.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        quasp::App app = quasp::Start(archive);
        quasp::Guard guard{app};
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 4; }));
        StartExpand(app, dest, "*.*", false);
        for (size_t i = 0; i < c.answers.size(); ++i) {
            AnswerOverwrite(dest + (i < 3 ? "\\f.txt" : "\\g.txt"), c.answers[i]);
        }
        ASSERT_TRUE(gui::WaitUntil([&] { return app.Status(0) == "Quasp"; }));
        EXPECT_EQ(nullptr, FindWindowA("#32770", "Overwrite?"));
        EXPECT_EQ(c.f, gui::ReadFile(dest + "\\f.txt"));
        EXPECT_EQ(c.g, gui::ReadFile(dest + "\\g.txt"));
        // Replaced or kept, g.txt is read-only again: stored 0x21 or as it was.
        DWORD attributes = GetFileAttributesA((dest + "\\g.txt").c_str());
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
        if (std::string(c.g) == "new g") {
            EXPECT_EQ(0x21u, attributes);
        }
        SetFileAttributesA((dest + "\\g.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(0, quasp::Close(app));
    }
}

TEST_F(QuaspExpand, CommandsAreRefusedWhileTheQuestionIsOpen) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"f.txt", "new", 0x20, kWhen}})));
    std::string dest = folder + "\\out";
    CreateDirectoryA(dest.c_str(), nullptr);
    ASSERT_TRUE(gui::WriteFile(dest + "\\f.txt", "old"));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 1; }));
    StartExpand(app, dest, "*.*", false);
    HWND box = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(box);

    // Close Archive and Open are ignored; closing the window saves the
    // settings but the program stays until the operation is over.
    gui::Command(app.window, 40011);
    gui::Command(app.window, 401);
    PostMessageA(app.window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(gui::WaitUntil([&] { return quasp::Setting("Installed") == "1"; }));
    EXPECT_EQ(nullptr, FindWindowA("#32770", "Open File:"));
    EXPECT_EQ("Quasp - " + archive, app.Caption());
    EXPECT_EQ(1, gui::ListCount(app.list));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.process.handle, 200));

    gui::Answer(box, IDYES);
    ASSERT_TRUE(gui::WaitGone(box));
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Status(0) == "Quasp"; }));
    EXPECT_EQ("new", gui::ReadFile(dest + "\\f.txt"));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.process.handle, 200));
    EXPECT_EQ(0, quasp::Close(app));
}

// The folder browser belongs to the dialog: when it closes, the dialog is
// still in front and the main window still disabled under it.
TEST_F(QuaspExpand, BrowseLeavesTheDialogInFrontOfADisabledMainWindow) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"a.txt", "a", 0x20, kWhen}})));
    std::string chosen = folder + "\\chosen";
    CreateDirectoryA(chosen.c_str(), nullptr);
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 1; }));
    gui::Command(app.window, 40001);
    HWND dialog = gui::WaitDialog("Quasp - Decompress Files", 3003);
    ASSERT_TRUE(dialog);
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        gui::Click(dialog, 3004);
        HWND browser = gui::WaitDialog("Browse for Folder", IDOK);
        ASSERT_TRUE(browser);
        EXPECT_EQ(dialog, GetWindow(browser, GW_OWNER));
        if (answer == IDOK) {
            EXPECT_TRUE(gui::SelectInBrowser(browser, chosen)) << gui::BrowserSelection(browser);
        }
        gui::Answer(browser, answer);
        ASSERT_TRUE(gui::WaitGone(browser));
        EXPECT_TRUE(gui::WaitUntil([&] { return GetForegroundWindow() == dialog; }))
            << "in front: " << gui::GetText(GetForegroundWindow());
        EXPECT_TRUE(IsWindowEnabled(dialog));
        EXPECT_FALSE(IsWindowEnabled(app.window));
        EXPECT_EQ(chosen, gui::GetItemText(dialog, 3003));
    }
    gui::Click(dialog, IDCANCEL);
    ASSERT_TRUE(gui::WaitGone(dialog));
    EXPECT_TRUE(IsWindowEnabled(app.window));
    EXPECT_EQ(0, quasp::Close(app));
}

// A stream whose only block promises more bytes than the entry holds.
const std::string kCutStream = "KLZC" + std::string("\x40\x00\x80", 3) + "short";

TEST_F(QuaspExpand, WhatWasLeftOutIsToldOnceInOneMessage) {
    std::vector<Entry> entries = {
        {"..\\evil.txt", "outside", 0x20, kWhen},
        {"good.txt", "good", 0x20, kWhen},
        {"C:\\x.txt", "rooted", 0x20, kWhen},
        {"cut.txt", kCutStream, 0x20, kWhen, true},
    };
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes(entries)));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 4; }));
    std::string dest = folder + "\\out";
    StartExpand(app, dest, "*.*", true);

    HWND box = gui::WaitMessageBox("Quasp - Files left out");
    ASSERT_TRUE(box);
    std::string text = gui::MessageText(box);
    EXPECT_EQ(0u, text.find("3 files were left out:\n\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\n..\\evil.txt  (")) << text;
    EXPECT_NE(std::string::npos, text.find("\nC:\\x.txt  (")) << text;
    EXPECT_NE(std::string::npos, text.find("\ncut.txt  (data damaged or cut short)")) << text;
    EXPECT_EQ(std::string::npos, text.find("good.txt")) << text;
    EXPECT_EQ("good", gui::ReadFile(dest + "\\good.txt"));
    EXPECT_FALSE(gui::FileExists(dest + "\\cut.txt"));
    EXPECT_FALSE(gui::FileExists(folder + "\\evil.txt"));
    gui::Answer(box, IDOK);
    ASSERT_TRUE(gui::WaitGone(box));
    // Told once: no second box, and the next expand that leaves nothing out
    // shows none.
    EXPECT_EQ(nullptr, gui::WaitMessageBox("Quasp - Files left out", 500));
    std::string again = folder + "\\again";
    StartExpand(app, again, "good.txt", false);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::FileExists(again + "\\good.txt"); }));
    EXPECT_EQ(nullptr, gui::WaitMessageBox("Quasp - Files left out", 1000));
    EXPECT_EQ(0, quasp::Close(app));
}

// The folders that Open makes for itself under the temporary folder.
std::vector<std::string> ViewFolders() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((std::string(temp) + "Quasp*.tmp").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) found.push_back(std::string(temp) + data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return found;
}

// Open in these tests: a file of the entry's name that someone else keeps in
// the temporary folder, and a class for ".txt" so that Wine's notepad shows
// text files (a fresh prefix knows the class but not the extension).
class QuaspOpen : public QuaspExpand {
protected:
    void SetUp() override {
        QuaspExpand::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        others = std::string(temp) + "view.txt";
        SetFileAttributesA(others.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(gui::WriteFile(others, "someone else's"));
        madeTxt = quasp::ReadClassesValue(".txt", "") == "<none>";
        if (madeTxt) quasp::WriteClassesValue(".txt", "", "txtfile");
        for (const std::string& stale : ViewFolders()) gui::RemoveTree(stale);
    }
    void TearDown() override {
        // A viewer left open by a failed check would stand in for the next
        // test's.
        for (HWND viewer; (viewer = FindWindowA("Notepad", nullptr)) != nullptr;) {
            PostMessageA(viewer, WM_CLOSE, 0, 0);
            if (!gui::WaitGone(viewer)) break;
        }
        if (madeTxt) quasp::DeleteClassesKey(".txt");
        DeleteFileA(others.c_str());
        QuaspExpand::TearDown();
    }
    // Selects row `row` and runs Open on it.
    void OpenRow(quasp::App& app, int row) {
        quasp::SelectOnly(app.list, {row});
        SendMessageA(app.list, LVM_SETSELECTIONMARK, 0, row);
        gui::Command(app.window, 40021);
    }
    void ExpectOthersUntouched() {
        EXPECT_EQ("someone else's", gui::ReadFile(others));
        EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesA(others.c_str()));
    }
    std::string others;
    bool madeTxt = false;
};

TEST_F(QuaspOpen, ShowsTheEntryInAFolderOfItsOwnAndRemovesItAfterwards) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"skip.txt", "other", 0x20, kWhen},
                                                              {"docs\\view.txt", "hello view", 0x20, kWhen}})));
    SetFileAttributesA(others.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 2; }));
    OpenRow(app, 1);
    // Wine opens a text file in its notepad; the entry waits there, read-only.
    HWND viewer = gui::WaitWindow("Notepad", nullptr);
    ASSERT_TRUE(viewer);
    std::vector<std::string> folders = ViewFolders();
    ASSERT_EQ(1u, folders.size());
    std::string shown = folders[0] + "\\view.txt";
    EXPECT_EQ("hello view", gui::ReadFile(shown));
    EXPECT_TRUE(GetFileAttributesA(shown.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(gui::FileExists(folders[0] + "\\skip.txt"));
    ExpectOthersUntouched();
    // The window keeps working meanwhile.
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutA(app.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result));
    PostMessageA(viewer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(gui::WaitUntil([&] { return !gui::FileExists(folders[0]); }));
    ExpectOthersUntouched();
    EXPECT_EQ(0, quasp::Close(app));
}

// Enter on the selected entry opens it, as a double click does: once as
// key presses posted to the list, once as real keyboard input to the focused
// list, both through the program's message loop. End selects the last row
// the way a user's key does (selected, focused and the selection mark).
TEST_F(QuaspOpen, EnterOnTheListOpensTheSelectedEntry) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"skip.txt", "other", 0x20, kWhen},
                                                              {"view.txt", "by enter", 0x20, kWhen}})));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 2; }));
    ASSERT_EQ("view.txt", gui::ListText(app.list, 1, 0));
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "posted keys" : "keyboard input");
        const WORD keys[] = {VK_END, VK_RETURN};
        if (way == 0) {
            for (WORD key : keys) {
                PostMessageA(app.list, WM_KEYDOWN, key, 1);
                PostMessageA(app.list, WM_KEYUP, key, 1 | (3u << 30));
            }
        } else {
            // As a user would after the viewer closed: click into the list,
            // which brings Quasp back to the front with the list focused.
            SetForegroundWindow(app.window);
            RECT list;
            GetWindowRect(app.list, &list);
            gui::MouseClick(POINT{list.left + 40, list.top + 30});
            GUITHREADINFO thread;
            ZeroMemory(&thread, sizeof thread);
            thread.cbSize = sizeof thread;
            ASSERT_TRUE(gui::WaitUntil([&] {
                return GetGUIThreadInfo(GetWindowThreadProcessId(app.window, nullptr), &thread) &&
                       thread.hwndFocus == app.list;
            }));
            INPUT input[4];
            ZeroMemory(input, sizeof input);
            for (int i = 0; i < 4; ++i) {
                input[i].type = INPUT_KEYBOARD;
                input[i].ki.wVk = keys[i / 2];
                input[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
            }
            ASSERT_EQ(4u, SendInput(4, input, sizeof input[0]));
        }
        HWND viewer = gui::WaitWindow("Notepad", nullptr);
        ASSERT_TRUE(viewer);
        std::vector<std::string> folders = ViewFolders();
        ASSERT_EQ(1u, folders.size());
        EXPECT_EQ("by enter", gui::ReadFile(folders[0] + "\\view.txt"));
        PostMessageA(viewer, WM_CLOSE, 0, 0);
        ASSERT_TRUE(gui::WaitGone(viewer));
        EXPECT_TRUE(gui::WaitUntil([&] { return ViewFolders().empty(); }));
    }
    EXPECT_EQ(0, quasp::Close(app));
}

// An entry that cannot be expanded is never stood in for by the file of the
// same name already in the temporary folder: the user is told, nothing is
// shown, and that file keeps its bytes and attributes.
TEST_F(QuaspOpen, AnEntryThatCannotBeExpandedIsToldAndNothingIsShown) {
    SetFileAttributesA(others.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"..\\view.txt", "hostile", 0x20, kWhen},
                                                              {"cut\\view.txt", kCutStream, 0x20, kWhen, true}})));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 2; }));
    const char* lines[] = {"..\\view.txt  (", "cut\\view.txt  (data damaged or cut short)"};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(lines[row]);
        OpenRow(app, row);
        HWND box = gui::WaitMessageBox("Quasp - Files left out");
        ASSERT_TRUE(box);
        std::string text = gui::MessageText(box);
        EXPECT_NE(std::string::npos, text.find(std::string("1 file was left out:\n\n") + lines[row])) << text;
        EXPECT_EQ(nullptr, FindWindowA("Notepad", nullptr));
        ExpectOthersUntouched();
        gui::Answer(box, IDOK);
        ASSERT_TRUE(gui::WaitGone(box));
        EXPECT_TRUE(gui::WaitUntil([&] { return ViewFolders().empty(); }));
    }
    EXPECT_EQ(nullptr, gui::WaitWindow("Notepad", nullptr, 500));
    ExpectOthersUntouched();
    EXPECT_EQ(0, quasp::Close(app));
}

// A cut archive: what comes before the cut is expanded and stays, and the
// user is told that the rest was lost to the damage.
TEST_F(QuaspExpand, CutArchiveSaysSoAndKeepsWhatItExpanded) {
    std::string bytes = quasp::ArchiveBytes({{"first.txt", "one", 0x20, kWhen},
                                              {"second.txt", "two, cut", 0x20, kWhen}});
    ASSERT_TRUE(gui::WriteFile(archive, bytes.substr(0, bytes.size() - 6)));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 1; }));
    std::string dest = folder + "\\out";
    StartExpand(app, dest, "*.*", false);
    HWND box = gui::WaitMessageBox("Quasp - Error");
    ASSERT_TRUE(box);
    EXPECT_NE(std::string::npos, gui::MessageText(box).find("damaged or cut short"));
    EXPECT_NE(std::string::npos, gui::MessageText(box).find(archive));
    gui::Answer(box, IDOK);
    ASSERT_TRUE(gui::WaitGone(box));
    EXPECT_EQ("one", gui::ReadFile(dest + "\\first.txt"));
    EXPECT_FALSE(gui::FileExists(dest + "\\second.txt"));
    EXPECT_EQ(0, quasp::Close(app));
}

}  // namespace
