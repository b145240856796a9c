// The executable's own resources, read back from this test, which is built with the program's
// resource script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <map>

#include "shell/core/command_line_win32.h"
#include "shell/win32/icon.h"
#include "text/text_win32.h"

namespace bw::shell::win32 {
namespace {

constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The view points into the loaded module, so nothing is freed and it stays valid while the
// executable runs. A resource that is not found gives an empty view, which the callers' size and
// prefix checks turn into a test failure.
std::string_view resource(const wchar_t* type, const wchar_t* name) {
  HRSRC found = FindResourceExW(nullptr, type, name, kEnglishUs);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

// Loads the executable's version block before each test. VerQueryValueW hands out pointers into
// data_, so they hold as long as the fixture does and data_ must not be resized after SetUp.
class VersionInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = executable_path();
    DWORD ignored = 0;
    // The size is 0 when the version block cannot be read, which the next check catches.
    data_.resize(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(data_.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data_.size()), data_.data()));
  }
  std::optional<std::wstring> text(const std::wstring& key) {
    void* value = nullptr;
    UINT length = 0;
    // The eight hex digits are the language and code page of the string table, 0000 and 04b0; they
    // must match the translation pair checked below.
    const std::wstring query = L"\\StringFileInfo\\000004b0\\" + key;
    if (!VerQueryValueW(data_.data(), query.c_str(), &value, &length) || !value) {
      return std::nullopt;
    }
    return std::wstring(static_cast<const wchar_t*>(value));
  }
  std::vector<BYTE> data_;
};

TEST_F(VersionInfo, TheFixedPartIsVersion1600OfAnApplication) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first, and the major number sits in the high word: (6, 1) is
  // 0x00010006, version 1.6. The two zero words of the LS half complete 1.6.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(6, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 0));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(6, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 0));
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 0x40004u);
  EXPECT_EQ(fixed->dwFileType, 1u);
}

TEST_F(VersionInfo, TheTextsSayThreeComponents) {
  const std::map<std::wstring, std::wstring> expected = {{L"CompanyName", L"thornmere"},
                                                         {L"FileDescription", L"Brindleway"},
                                                         {L"FileVersion", L"1.6.0"},
                                                         {L"ProductName", L"Brindleway"},
                                                         {L"ProductVersion", L"1.6.0"}};
  // A missing key gives nullopt, which differs from the expected text and fails the check.
  for (const auto& [key, value] : expected) EXPECT_EQ(text(key), value) << text::narrow(key);
  // The same as the build's version, which the configuration and the pages carry.
  EXPECT_EQ(text(L"FileVersion"), text::widen(BW_VERSION));
  for (const wchar_t* absent : {L"LegalCopyright", L"OriginalFilename", L"InternalName"}) {
    EXPECT_EQ(text(absent), std::nullopt) << text::narrow(absent);
  }
  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // Four bytes are one pair of words, so exactly one translation is declared and reading
  // translation[1] stays within it.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 0x04B0);
}

#pragma pack(push, 2)
// Follows the layout stored in the resource, 4 + 2 * 2 + 4 + 2 = 14 bytes. Without the packing the
// DWORD would round the size up to 16, and entries after the first would be read from the wrong
// place.
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(IconGroup, SixPngImagesFrom16To256Pixels) {
  const auto group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(kAppIconId));
  ASSERT_GE(group.size(), 6u);
  const auto* header = reinterpret_cast<const WORD*>(group.data());
  // The header is three words, 6 bytes, and the third is the number of images. The entries follow
  // it directly.
  ASSERT_EQ(header[2], 6);
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(group.data() + 6);
  std::vector<int> sides;
  for (int i = 0; i < 6; ++i) {
    // The width is one byte and cannot hold 256, so 0 stands for it.
    sides.push_back(entries[i].width == 0 ? 256 : entries[i].width);
    EXPECT_EQ(entries[i].bit_count, 32);
    // An entry describes an image but does not contain it: the pixels are a separate RT_ICON
    // resource found by the entry's id.
    const auto image = resource(RT_ICON, MAKEINTRESOURCEW(entries[i].id));
    // The eight bytes that open every PNG file; an image stored as a bitmap would fail here.
    EXPECT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n")) << "image " << i;
  }
  EXPECT_THAT(sides, ::testing::ElementsAre(16, 24, 32, 48, 64, 256));
}

TEST(Manifest, DependsOnCommonControls6AndDeclaresNothingElse) {
  // Id 1 is where Windows looks for an executable's own manifest.
  const std::string manifest(resource(RT_MANIFEST, MAKEINTRESOURCEW(1)));
  ASSERT_FALSE(manifest.empty());
  for (const char* part :
       {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "type=\"win32\"",
        "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
    // Each attribute is searched for on its own, so their order in the manifest does not matter.
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
  for (const char* absent : {"dpiAware", "requestedExecutionLevel", "supportedOS"}) {
    EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
  }
}

TEST(DefaultIcon, ASizeOfZeroOrLessBecomes32) {
  struct Case {
    int width, height;
    Size expected;
  };
  // Each side is replaced independently: 0x48 becomes 32x48, and 48x-1 becomes 48x32.
  for (const Case c : {Case{32, 32, {32, 32}}, Case{48, 48, {48, 48}}, Case{0, 48, {32, 48}},
                       Case{48, -1, {48, 32}}, Case{0, 0, {32, 32}}}) {
    EXPECT_EQ(default_icon_size(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

TEST(DefaultIcon, TheIconResourceReadsAsRgba) {
  // 20 is not among the sides stored in the icon group, so this size has no exact match to load.
  for (const Size size : {Size{32, 32}, Size{48, 48}, Size{20, 20}}) {
    const auto icon = load_icon(GetModuleHandleW(nullptr), kAppIconId, size);
    ASSERT_TRUE(icon.has_value()) << size.width;
    EXPECT_EQ(icon->width, size.width);
    EXPECT_EQ(icon->rgba.size(), std::size_t{size.width} * size.height * 4);
    // The middle of the drawing is opaque.
    const std::size_t middle = (std::size_t{size.height / 2} * size.width + size.width / 2) * 4;
    // Alpha is the fourth byte of a pixel. At 32x32 the middle starts at (16 * 32 + 16) * 4 =
    // 2112, so its alpha is byte 2115.
    EXPECT_EQ(icon->rgba[middle + 3], 255);
  }
  const auto icon = load_default_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(Size(icon->width, icon->height),
            default_icon_size(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
  // An id with no icon resource gives nothing rather than a substitute icon.
  EXPECT_EQ(load_icon(GetModuleHandleW(nullptr), 4242, {32, 32}), std::nullopt);
}

}  // namespace
}  // namespace bw::shell::win32
