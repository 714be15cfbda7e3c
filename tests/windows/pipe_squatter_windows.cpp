// Makes the pipe by which a later start of mireloui.exe finds the running one before mireloui.exe
// does, as another program that learnt its name would: the name is read from the window folder's key
// file (%LOCALAPPDATA%\mireloui\window-link.key). Writes "ready" once the pipe is there and holds it
// until its standard input ends.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main() {
  wchar_t folder[MAX_PATH] = {};
  if (::GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH) == 0) {
    std::fputs("pipe-squatter: no LOCALAPPDATA\n", stderr);
    return 2;
  }
  std::string key;
  std::ifstream(std::filesystem::path(folder) / L"mireloui" / L"window-link.key") >> key;
  if (key.empty()) {
    std::fputs("pipe-squatter: no key in the window folder\n", stderr);
    return 2;
  }
  const std::string name = "\\\\.\\pipe\\mireloui-window-" + key;
  const HANDLE pipe = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                         PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "pipe-squatter: cannot make %s: error %lu\n", name.c_str(), ::GetLastError());
    return 2;
  }
  std::puts("ready");
  std::fflush(stdout);
  char rest[64];
  while (std::fread(rest, 1, sizeof rest, stdin) > 0) {
  }
  ::CloseHandle(pipe);
  return 0;
}
