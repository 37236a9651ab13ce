// A stand-in for the shell's window list, for the Quasp drag tests: an
// in-process server of the shell-windows class that a test registers in its
// own Wine prefix. It lists the windows named under
// HKCU\Software\Zentsuite Tests\Shell Windows (value name: the window handle
// in decimal; data: the folder it shows) and answers the questions a program
// asks to learn a listed window's folder: its handle, its browser, the active
// view, the view's folder and that folder's item id list. Everything else is
// left out: nothing else is asked.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <exdisp.h>
#include <servprov.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Key under HKEY_CURRENT_USER that holds the listed windows. NewItem and ListedCount both open it
// again on each call, so a test can change the list between calls without reloading this module.
const char kListKey[] = "Software\\Zentsuite Tests\\Shell Windows";

const CLSID kShellWindows = {
    0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
const IID kIShellWindows = {
    0x85CB6900, 0x4D95, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
const IID kIWebBrowserApp = {
    0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIServiceProvider = {
    0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
const IID kIShellBrowser = {
    0x000214E2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIShellView = {
    0x000214E3, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIFolderView = {
    0xCDE725B0, 0xCCC9, 0x4519, {0x91, 0x7E, 0x32, 0x5D, 0x72, 0xFA, 0xB4, 0xCE}};
const IID kIPersistFolder2 = {
    0x1AC3D9F0, 0x175C, 0x11D1, {0x95, 0xBE, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x4F}};
const IID kIUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---- One listed window: one object behind every interface asked of it.

struct Item {
    // First member, so it holds the Item's own address. It answers the IUnknown, IDispatch and
    // IWebBrowserApp queries, and ListItem hands it out.
    IWebBrowserApp app;            // also IDispatch and IUnknown
    IServiceProvider services;
    IShellBrowser browser;
    IShellView view;
    IFolderView folderView;
    IPersistFolder2 persist;
    // One count shared by all six parts. It starts at 1 for the pointer that ListItem returns, and
    // the Item is freed when a Release through any part brings it to 0.
    LONG refs;
    // Parsed from the registry value's name. It is what get_HWND reports.
    HWND window;
    // Path from the registry value's data. It always ends in a zero byte because calloc clears it
    // and NewItem reads at most MAX_PATH - 1 bytes.
    char folder[MAX_PATH];
};

// Gets the enclosing Item back from a pointer to one of its parts by stepping back that part's
// offset. For example, a part at address 0x1010 and offset 0x10 gives an Item at 0x1000.
template <class Part>
Item* ItemOf(Part* part, size_t offset) {
    return reinterpret_cast<Item*>(reinterpret_cast<char*>(part) - offset);
}

// Every part answers for every interface of its Item, so a caller can move from any part to any
// other. A hit adds one shared reference; a miss sets the out pointer to null and returns
// E_NOINTERFACE.
HRESULT ItemQuery(Item* item, REFIID iid, void** out) {
    *out = nullptr;
    if (IsEqualIID(iid, kIUnknown) || IsEqualIID(iid, kIDispatch) || IsEqualIID(iid, kIWebBrowserApp))
        *out = &item->app;
    else if (IsEqualIID(iid, kIServiceProvider)) *out = &item->services;
    else if (IsEqualIID(iid, kIShellBrowser)) *out = &item->browser;
    else if (IsEqualIID(iid, kIShellView)) *out = &item->view;
    else if (IsEqualIID(iid, kIFolderView)) *out = &item->folderView;
    else if (IsEqualIID(iid, kIPersistFolder2)) *out = &item->persist;
    if (*out == nullptr) return E_NOINTERFACE;
    InterlockedIncrement(&item->refs);
    return S_OK;
}

ULONG ItemRelease(Item* item) {
    // The Item is freed exactly when the last reference, taken through any part, is released.
    LONG left = InterlockedDecrement(&item->refs);
    if (left == 0) free(item);
    return static_cast<ULONG>(left);
}

// The three IUnknown entries of every interface of an Item.
template <class Part, size_t Offset>
struct Unknown {
    // Offset is fixed at compile time, one per part, so the same three entries find the Item from
    // whichever part the caller holds.
    static HRESULT STDMETHODCALLTYPE Query(Part* self, REFIID iid, void** out) {
        return ItemQuery(ItemOf(self, Offset), iid, out);
    }
    static ULONG STDMETHODCALLTYPE AddRef(Part* self) {
        return static_cast<ULONG>(InterlockedIncrement(&ItemOf(self, Offset)->refs));
    }
    static ULONG STDMETHODCALLTYPE Release(Part* self) { return ItemRelease(ItemOf(self, Offset)); }
    template <class Table>
    static void Fill(Table* table) {
        table->QueryInterface = Query;
        table->AddRef = AddRef;
        table->Release = Release;
    }
};

HRESULT STDMETHODCALLTYPE GetWindowHandle(IWebBrowserApp* self, SHANDLE_PTR* handle) {
    *handle = reinterpret_cast<SHANDLE_PTR>(ItemOf(self, offsetof(Item, app))->window);
    return S_OK;
}

// Ignores the service id and answers by interface id alone. Asking for the browser service
// therefore returns the browser part of the same Item.
HRESULT STDMETHODCALLTYPE QueryService(IServiceProvider* self, REFGUID, REFIID iid, void** out) {
    return ItemQuery(ItemOf(self, offsetof(Item, services)), iid, out);
}

// Returns the view part of the same Item with one reference added, as a query for the view
// interface would.
HRESULT STDMETHODCALLTYPE ActiveView(IShellBrowser* self, IShellView** view) {
    return ItemQuery(ItemOf(self, offsetof(Item, browser)), kIShellView, reinterpret_cast<void**>(view));
}

// Asking the folder view for IPersistFolder2 yields the persist part of the same Item, whose
// GetCurFolder gives the listed folder.
HRESULT STDMETHODCALLTYPE ViewFolder(IFolderView* self, REFIID iid, void** out) {
    return ItemQuery(ItemOf(self, offsetof(Item, folderView)), iid, out);
}

HRESULT STDMETHODCALLTYPE CurrentFolder(IPersistFolder2* self, LPITEMIDLIST* list) {
    *list = ILCreateFromPathA(ItemOf(self, offsetof(Item, persist))->folder);
    return *list ? S_OK : E_FAIL;
}

// Globals, so each entry starts null. FillTables sets only the entries the questions need.
IWebBrowserAppVtbl s_appTable;
IServiceProviderVtbl s_servicesTable;
IShellBrowserVtbl s_browserTable;
IShellViewVtbl s_viewTable;
IFolderViewVtbl s_folderViewTable;
IPersistFolder2Vtbl s_persistTable;

// Run from DllGetClassObject before any list or Item pointer is handed out. Repeat calls write the
// same values again.
void FillTables() {
    Unknown<IWebBrowserApp, offsetof(Item, app)>::Fill(&s_appTable);
    s_appTable.get_HWND = GetWindowHandle;
    Unknown<IServiceProvider, offsetof(Item, services)>::Fill(&s_servicesTable);
    s_servicesTable.QueryService = QueryService;
    Unknown<IShellBrowser, offsetof(Item, browser)>::Fill(&s_browserTable);
    s_browserTable.QueryActiveShellView = ActiveView;
    Unknown<IShellView, offsetof(Item, view)>::Fill(&s_viewTable);
    Unknown<IFolderView, offsetof(Item, folderView)>::Fill(&s_folderViewTable);
    s_folderViewTable.GetFolder = ViewFolder;
    Unknown<IPersistFolder2, offsetof(Item, persist)>::Fill(&s_persistTable);
    s_persistTable.GetCurFolder = CurrentFolder;
}

// The listed window at `index`, or null.
Item* NewItem(DWORD index) {
    HKEY key;
    // Missing key: no list, so no Item.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kListKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
    char name[32];
    DWORD nameSize = sizeof name;
    Item* item = static_cast<Item*>(calloc(1, sizeof(Item)));
    // One byte short of the buffer, so the zero byte calloc left at the end still ends the string.
    DWORD dataSize = sizeof item->folder - 1;
    // An index at or past the number of values makes this fail, and ListItem then reports the end
    // of the list.
    LONG result = RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr,
                                reinterpret_cast<BYTE*>(item->folder), &dataSize);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        free(item);
        return nullptr;
    }
    item->app.lpVtbl = &s_appTable;
    item->services.lpVtbl = &s_servicesTable;
    item->browser.lpVtbl = &s_browserTable;
    item->view.lpVtbl = &s_viewTable;
    item->folderView.lpVtbl = &s_folderViewTable;
    item->persist.lpVtbl = &s_persistTable;
    item->refs = 1;
    // The value name is read as a decimal handle. A name with no leading digits gives a null
    // handle.
    item->window = reinterpret_cast<HWND>(static_cast<INT_PTR>(strtoul(name, nullptr, 10)));
    return item;
}

long ListedCount() {
    HKEY key;
    // A missing key counts as an empty list. If the query fails, count stays 0.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kListKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD count = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return static_cast<long>(count);
}

// ---- The list itself (one static object; the module stays loaded).

HRESULT STDMETHODCALLTYPE ListQuery(IShellWindows* self, REFIID iid, void** out) {
    // Returns the one static list without counting references.
    if (IsEqualIID(iid, kIUnknown) || IsEqualIID(iid, kIDispatch) || IsEqualIID(iid, kIShellWindows)) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
// Fixed counts, since the list is static and never freed.
ULONG STDMETHODCALLTYPE ListAddRef(IShellWindows*) { return 2; }
ULONG STDMETHODCALLTYPE ListRelease(IShellWindows*) { return 1; }

HRESULT STDMETHODCALLTYPE ListCount(IShellWindows*, LONG* count) {
    *count = ListedCount();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ListItem(IShellWindows*, VARIANT index, IDispatch** out) {
    *out = nullptr;
    // Only a non-negative 32-bit integer index is accepted.
    if (index.vt != VT_I4 || index.lVal < 0) return E_INVALIDARG;
    Item* item = NewItem(static_cast<DWORD>(index.lVal));
    // Past the end: S_FALSE with a null item.
    if (!item) return S_FALSE;
    *out = reinterpret_cast<IDispatch*>(&item->app);
    return S_OK;
}

IShellWindowsVtbl s_listTable;
// The single list object. Its table is filled in DllGetClassObject.
IShellWindows s_list = {&s_listTable};

// ---- The class factory.

HRESULT STDMETHODCALLTYPE FactoryQuery(IClassFactory* self, REFIID iid, void** out) {
    if (IsEqualIID(iid, kIUnknown) || IsEqualIID(iid, kIClassFactory)) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE FactoryAddRef(IClassFactory*) { return 2; }
ULONG STDMETHODCALLTYPE FactoryRelease(IClassFactory*) { return 1; }
HRESULT STDMETHODCALLTYPE FactoryCreate(IClassFactory*, IUnknown* outer, REFIID iid, void** out) {
    // Each successful creation returns the same static list.
    if (outer) return CLASS_E_NOAGGREGATION;
    return ListQuery(&s_list, iid, out);
}
// Nothing to count, because DllCanUnloadNow never lets the module go.
HRESULT STDMETHODCALLTYPE FactoryLock(IClassFactory*, BOOL) { return S_OK; }

IClassFactoryVtbl s_factoryTable = {FactoryQuery, FactoryAddRef, FactoryRelease, FactoryCreate,
                                    FactoryLock};
IClassFactory s_factory = {&s_factoryTable};

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                         void** out) {
    *out = nullptr;
    // Only the shell-windows class is served.
    if (!IsEqualCLSID(clsid, kShellWindows)) return CLASS_E_CLASSNOTAVAILABLE;
    FillTables();
    s_listTable.QueryInterface = ListQuery;
    s_listTable.AddRef = ListAddRef;
    s_listTable.Release = ListRelease;
    s_listTable.get_Count = ListCount;
    s_listTable.Item = ListItem;
    // The tables are filled before the factory is handed out, so no object is used with empty
    // entries.
    return FactoryQuery(&s_factory, iid, out);
}

// Always S_FALSE, so the static list, the factory and the tables stay valid for as long as the
// process holds pointers to them.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow(void) { return S_FALSE; }
