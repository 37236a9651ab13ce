// Entries dragged out of the list: the drag image follows the mouse while
// the main window holds the capture; on release each selected entry is
// expanded, by its exact stored name, into the folder under the cursor.
#include "manager/App.h"

#include "manager/DragDrop.h"
#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

static const int kListTop = 28;  // the list's offset below the main window's client top

int IsDraggingOut(void) {
    return g_app.drag.images != 0;
}

static void ShowDragCursor(void) {
    SetCursor(LoadCursorA(g_app.instance, MAKEINTRESOURCEA(IDC_DRAGCURSOR)));
}

int KeepDragCursor(void) {
    if (!IsDraggingOut()) return 0;
    ShowDragCursor();
    return 1;
}

void BeginDragOut(const NMLISTVIEW* info) {
    if (IsBusy() || IsDraggingOut()) return;
    POINT origin = {0, 0};
    HIMAGELIST images;
    if (SelectedCount() == 1) {
        images = (HIMAGELIST)SendMessageA(g_app.listView, LVM_CREATEDRAGIMAGE,
                                          (WPARAM)info->iItem, (LPARAM)&origin);
    } else {
        images = BuildDragImage(g_app.listView, &origin);
    }
    if (images == 0) return;
    POINT at = info->ptAction;
    ImageList_BeginDrag(images, 0, at.x - origin.x, at.y - origin.y);
    ImageList_SetDragCursorImage(g_app.dragImages, 0, at.x - g_app.arrowHotSpot.x - origin.x,
                                 at.y - g_app.arrowHotSpot.y - origin.y);
    ImageList_DragEnter(g_app.listView, at.x, at.y);
    ShowDragCursor();
    SetCapture(g_app.mainWindow);
    g_app.drag.images = images;
    g_app.drag.origin = origin;
    g_app.drag.start = at;
    g_app.drag.item = info->iItem;
}

void TrackDragOut(int x, int y) {
    if (IsDraggingOut()) ImageList_DragMove(x, y - kListTop);
}

// Image gone, capture released, cursor back. The drag is marked over before
// the capture goes, as releasing it reports the change of capture.
static void EndDragOut(void) {
    HIMAGELIST images = g_app.drag.images;
    g_app.drag.images = 0;
    ImageList_DragLeave(g_app.listView);
    ImageList_EndDrag();
    ImageList_Destroy(images);
    ReleaseCapture();
    SetCursor(LoadCursorA(0, (LPCSTR)IDC_ARROW));
}

void CancelDragOut(void) {
    if (IsDraggingOut()) EndDragOut();
}

// One entry, found by its exact stored name, into `folder`. Returns the
// number of files expanded.
static int ExpandEntry(const char* name, const char* folder) {
    CopyText(g_app.expand.singleEntry, sizeof g_app.expand.singleEntry, name);
    g_app.expand.usePattern = 1;
    CopyText(g_app.expand.pattern, sizeof g_app.expand.pattern, LastPathPart(name));
    CopyText(g_app.expand.destFolder, sizeof g_app.expand.destFolder, folder);
    SetStatusText(0, "Searching...");
    ReleaseArchive();
    int expanded = ExpandArchive(g_app.archivePath, g_app.expand.destFolder, &g_app.expand,
                                 g_app.entryCount, ManagerUi());
    g_app.expand.usePattern = 0;
    g_app.expand.singleEntry[0] = 0;
    return expanded;
}

// Every selected entry, each next one after the previous, into the drop
// folder. The whole run counts as busy, so that nothing else starts while
// one of its messages is open; what was left out is told once at the end.
static void ExpandSelected(int selected) {
    char folder[260];
    CopyText(folder, sizeof folder, g_app.drag.dropFolder);
    RemoveTrailingBackslash(folder);
    g_app.expand.overwriteAll = 0;
    SkipSummaryBegin();
    BeginBusy();
    int item = -1;
    for (int done = 0; done < selected; ++done) {
        item = NextSelectedItem(item);
        if (item < 0) break;
        char name[260];
        ListItemName(item, name, sizeof name);
        if (ExpandEntry(name, folder) == 0) {
            MessageBoxA(g_app.mainWindow, "Could not decompress the file!", "Quasp - Error",
                        MB_OK | MB_ICONEXCLAMATION);
        }
    }
    EndBusy();
    if (SkipSummaryShow() == 0) MessageBeep(MB_ICONASTERISK);
    g_app.expand.overwriteAll = 0;
}

// The drag ends before anything is looked up or said, so that no question
// is asked under a drag image and a held capture.
void DropDragOut(void) {
    if (!IsDraggingOut()) return;
    int selected = SelectedCount();
    EndDragOut();
    HWND window;
    if (!FindDropWindow(&window)) return;
    if (!FolderOfWindow(window, g_app.drag.dropFolder)) {
        MessageBeep(MB_ICONHAND);
        char text[kMessageRoom];
        wsprintfA(text, "Could not expand the file to %s!", g_app.drag.dropFolder);
        MessageBoxA(g_app.mainWindow, text, "Quasp - Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ExpandSelected(selected);
}
