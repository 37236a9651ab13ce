// The picture dragged when several entries leave the list: the outline of
// every selected icon and one line per label, grey on transparent.
#include "manager/App.h"

#include "manager/DragDrop.h"

// The icon and label rectangles of one item.
static void ItemRects(HWND list, int item, RECT* icon, RECT* label) {
    icon->left = LVIR_ICON;
    SendMessageA(list, LVM_GETITEMRECT, (WPARAM)item, (LPARAM)icon);
    label->left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, (WPARAM)item, (LPARAM)label);
}

static int NextSelected(HWND list, int after) {
    return (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)after, LVNI_SELECTED);
}

// The union of the icon and label rectangles of all selected items.
static int SelectionBounds(HWND list, RECT* bounds) {
    SetRectEmpty(bounds);
    int any = 0;
    for (int item = NextSelected(list, -1); item >= 0; item = NextSelected(list, item)) {
        RECT icon, label, both;
        ItemRects(list, item, &icon, &label);
        UnionRect(&both, &icon, &label);
        UnionRect(bounds, bounds, &both);
        any = 1;
    }
    return any && bounds->right > bounds->left && bounds->bottom > bounds->top;
}

// The outline of each selected item relative to the image's corner.
static void DrawOutlines(HWND list, HDC dc, POINT origin) {
    for (int item = NextSelected(list, -1); item >= 0; item = NextSelected(list, item)) {
        RECT icon, label;
        ItemRects(list, item, &icon, &label);
        OffsetRect(&icon, -origin.x, -origin.y);
        OffsetRect(&label, -origin.x, -origin.y);
        Rectangle(dc, icon.left, icon.top, icon.right, icon.bottom);
        int middle = (label.top + label.bottom) / 2;
        MoveToEx(dc, label.left, middle, 0);
        LineTo(dc, label.right, middle);
    }
}

// Paints one bitmap: filled with `brush`, outlines with `pen` around it.
// (A brush fill, not a raster fill: on some systems a raster "white" carries
// bits that the mask conversion does not take for white.)
static void PaintBitmap(HWND list, HDC screen, HBITMAP bitmap, COLORREF pen, int brush,
                        POINT origin, int width, int height) {
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, (HBRUSH)GetStockObject(brush));
    HPEN line = CreatePen(PS_SOLID, 1, pen);
    HGDIOBJ oldPen = SelectObject(dc, line);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(brush));
    DrawOutlines(list, dc, origin);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteObject(line);
    DeleteDC(dc);
}

HIMAGELIST BuildDragImage(HWND list, POINT* origin) {
    RECT bounds;
    if (!SelectionBounds(list, &bounds)) return 0;
    origin->x = bounds.left;
    origin->y = bounds.top;
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    HDC screen = GetDC(list);
    HBITMAP image = CreateCompatibleBitmap(screen, width, height);
    HBITMAP mask = CreateCompatibleBitmap(screen, width, height);
    HIMAGELIST result = 0;
    if (image != 0 && mask != 0) {
        // Image: grey lines on black. Mask: the same lines black (drawn) on
        // white (transparent).
        PaintBitmap(list, screen, image, RGB(128, 128, 128), BLACK_BRUSH, *origin, width, height);
        PaintBitmap(list, screen, mask, RGB(0, 0, 0), WHITE_BRUSH, *origin, width, height);
        result = ImageList_Create(width, height, ILC_MASK, 1, 0);
        if (result != 0 && ImageList_Add(result, image, mask) < 0) {
            ImageList_Destroy(result);
            result = 0;
        }
    }
    if (image != 0) DeleteObject(image);
    if (mask != 0) DeleteObject(mask);
    ReleaseDC(list, screen);
    return result;
}
