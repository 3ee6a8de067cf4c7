// Kelvara launcher for Windows: writes the document carried as resource 101
// into %LOCALAPPDATA%\Kelvara and opens it in Microsoft Edge's application
// window with a private profile, or with the default handler for HTML files.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
// windows.h first: the shell headers build on its types.
#include <shellapi.h>
#include <shlobj.h>

#include "startup.hpp"

namespace kelvara::launcher {
namespace {

constexpr int document_resource = 101;

class Win32Platform final : public Platform<wchar_t> {
 public:
  bool local_app_data(std::wstring& path) override {
    wchar_t buffer[MAX_PATH] = {};
    const HRESULT result =
        SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer);
    if (FAILED(result)) return false;
    buffer[MAX_PATH - 1] = L'\0';
    path.assign(buffer);
    return true;
  }

  bool create_directory(const std::wstring& path) override {
    return CreateDirectoryW(path.c_str(), nullptr) != FALSE;
  }

  std::span<const std::byte> document() override {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(document_resource),
                                MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) return {};
    const DWORD size = SizeofResource(nullptr, found);
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr || size == 0) return {};
    return {static_cast<const std::byte*>(bytes), size};
  }

  FileHandle open_for_write(const std::wstring& path) override {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return invalid_file;
    return reinterpret_cast<FileHandle>(file);
  }

  bool write(FileHandle file, std::span<const std::byte> bytes, std::uint32_t& written) override {
    DWORD count = 0;
    const BOOL ok = WriteFile(reinterpret_cast<HANDLE>(file), bytes.data(),
                              static_cast<DWORD>(bytes.size()), &count, nullptr);
    written = count;
    return ok != FALSE;
  }

  void close(FileHandle file) override { CloseHandle(reinterpret_cast<HANDLE>(file)); }

  bool file_exists(const std::wstring& path) override {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  int shell_open(const std::wstring& file, std::span<const std::wstring> parameters) override {
    const wchar_t* line = parameters.empty() ? nullptr : parameters.front().c_str();
    HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), line, nullptr, SW_SHOWNORMAL);
    return static_cast<int>(reinterpret_cast<INT_PTR>(result));
  }

  void error_box(const std::wstring& text, const std::wstring& title) override {
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_ICONERROR);
  }
};

}  // namespace
}  // namespace kelvara::launcher

// Instance, command line and show state are not used.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  kelvara::launcher::Win32Platform platform;
  return kelvara::launcher::run(platform, kelvara::launcher::windows_config<wchar_t>());
}
