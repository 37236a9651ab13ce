// Quasp's settings in the registry: what a first start uses, what close,
// Exit and Save Settings Now write, what the next start reads back, that a
// minimised window saves nothing, and the ".qsp" association.
#include "tests/gui/quasp_fixture.h"

namespace {

class QuaspSettings : public ::testing::Test {
protected:
    void SetUp() override { quasp::ResetRegistry(); }
    void TearDown() override { quasp::ResetRegistry(); }
};

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

std::vector<int> ColumnWidths(HWND list) {
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i) widths.push_back(static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, i, 0)));
    return widths;
}

std::vector<std::string> Settings(std::initializer_list<const char*> names) {
    std::vector<std::string> values;
    for (const char* name : names) values.push_back(quasp::Setting(name));
    return values;
}

const std::initializer_list<const char*> kPlacement = {"wndXpos", "wndYpos", "wndLen", "wndHgt"};
const std::initializer_list<const char*> kColumns = {"colX0", "colX1", "colX2", "colX3"};
const std::initializer_list<const char*> kFlags = {"bExtractWithPath", "RecursiveSearch",
                                                   "CommandLineExtractWithPath",
                                                   "CommandLineRecursiveSearch"};
using Texts = std::vector<std::string>;

TEST_F(QuaspSettings, CarryOverFromOneStartToTheNext) {
    // First start: the defaults, written when the window closes.
    quasp::App first = quasp::Start("");
    quasp::Guard guard1{first};
    ASSERT_TRUE(first.window);
    RECT rect = WindowRect(first.window);
    EXPECT_EQ(10, rect.left);
    EXPECT_EQ(10, rect.top);
    EXPECT_EQ(480, rect.right - rect.left);
    EXPECT_EQ(280, rect.bottom - rect.top);
    EXPECT_EQ((std::vector<int>{160, 94, 122, 56}), ColumnWidths(first.list));
    EXPECT_EQ("<none>", quasp::Setting("Installed"));
    EXPECT_EQ(0, quasp::Close(first));
    EXPECT_EQ((Texts{"10", "10", "480", "280"}), Settings(kPlacement));
    EXPECT_EQ((Texts{"160", "94", "122", "56"}), Settings(kColumns));
    EXPECT_EQ((Texts{"1", "0", "1", "1"}), Settings(kFlags));
    EXPECT_EQ("1", quasp::Setting("Installed"));

    // Second start: move, resize, widen columns and flip every flag; Save
    // Settings Now writes them, a column over 800 pixels excepted.
    quasp::App second = quasp::Start("");
    quasp::Guard guard2{second};
    ASSERT_TRUE(second.window);
    SetWindowPos(second.window, nullptr, 50, 60, 520, 330, SWP_NOZORDER);
    SendMessageA(second.list, LVM_SETCOLUMNWIDTH, 1, 120);
    SendMessageA(second.list, LVM_SETCOLUMNWIDTH, 2, 900);
    for (int id : {40012, 40018, 40019, 40020}) gui::Command(second.window, id);
    gui::Command(second.window, 40010);
    // The flags are written last.
    EXPECT_TRUE(gui::WaitUntil([&] { return quasp::Setting("CommandLineRecursiveSearch") == "0"; }));
    EXPECT_EQ((Texts{"50", "60", "520", "330"}), Settings(kPlacement));
    EXPECT_EQ((Texts{"160", "120", "122", "56"}), Settings(kColumns));
    EXPECT_EQ((Texts{"0", "1", "0", "0"}), Settings(kFlags));
    // Exit saves too (here: the same again) and ends the program.
    gui::Command(second.window, 301);
    EXPECT_EQ(0, gui::WaitExit(second.process));

    // Third start: everything comes back; the flags were read, not
    // defaulted, as closing writes them unchanged.
    quasp::App third = quasp::Start("");
    quasp::Guard guard3{third};
    ASSERT_TRUE(third.window);
    rect = WindowRect(third.window);
    EXPECT_EQ(50, rect.left);
    EXPECT_EQ(60, rect.top);
    EXPECT_EQ(520, rect.right - rect.left);
    EXPECT_EQ(330, rect.bottom - rect.top);
    EXPECT_EQ((std::vector<int>{160, 120, 122, 56}), ColumnWidths(third.list));
    EXPECT_EQ(0, quasp::Close(third));
    EXPECT_EQ((Texts{"0", "1", "0", "0"}), Settings(kFlags));
}

TEST_F(QuaspSettings, MinimisedWindowSavesNothing) {
    quasp::App app = quasp::Start("");
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    ShowWindow(app.window, SW_MINIMIZE);
    ASSERT_TRUE(gui::WaitUntil([&] { return IsIconic(app.window) != FALSE; }));
    EXPECT_EQ(0, quasp::Close(app));
    EXPECT_EQ("<none>", quasp::Setting("Installed"));
    EXPECT_EQ("<none>", quasp::Setting("wndXpos"));
}

TEST_F(QuaspSettings, AssociationNeedsTheInstallFolder) {
    // Without the folder value nothing is registered.
    quasp::App bare = quasp::Start("");
    quasp::Guard guard1{bare};
    ASSERT_TRUE(bare.window);
    EXPECT_EQ(0, quasp::Close(bare));
    EXPECT_EQ("<none>", quasp::ReadClassesValue(".qsp", ""));
    EXPECT_EQ("<none>", quasp::ReadClassesValue("Quasp", ""));

    quasp::WriteClassesValue(quasp::kSettingsKey, "", "C:\\Zent");
    quasp::App app = quasp::Start("");
    quasp::Guard guard2{app};
    ASSERT_TRUE(app.window);
    EXPECT_EQ(0, quasp::Close(app));
    struct {
        const char* key;
        const char* value;
    } expected[] = {
        {"Quasp", "Quasp File"},
        {".qsp", "Quasp"},
        {"Quasp\\DefaultIcon", "C:\\Zent\\Quasp.exe,0"},
        {"Quasp\\shell\\open\\command", "C:\\Zent\\Quasp.exe %1"},
        {"Quasp\\shell\\expand", "E&xpand"},
        {"Quasp\\shell\\expand\\command", "C:\\Zent\\Quasp.exe /e %1"},
    };
    for (auto& e : expected) EXPECT_EQ(e.value, quasp::ReadClassesValue(e.key, "")) << e.key;
}

TEST_F(QuaspSettings, HelpWithoutARealHelpFileDoesNotBlock) {
    // The help folder holds a file named like the help file that is none:
    // no help viewer may be started on it (it would ask and wait).
    std::string folder = gui::ScratchFolder("quasp_help");
    ASSERT_TRUE(gui::WriteFile(folder + "\\Zentpak.hlp", "not a help file"));
    bool madeKey = quasp::ReadClassesValue("Zentsuite", "") == "<none>";
    if (madeKey) quasp::WriteClassesValue("Zentsuite", "", folder);
    quasp::App app = quasp::Start("");
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    gui::Command(app.window, 40022);
    Sleep(500);
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutA(app.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result));
    EXPECT_EQ(1u, gui::WindowsOf(app.process.id).size());
    EXPECT_EQ(0, quasp::Close(app));
    if (madeKey) quasp::DeleteClassesKey("Zentsuite");
}

}  // namespace
