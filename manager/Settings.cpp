// Window placement, column widths and the four option flags as decimal
// texts under "Software\Zentrik\Quasp" (hive "hkcr"), and the ".qsp" file
// association written at every start.
#include "manager/App.h"

#include "common/Registry.h"
#include "manager/ManagerText.h"

static const char kHive[] = "hkcr";
static const char kKey[] = "Software\\Zentrik\\Quasp";
static const char* const kColumnValues[kColumns] = {"colX0", "colX1", "colX2", "colX3"};

void SetDefaultSettings(void) {
    g_app.windowX = 10;
    g_app.windowY = 10;
    g_app.windowWidth = 480;
    g_app.windowHeight = 280;
    g_app.columnWidths[0] = 160;
    g_app.columnWidths[1] = 94;
    g_app.columnWidths[2] = 122;
    g_app.columnWidths[3] = 56;
    g_app.expand.keepPaths = 1;
    g_app.recursiveSearch = 0;
    g_app.commandLineExtractWithPath = 1;
    g_app.commandLineRecursiveSearch = 1;
}

static int ReadSetting(const char* name) {
    return RegReadInt(kHive, kKey, name);
}

static void WriteNumber(const char* name, long value) {
    char text[24];
    int length = 0;
    text[0] = 0;
    AppendNumber(text, sizeof text, &length, value, 1);
    (void)RegWriteString(kHive, kKey, name, text);  // a failed write is not reported
}

// The saved settings, once the program has saved them at least once; a
// value missing since then reads as 0.
void LoadSettings(void) {
    if (ReadSetting("Installed") <= 0) return;
    g_app.windowX = ReadSetting("wndXpos");
    g_app.windowY = ReadSetting("wndYpos");
    g_app.windowWidth = ReadSetting("wndLen");
    g_app.windowHeight = ReadSetting("wndHgt");
    for (int i = 0; i < kColumns; ++i) g_app.columnWidths[i] = ReadSetting(kColumnValues[i]);
    g_app.expand.keepPaths = ReadSetting("bExtractWithPath") != 0;
    g_app.recursiveSearch = ReadSetting("RecursiveSearch") != 0;
    g_app.commandLineExtractWithPath = ReadSetting("CommandLineExtractWithPath") != 0;
    g_app.commandLineRecursiveSearch = ReadSetting("CommandLineRecursiveSearch") != 0;
}

// Saves everything, unless the window is minimised (its placement would be
// the parking position).
void SaveSettings(void) {
    if (g_app.mainWindow == 0 || IsIconic(g_app.mainWindow)) return;
    for (int i = 0; i < kColumns; ++i) {
        int width = (int)SendMessageA(g_app.listView, LVM_GETCOLUMNWIDTH, (WPARAM)i, 0);
        g_app.columnWidths[i] = width;
        if (width >= 0 && width <= 800) WriteNumber(kColumnValues[i], width);
    }
    RECT rect;
    GetWindowRect(g_app.mainWindow, &rect);
    g_app.windowX = rect.left;
    g_app.windowY = rect.top;
    g_app.windowWidth = rect.right - rect.left;
    g_app.windowHeight = rect.bottom - rect.top;
    WriteNumber("wndLen", g_app.windowWidth);
    WriteNumber("wndHgt", g_app.windowHeight);
    WriteNumber("wndXpos", g_app.windowX);
    WriteNumber("wndYpos", g_app.windowY);
    WriteNumber("Installed", 1);
    WriteNumber("bExtractWithPath", g_app.expand.keepPaths ? 1 : 0);
    WriteNumber("RecursiveSearch", g_app.recursiveSearch ? 1 : 0);
    WriteNumber("CommandLineExtractWithPath", g_app.commandLineExtractWithPath ? 1 : 0);
    WriteNumber("CommandLineRecursiveSearch", g_app.commandLineRecursiveSearch ? 1 : 0);
}

// Makes ".qsp" files open in the installed program, with an "E&xpand" verb.
// Without the install folder nothing is written.
void RegisterShellAssociation(void) {
    char folder[260];
    if (!RegReadString(kHive, kKey, "", folder)) return;
    char text[kMessageRoom];
    (void)RegWriteString(kHive, "Quasp", "", "Quasp File");
    (void)RegWriteString(kHive, ".qsp", "", "Quasp");
    wsprintfA(text, "%s\\Quasp.exe,0", folder);
    (void)RegWriteString(kHive, "Quasp\\DefaultIcon", "", text);
    wsprintfA(text, "%s\\Quasp.exe %%1", folder);
    (void)RegWriteString(kHive, "Quasp\\shell\\open\\command", "", text);
    (void)RegWriteString(kHive, "Quasp\\shell\\expand", "", "E&xpand");
    wsprintfA(text, "%s\\Quasp.exe /e %%1", folder);
    (void)RegWriteString(kHive, "Quasp\\shell\\expand\\command", "", text);
}
