// Stand-in for msedge.exe in the launcher's wine test: appends the full
// command line it was started with, as UTF-8 plus a newline, to the file named
// by KELVARA_FAKE_EDGE_LOG, or to msedge-calls.txt beside itself, and exits 0.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <string>

namespace {

std::wstring log_path() {
  wchar_t buffer[32768];
  const DWORD n = GetEnvironmentVariableW(L"KELVARA_FAKE_EDGE_LOG", buffer, 32768);
  if (n > 0 && n < 32768) return std::wstring(buffer, n);
  const DWORD len = GetModuleFileNameW(nullptr, buffer, 32768);
  std::wstring self(buffer, len);
  return self.substr(0, self.find_last_of(L'\\') + 1) + L"msedge-calls.txt";
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const wchar_t* line = GetCommandLineW();
  const int wide_len = lstrlenW(line);
  std::string utf8(static_cast<std::size_t>(wide_len) * 4 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, line, wide_len, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  utf8 += '\n';
  HANDLE file = CreateFileW(log_path().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
