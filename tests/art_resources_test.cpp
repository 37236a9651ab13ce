// The suite's pictures as the Windows loader sees them: every icon at the
// sizes the programs ask for, the toolbar strip with a background that the
// toolbar turns into the button face, the installer's bitmaps (the backdrop
// is run-length encoded) and the drag cursor's hot spot.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

HINSTANCE Self() { return GetModuleHandleA(nullptr); }

// Draws the icon on magenta and returns the colour at (x, y).
COLORREF IconPixel(HICON icon, int size, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, size, size);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT r = {0, 0, size, size};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &r, magenta);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteObject(magenta);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return c;
}

// Width of the image the icon group really holds for this size (0 if none):
// the loader would otherwise scale another size and hide a missing image.
int StoredIconWidth(const char* name, int size) {
  HRSRC group = FindResourceA(Self(), name, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  if (!group) return 0;
  auto* dir = static_cast<BYTE*>(LockResource(LoadResource(Self(), group)));
  int id = LookupIconIdFromDirectoryEx(dir, TRUE, size, size, LR_DEFAULTCOLOR);
  HRSRC one = FindResourceA(Self(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));  // RT_ICON
  if (!one) return 0;
  auto* hdr = static_cast<BITMAPINFOHEADER*>(LockResource(LoadResource(Self(), one)));
  return hdr->biWidth;
}

struct BitmapFacts {
  int width = 0, height = 0;
  COLORREF top_left = 0, bottom_left = 0;
};

BitmapFacts LoadFacts(const char* name) {
  BitmapFacts f;
  auto bmp = static_cast<HBITMAP>(LoadImageA(Self(), name, IMAGE_BITMAP, 0, 0, 0));
  if (!bmp) return f;
  BITMAP info = {};
  GetObjectA(bmp, sizeof info, &info);
  f.width = info.bmWidth;
  f.height = info.bmHeight;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  f.top_left = GetPixel(dc, 0, 0);
  f.bottom_left = GetPixel(dc, 0, f.height - 1);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
  return f;
}

TEST(ArtResources, EveryIconHoldsItsSizesAndDraws) {
  struct Case { const char* name; int biggest; };
  const Case cases[] = {
      {"app", 48},  {"exe", 32},  {"file", 32},     {"bmp", 32},        {"txt", 32},
      {"zip", 32},  {"cogs", 32}, {"lnk", 32},      {"htm", 32},        {"med", 32},
      {"ico", 32},  {"redlight", 32}, {"greenlight", 32}, {"hatch", 32}, {"kiln", 32},
      {"setup", 32}};
  for (const Case& c : cases) {
    for (int size = 16; size <= c.biggest; size += 16) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << size);
      EXPECT_EQ(size, StoredIconWidth(c.name, size));
      auto icon = static_cast<HICON>(LoadImageA(Self(), c.name, IMAGE_ICON, size, size, 0));
      ASSERT_NE(nullptr, icon);
      EXPECT_NE(RGB(255, 0, 255), IconPixel(icon, size, size / 2, size / 2 + size / 4));
      DestroyIcon(icon);
    }
  }
}

TEST(ArtResources, LampCornersAreTransparent) {
  for (const char* name : {"redlight", "greenlight"}) {
    auto icon = static_cast<HICON>(LoadImageA(Self(), name, IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(nullptr, icon) << name;
    EXPECT_EQ(RGB(255, 0, 255), IconPixel(icon, 32, 0, 0)) << name;
    EXPECT_EQ(RGB(255, 0, 255), IconPixel(icon, 32, 31, 31)) << name;
    DestroyIcon(icon);
  }
}

TEST(ArtResources, ToolbarBackgroundBecomesTheButtonFace) {
  BitmapFacts f = LoadFacts(MAKEINTRESOURCEA(105));
  EXPECT_EQ(200, f.width);
  EXPECT_EQ(17, f.height);
  EXPECT_EQ(RGB(192, 192, 192), f.top_left);

  HBITMAP mapped = CreateMappedBitmap(Self(), 105, 0, nullptr, 0);
  ASSERT_NE(nullptr, mapped);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mapped);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(mapped);
}

TEST(ArtResources, InstallerBitmapsLoadAtTheirSizes) {
  BitmapFacts backdrop = LoadFacts("SETUP");
  EXPECT_EQ(1200, backdrop.width);
  EXPECT_EQ(800, backdrop.height);
  EXPECT_EQ(RGB(20, 70, 200), backdrop.top_left);  // the run-length data decoded
  EXPECT_EQ(RGB(0, 0, 24), backdrop.bottom_left);

  BitmapFacts side = LoadFacts("INSTALL");
  EXPECT_EQ(96, side.width);
  EXPECT_EQ(128, side.height);
}

TEST(ArtResources, DragCursorPointsWithItsTip) {
  auto cursor = LoadCursorA(Self(), MAKEINTRESOURCEA(1008));
  ASSERT_NE(nullptr, cursor);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(0u, info.xHotspot);
  EXPECT_EQ(0u, info.yHotspot);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
}

}  // namespace
