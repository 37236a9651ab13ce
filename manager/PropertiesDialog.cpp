// The "PROPERTIES" dialog: the archive file's name, date and sizes, its
// number of entries and how far it is compressed.
#include "manager/App.h"

#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

// Prints one number with a wsprintf format into a 64-byte buffer and puts it in the dialog item;
// the formats used here are "%d" and "%d bytes".
static void ShowNumber(HWND dialog, int id, const char* format, long value) {
    char text[64];
    wsprintfA(text, format, value);
    SetDlgItemTextA(dialog, id, text);
}

static void OnInitDialog(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_PROP_NAME, g_app.archivePath);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Zeroed first, so a failed GetFileAttributesExA leaves the size at 0 and the last-write time
    // at zero.
    ZeroMemory(&data, sizeof data);
    GetFileAttributesExA(g_app.archivePath, GetFileExInfoStandard, &data);

    FILETIME local;
    SYSTEMTIME when;
    ZeroMemory(&when, sizeof when);
    // FileTimeToSystemTime runs only when the local conversion succeeded; otherwise `when` stays
    // all zero and the date shows zero fields.
    if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local)) FileTimeToSystemTime(&local, &when);
    char text[64];
    FormatFileDate(when.wMonth, when.wDay, when.wYear, when.wHour, when.wMinute, when.wSecond, text,
                   sizeof text);
    SetDlgItemTextA(dialog, IDC_PROP_DATE, text);

    ShowNumber(dialog, IDC_PROP_COUNT, "%d", g_app.entryCount);
    // Sizes of 2 GB and more print negative, as the fields are "%d".
    ShowNumber(dialog, IDC_PROP_COMPRESSED, "%d bytes", (long)data.nFileSizeLow);
    ShowNumber(dialog, IDC_PROP_UNCOMPRESSED, "%d bytes", (long)g_app.uncompressedTotal);
    // Only the low 32 bits of the file size count. For example, 300 bytes against a total of 1000
    // gives (1 - 0.3) * 100, shown as "70.00%", and a file larger than its total gives "0%".
    FormatCompression(data.nFileSizeLow, g_app.uncompressedTotal, text, sizeof text);
    SetDlgItemTextA(dialog, IDC_PROP_RATIO, text);
}

// OK ends the dialog with 1, Cancel and the close box with 2; any other command is answered TRUE
// without ending it.
INT_PTR CALLBACK ShowProperties(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
        if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
        return TRUE;
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
    }
}
