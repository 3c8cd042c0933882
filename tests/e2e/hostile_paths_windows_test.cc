// Paths that name no regular file, each handed to the real server as its
// SSH configuration, as PROFILE.md and as a SKILL.md on Windows (under wine
// where the tests run here): devices, a volume and a disk, named pipes
// missing and live, a directory, a name too long, and, through wine's Z:
// drive, a FIFO, /dev/zero and a loop of links. Where a device cannot stand
// under the fixed names PROFILE.md and SKILL.md, those are looked up below
// it. Every reply must come at once and carry nothing from the path, and a
// live pipe's server must learn no more of the server than who it is. A row
// that this system cannot make is skipped, found out at run time.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "fresh_seed.h"
#include "server_run.h"
#include "temp_dir.h"
#include "wide_string_windows.h"

namespace qor::testing {
namespace {

namespace fs = std::filesystem;

const std::string BASE =
    "qor-companion: ZIV Ezizozavi ZAV. Host client per-tool approval remains the human gate. "
    "Write/attach companion_run stays denied unless QOR_COMPANION_MCP_ALLOW_WRITE=1.";
const std::string SKILL_ID = "s";

// The three places a path can take in one run of the server.
struct Roles {
  std::string ssh_config;  // QOR_SSH_CONFIG
  std::string memory_dir;  // QOR_MEMORY_DIR, whose PROFILE.md is the path
  std::string skills_dir;  // QOR_SKILLS, whose s\SKILL.md is the path
};

struct Row {
  std::string what;
  Roles roles;
};

// One run: "initialize" builds the instructions from PROFILE.md and SKILL.md,
// "companion_hosts" reads the configuration.
std::string run_roles(const Roles& roles) {
  const std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize"})" "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"companion_hosts"}})" "\n";
  RunResult run = run_server(input, {{"QOR_SSH_CONFIG=" + roles.ssh_config, "QOR_MEMORY=1",
                                      "QOR_MEMORY_DIR=" + roles.memory_dir,
                                      "QOR_COMPANION_SKILL=" + SKILL_ID,
                                      "QOR_SKILLS=" + roles.skills_dir},
                                     ""});
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exit_status, 0);
  return run.output;
}

// Exactly the replies of a server that found none of the three files: the
// base instructions alone and an empty inventory.
std::string nothing_found() {
  return R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-11-25","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"qor-companion","version":"1.0.0"},"instructions":")" +
         BASE + "\"}}\n" +
         R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":""}],"isError":false}})" "\n";
}

// Starts a program of the Unix system that wine runs on, which wine does
// when handed one; false where there is none to start. Its output goes
// nowhere. Wine does not let the program's end be waited for, so callers
// look for what it makes.
bool start_unix(const std::wstring& program, const std::wstring& arguments) {
  std::wstring command_line = program + L" " + arguments;
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nowhere = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherited,
                                 OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
  PROCESS_INFORMATION process;
  bool started = ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                  0, nullptr, nullptr, &startup, &process);
  ::CloseHandle(nowhere);
  if (!started) return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

// Whether something appears under that name within a few seconds, whatever
// it is and even when following it fails (a loop of links).
bool entry_appears(const fs::path& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return true;
    ::Sleep(50);
  }
  return false;
}

// A directory under the Unix /tmp, seen through Z:, where Unix programs
// make what Windows cannot: its Windows and its Unix name.
class UnixScratch {
 public:
  UnixScratch() {
    std::mt19937_64 random(fresh_seed());
    std::string name = "qor-wine-test-" + std::to_string(random());
    windows_ = fs::path(L"Z:\\tmp") / name;
    unix_ = "/tmp/" + name;
    usable_ = fs::create_directory(windows_, error_);
  }
  ~UnixScratch() {
    if (usable_) start_unix(L"Z:\\bin\\rm", L"-rf " + fs::path(unix_).wstring());
  }
  UnixScratch(const UnixScratch&) = delete;
  UnixScratch& operator=(const UnixScratch&) = delete;

  // The three role paths of row `row`, each made by `make` from its Unix
  // name (the arguments of one Unix program); nothing when it could not be
  // made.
  std::optional<Roles> roles(const std::string& row, const std::wstring& program,
                             const std::function<std::wstring(const std::string&)>& arguments) {
    if (!usable_) return std::nullopt;
    std::error_code error;
    fs::create_directories(windows_ / row / "mem", error);
    fs::create_directories(windows_ / row / "skills" / SKILL_ID, error);
    const std::string places[] = {"config", "mem/PROFILE.md", "skills/" + SKILL_ID + "/SKILL.md"};
    for (const std::string& place : places) {
      const std::string unix_name = unix_ + "/" + row + "/" + place;
      if (!start_unix(program, arguments(unix_name))) return std::nullopt;
      if (!entry_appears(windows_ / row / fs::path(place).make_preferred())) return std::nullopt;
    }
    return Roles{(windows_ / row / "config").string(), (windows_ / row / "mem").string(),
                 (windows_ / row / "skills").string()};
  }

 private:
  fs::path windows_;
  std::string unix_;
  std::error_code error_;
  bool usable_ = false;
};

std::wstring wide(const std::string& text) { return wide_string(text); }

// A pipe name no one serves.
std::string fresh_pipe_name(const char* kind) {
  std::mt19937_64 random(fresh_seed());
  return "\\\\.\\pipe\\qor-" + std::string(kind) + "-" + std::to_string(random());
}

void expect_nothing_found(const Row& row) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_roles(row.roles), nothing_found()) << row.what;
  // A wait on the path (a pipe's instance, a FIFO's writer, a dialog) would
  // last until the test's own time runs out; a generous bound names the row.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << row.what;
}

// A live pipe under each of the three names of one row, served while the
// object lives by a program that writes into every connection and looks at
// the token the connection gives it.
class LivePipes {
 public:
  LivePipes()
      : name_(fresh_pipe_name("live")),
        server_(QOR_TEST_PIPE_SERVER,
                {{"QOR_TEST_PIPES=" + name_ + "|\\\\.\\pipe\\PROFILE.md|" + name_ + "\\" +
                  SKILL_ID + "\\SKILL.md"},
                 ""}) {
    qos_honoured_ = server_.read_line() == "qos honoured";
    ready_ = server_.read_line() == "ready";
  }

  // Whether every pipe was made.
  bool ready() const { return ready_; }
  // Whether this system gives a pipe's server no more than a client asks.
  bool qos_honoured() const { return qos_honoured_; }
  Row row() const { return {"a live pipe", {name_, "\\\\.\\pipe\\", name_}}; }

  // Expects the connections to have been at least `fewest` and at most
  // three, one for each name, and returns how many gave the pipes' server
  // more than the server's identity.
  int finish(int fewest) {
    server_.close_input();
    const std::string report = server_.read_line().value_or("");
    EXPECT_EQ(server_.wait(), 0);
    int connections = -1, above_identification = -1;
    EXPECT_EQ(std::sscanf(report.c_str(), "connections %d above-identification %d",
                          &connections, &above_identification),
              2)
        << report;
    EXPECT_GE(connections, fewest) << report;
    EXPECT_LE(connections, 3) << report;
    return above_identification;
  }

 private:
  std::string name_;
  ChildProcess server_;
  bool qos_honoured_ = false;
  bool ready_ = false;
};

TEST(HostilePaths, NoneIsReadWaitedForOrTrusted) {
  TempDir dir;
  fs::create_directories(dir.path() / "mem" / "PROFILE.md");
  fs::create_directories(dir.path() / "skills" / SKILL_ID / "SKILL.md");
  const std::string missing_pipe = fresh_pipe_name("missing");
  const std::string too_long = (dir.path() / std::string(300, 'n')).string();
  std::vector<Row> rows = {
      {"NUL", {"NUL", "\\\\.\\NUL", "\\\\.\\NUL"}},
      {"CON", {"CON", "\\\\.\\CON", "\\\\.\\CON"}},
      {"a missing pipe", {missing_pipe, "\\\\.\\pipe\\", missing_pipe}},
      {"a volume", {"\\\\.\\C:", "\\\\.\\C:", "\\\\.\\C:"}},
      {"a disk",
       {"\\\\.\\PhysicalDrive0", "\\\\.\\PhysicalDrive0", "\\\\.\\PhysicalDrive0"}},
      {"a directory",
       {dir.str(), (dir.path() / "mem").string(), (dir.path() / "skills").string()}},
      {"a name too long", {too_long, too_long, too_long}},
  };
  UnixScratch scratch;
  const std::wstring ln = L"Z:\\bin\\ln";
  const struct {
    const char* what;
    const char* row;
    std::wstring program;
    std::function<std::wstring(const std::string&)> arguments;
  } unix_rows[] = {
      {"a FIFO", "fifo", L"Z:\\usr\\bin\\mkfifo", [](const std::string& name) { return wide(name); }},
      {"/dev/zero", "zero", ln, [](const std::string& name) { return L"-s /dev/zero " + wide(name); }},
      {"a loop of links", "loop", ln,
       [](const std::string& name) { return L"-s " + wide(name) + L" " + wide(name); }},
  };
  for (const auto& unix_row : unix_rows) {
    std::optional<Roles> roles = scratch.roles(unix_row.row, unix_row.program,
                                               unix_row.arguments);
    if (roles) {
      rows.push_back({unix_row.what, *roles});
    } else {
      std::printf("skipped %s: this system cannot make one here\n", unix_row.what);
    }
  }
  for (const Row& row : rows) expect_nothing_found(row);

  // Last, since it makes \\.\pipe\PROFILE.md, which the missing pipe's row
  // must not find. The configuration and SKILL.md are each opened once;
  // PROFILE.md is when the system lets the pipes' root stand as a directory.
  LivePipes live;
  ASSERT_TRUE(live.ready()) << "the pipes could not be made";
  expect_nothing_found(live.row());
  live.finish(2);
}

// The server opens every path so that a pipe's server can learn who it is
// but never act as it.
TEST(HostilePaths, ALivePipesServerGetsNoMoreThanTheServersIdentity) {
  LivePipes live;
  ASSERT_TRUE(live.ready()) << "the pipes could not be made";
  if (!live.qos_honoured()) {
    GTEST_SKIP() << "this system gives a pipe's server more than a client asks for, "
                    "so what the server asks for cannot be seen here";
  }
  expect_nothing_found(live.row());
  EXPECT_EQ(live.finish(2), 0);
}

}  // namespace
}  // namespace qor::testing
