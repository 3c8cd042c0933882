// A named pipe server for the end-to-end tests: it serves every pipe named
// in its environment variable QOR_TEST_PIPES (full names, \\.\pipe\...,
// separated by "|"), writes text into each
// connection that the client must never see, and records how far each
// client lets it act as the client: the impersonation level of the token
// that the connection gives it.
//
// Standard output, one line each:
//   "qos honoured" or "qos ignored"   whether this system limits the token
//                                      to what a client asks for (it opens a
//                                      pipe of its own asking for
//                                      identification only, and looks)
//   "ready"                            every pipe has its first instance
// and after standard input ends:
//   "connections <n> above-identification <m>"
// after which it exits with status 0 (1 when a pipe could not be made).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// What every connection is offered to read: an alias, memory text and a
// skill body, none of which may ever reach a reply.
constexpr char OFFERED[] = "Host from-the-pipe\nPIPE CONTENT\n";

std::atomic<int> connections = 0;
// Standard output as bytes, each line ending in a line feed alone.
void say(const std::string& line) {
  std::string bytes = line + "\n";
  DWORD n;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &n, nullptr);
}

std::atomic<int> above_identification = 0;

HANDLE new_instance(const std::wstring& name) {
  return ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                            PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
}

// The impersonation level that the connected client's token gives this
// thread; SecurityAnonymous when there is no token to act with at all.
SECURITY_IMPERSONATION_LEVEL client_level(HANDLE pipe) {
  SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
  if (!::ImpersonateNamedPipeClient(pipe)) return level;
  HANDLE token;
  if (::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    DWORD size = 0;
    if (!::GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof level, &size)) {
      level = SecurityAnonymous;
    }
    ::CloseHandle(token);
  }
  ::RevertToSelf();
  return level;
}

bool connect(HANDLE pipe) {
  return ::ConnectNamedPipe(pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED;
}

// Serves `name` for the life of the process: each client gets the offered
// text and keeps its instance until it closes it, while the next instance
// already waits for the next client.
void serve(const std::wstring& name, HANDLE pipe) {
  for (;;) {
    if (!connect(pipe)) {
      ::CloseHandle(pipe);
      pipe = new_instance(name);
      continue;
    }
    HANDLE next = new_instance(name);
    ++connections;
    if (client_level(pipe) > SecurityIdentification) ++above_identification;
    DWORD n;
    ::WriteFile(pipe, OFFERED, sizeof OFFERED - 1, &n, nullptr);
    char ignored[64];
    while (::ReadFile(pipe, ignored, sizeof ignored, &n, nullptr)) {
    }
    ::DisconnectNamedPipe(pipe);
    ::CloseHandle(pipe);
    pipe = next;
  }
}

// Whether a client that asks for identification only gets no more here.
bool qos_honoured() {
  const wchar_t* name = L"\\\\.\\pipe\\qor-test-pipe-server-control";
  std::wstring unique = name + std::to_wstring(::GetCurrentProcessId());
  HANDLE server = new_instance(unique);
  HANDLE client = ::CreateFileW(unique.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  bool honoured = connect(server) && client_level(server) <= SecurityIdentification;
  ::CloseHandle(client);
  ::CloseHandle(server);
  return honoured;
}

// The names in QOR_TEST_PIPES.
std::vector<std::wstring> pipe_names() {
  wchar_t value[4096];
  DWORD length = ::GetEnvironmentVariableW(L"QOR_TEST_PIPES", value, 4096);
  std::vector<std::wstring> names;
  std::wstring all(value, length < 4096 ? length : 0);
  for (std::size_t start = 0; start < all.size();) {
    std::size_t bar = all.find(L'|', start);
    if (bar == std::wstring::npos) bar = all.size();
    names.push_back(all.substr(start, bar - start));
    start = bar + 1;
  }
  return names;
}

}  // namespace

int main() {
  say(qos_honoured() ? "qos honoured" : "qos ignored");
  for (const std::wstring& name : pipe_names()) {
    HANDLE first = new_instance(name);
    if (first == INVALID_HANDLE_VALUE) return 1;
    std::thread(serve, name, first).detach();
  }
  say("ready");
  char buffer[256];
  DWORD n;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr) &&
         n > 0) {
  }
  say("connections " + std::to_string(connections.load()) + " above-identification " +
      std::to_string(above_identification.load()));
  ::ExitProcess(0);
}
