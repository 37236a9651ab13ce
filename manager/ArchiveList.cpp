// The archive list: image lists, columns, filling the list from an archive
// file, and sorting it.
#include "manager/App.h"

#include <stdlib.h>
#include <string.h>

#include "archive/format/Container.h"
#include "common/FileHelpers.h"
#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

// Icon resources in image-list order; ManagerText.h names the indices.
static const char* const kListIcons[kIconCount] = {
    "app", "Exe", "File", "App", "bmp", "txt", "zip", "cogs", "lnk", "htm", "med", "ico",
};

static const char* const kColumnTitles[kColumns] = {
    "Path\\Filename", "Size Compressed", "Modified", "Attributes",
};
static const int kColumnFormats[kColumns] = {
    LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_RIGHT,
};

// The icons are loaded once, when the lists are made; every list fill then
// only attaches them.
void CreateImageLists(void) {
    g_app.largeImages = ImageList_Create(32, 32, ILC_MASK | ILC_COLOR32, 4, 1024);
    g_app.smallImages = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 4, 1024);
    for (int i = 0; i < kIconCount; ++i) {
        HICON large = (HICON)LoadImageA(g_app.instance, kListIcons[i], IMAGE_ICON, 32, 32, 0);
        HICON small = (HICON)LoadImageA(g_app.instance, kListIcons[i], IMAGE_ICON, 16, 16, 0);
        ImageList_AddIcon(g_app.largeImages, large);
        ImageList_AddIcon(g_app.smallImages, small);
        DestroyIcon(large);
        DestroyIcon(small);
    }
    g_app.dragImages = ImageList_Create(32, 32, ILC_MASK, 1, 1);
    HCURSOR arrow = LoadCursorA(0, (LPCSTR)IDC_ARROW);
    ImageList_AddIcon(g_app.dragImages, (HICON)arrow);
    ICONINFO info;
    if (GetIconInfo((HICON)arrow, &info)) {
        g_app.arrowHotSpot.x = (LONG)info.xHotspot;
        g_app.arrowHotSpot.y = (LONG)info.yHotspot;
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
}

void CreateListView(void) {
    RECT client;
    GetClientRect(g_app.mainWindow, &client);
    g_app.listView = CreateWindowExA(
        WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
        WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE, 0, 28,
        client.right, client.bottom - 48, g_app.mainWindow, (HMENU)(INT_PTR)IDC_LISTVIEW,
        g_app.instance, 0);
    SendMessageA(g_app.listView, LVM_SETIMAGELIST, LVSIL_NORMAL, (LPARAM)g_app.largeImages);
    SendMessageA(g_app.listView, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)g_app.smallImages);
}

// Deletes the four columns and inserts them again with the remembered widths.
void InsertColumns(void) {
    for (int i = 0; i < kColumns; ++i) SendMessageA(g_app.listView, LVM_DELETECOLUMN, 0, 0);
    for (int i = 0; i < kColumns; ++i) {
        LVCOLUMNA column;
        ZeroMemory(&column, sizeof column);
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = kColumnFormats[i];
        column.cx = g_app.columnWidths[i];
        column.pszText = (LPSTR)kColumnTitles[i];
        column.iSubItem = i;
        SendMessageA(g_app.listView, LVM_INSERTCOLUMNA, (WPARAM)i, (LPARAM)&column);
    }
}

void ClearList(void) {
    SendMessageA(g_app.listView, LVM_DELETEALLITEMS, 0, 0);
}

void ReleaseArchive(void) {
    if (g_app.archiveFile != 0) fclose(g_app.archiveFile);
    g_app.archiveFile = 0;
}

int SelectedCount(void) {
    return (int)SendMessageA(g_app.listView, LVM_GETSELECTEDCOUNT, 0, 0);
}

// The texts of every row by its parameter (the entry's index). The sort
// compares these: a list view must not be asked for item texts while it is
// sorting, its contents are in motion then.
struct RowTexts {
    char cells[kColumns][260];
};
static RowTexts* s_rows;
static int s_rowRoom;

static RowTexts* RowFor(int index) {
    if (index >= s_rowRoom) {
        int room = s_rowRoom < 64 ? 64 : s_rowRoom * 2;
        while (room <= index) room *= 2;
        RowTexts* grown = (RowTexts*)realloc(s_rows, (size_t)room * sizeof(RowTexts));
        if (grown == 0) return 0;
        s_rows = grown;
        s_rowRoom = room;
    }
    return &s_rows[index];
}

static void RememberCell(int index, int column, const char* text) {
    RowTexts* row = RowFor(index);
    if (row != 0) CopyText(row->cells[column], sizeof row->cells[column], text);
}

static void SetCell(int item, int column, const char* text) {
    LVITEMA cell;
    ZeroMemory(&cell, sizeof cell);
    cell.iSubItem = column;
    cell.pszText = (LPSTR)text;
    SendMessageA(g_app.listView, LVM_SETITEMTEXTA, (WPARAM)item, (LPARAM)&cell);
}

static void SetRowCell(int index, int row, int column, const char* text) {
    RememberCell(index, column, text);
    SetCell(row, column, text);
}

// One row: the stored name with its icon and index, then the size, time and
// attribute columns.
static void AddRow(int index, const ArchiveEntry& entry) {
    LVITEMA item;
    ZeroMemory(&item, sizeof item);
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = index;
    item.pszText = (LPSTR)entry.name;
    item.iImage = IconForName(entry.name);
    item.lParam = index;
    int row = (int)SendMessageA(g_app.listView, LVM_INSERTITEMA, 0, (LPARAM)&item);
    if (row < 0) return;
    RememberCell(index, 0, entry.name);

    char text[64];
    FormatSizeKb(entry.dataLength, text, sizeof text);
    SetRowCell(index, row, 1, text);

    FILETIME utc, local;
    utc.dwHighDateTime = (DWORD)(entry.time >> 32);
    utc.dwLowDateTime = (DWORD)entry.time;
    SYSTEMTIME when;
    ZeroMemory(&when, sizeof when);
    if (FileTimeToLocalFileTime(&utc, &local)) FileTimeToSystemTime(&local, &when);
    FormatModified(when.wMonth, when.wDay, when.wYear, when.wHour, when.wMinute, text,
                   sizeof text);
    SetRowCell(index, row, 2, text);

    FormatAttributes(entry.attributes, text, sizeof text);
    SetRowCell(index, row, 3, text);
}

static long FileSizeOf(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    return ftell(file);
}

// Fills the list from the archive at `path` and makes it the current one.
// The caller has cleared the list. An archive that cannot be opened leaves
// list, caption and status bar as they are.
void ListArchive(const char* path) {
    char archive[260];
    CopyText(archive, sizeof archive, path);  // path may be g_app.archivePath itself
    g_app.entryCount = 0;
    CopyText(g_app.archivePath, sizeof g_app.archivePath, archive);
    ReleaseArchive();
    g_app.archiveFile = OpenArchive(archive, "r+b");
    // A read-only archive (a CD, a protected folder) can still be shown.
    if (g_app.archiveFile == 0) g_app.archiveFile = OpenArchive(archive, "rb");
    if (g_app.archiveFile == 0) return;

    uint32_t total = 0;
    g_app.uncompressedTotal = ReadArchiveTotal(g_app.archiveFile, &total) ? total : 0;
    long size = FileSizeOf(g_app.archiveFile);

    InsertColumns();
    SendMessageA(g_app.listView, LVM_SETITEMCOUNT, 2000, 0);
    SetTimer(g_app.mainWindow, kOverwriteTimer, 1, 0);
    SendMessageA(g_app.listView, WM_SETREDRAW, FALSE, 0);
    if (size >= 4) {
        ArchiveWalk walk;
        ArchiveWalkBegin(&walk, g_app.archiveFile, 0, (uint32_t)size);
        ArchiveEntry entry;
        while (ArchiveWalkNext(&walk, &entry)) {
            AddRow(g_app.entryCount, entry);
            ++g_app.entryCount;
        }
    }
    SendMessageA(g_app.listView, WM_SETREDRAW, TRUE, 0);
    KillTimer(g_app.mainWindow, kOverwriteTimer);

    SetStatusText(0, "Quasp");
    char text[300];
    wsprintfA(text, "%d files", g_app.entryCount);
    SetStatusText(1, text);
    wsprintfA(text, "Quasp - %s", g_app.archivePath);
    SetMainCaption(text);
}

// ---- Sorting

static const char* RowText(LPARAM index, int column) {
    if (index < 0 || index >= g_app.entryCount || index >= s_rowRoom) return "";
    return s_rows[index].cells[column];
}

// The list's sort callback: the two items' texts in the sorted column.
static int CALLBACK CompareEntries(LPARAM first, LPARAM second, LPARAM) {
    int column = g_app.sortColumn;
    if (column < 0 || column >= kColumns) return 0;
    return CompareColumnTexts(column, g_app.sortDirection, RowText(first, column),
                              RowText(second, column));
}

void SortList(int column) {
    NextSortState(column, &g_app.sortColumn, &g_app.sortDirection);
    SendMessageA(g_app.listView, LVM_SORTITEMS, 0, (LPARAM)CompareEntries);
}

void ListItemName(int item, char* name, int room) {
    LVITEMA cell;
    ZeroMemory(&cell, sizeof cell);
    cell.pszText = name;
    cell.cchTextMax = room;
    name[0] = 0;
    SendMessageA(g_app.listView, LVM_GETITEMTEXTA, (WPARAM)item, (LPARAM)&cell);
}

int NextSelectedItem(int after) {
    return (int)SendMessageA(g_app.listView, LVM_GETNEXTITEM, (WPARAM)after, LVNI_SELECTED);
}
