// Prints the resources of a launcher executable in a fixed text form, for the
// wine test to compare: the document's size, the icon group with each icon's
// size, bit depth and whether it is a PNG of the declared length, and the
// version block. Console program: resource_probe.exe PATH-TO-EXE
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

#pragma pack(push, 1)
struct GroupEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

std::string utf8(const wchar_t* text) {
  char buffer[1024] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
  return buffer;
}

bool resource(HMODULE module, int id, int type, const BYTE*& data, DWORD& size) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, found);
  size = SizeofResource(module, found);
  data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  return data != nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return 3;

  const BYTE* data = nullptr;
  DWORD size = 0;
  if (resource(module, 101, 10, data, size)) std::printf("document %lu bytes\n", size);

  if (resource(module, 1, 14, data, size) && size >= 6) {
    const WORD count = reinterpret_cast<const WORD*>(data)[2];
    std::printf("icon group type %u count %u\n", reinterpret_cast<const WORD*>(data)[1], count);
    const auto* entries = reinterpret_cast<const GroupEntry*>(data + 6);
    for (WORD i = 0; i < count && 6 + (i + 1) * sizeof(GroupEntry) <= size; ++i) {
      const GroupEntry& e = entries[i];
      const BYTE* icon = nullptr;
      DWORD icon_size = 0;
      const bool found = resource(module, e.id, 3, icon, icon_size);
      const bool png = found && icon_size >= 24 && icon_size == e.bytes &&
                       std::memcmp(icon, "\x89PNG\r\n\x1a\n", 8) == 0;
      // A PNG's width and height stand big-endian at offsets 16 and 20.
      const unsigned png_width =
          png ? (icon[16] << 24 | icon[17] << 16 | icon[18] << 8 | icon[19]) : 0;
      const unsigned png_height =
          png ? (icon[20] << 24 | icon[21] << 16 | icon[22] << 8 | icon[23]) : 0;
      std::printf("icon %u: %ux%u %u bpp, png %ux%u\n", e.id, e.width ? e.width : 256,
                  e.height ? e.height : 256, e.bits, png_width, png_height);
    }
  }
  FreeLibrary(module);

  DWORD ignored = 0;
  const DWORD info_size = GetFileVersionInfoSizeW(argv[1], &ignored);
  std::string info(info_size, '\0');
  if (info_size == 0 || !GetFileVersionInfoW(argv[1], 0, info_size, info.data())) return 0;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_len = 0;
  if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_len)) {
    std::printf("file version %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS));
    std::printf("product version %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwProductVersionMS),
                LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                LOWORD(fixed->dwProductVersionLS));
  }
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                              L"ProductName", L"ProductVersion"}) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    wchar_t* value = nullptr;
    UINT len = 0;
    if (VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &len)) {
      std::printf("%s: %s\n", utf8(name).c_str(), utf8(value).c_str());
    }
  }
  return 0;
}
