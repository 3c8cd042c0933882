// "tools/call" through the real binary: every tool's reply byte for byte,
// the write gate, and the host inventory read from the SSH configuration.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocking_pipe.h"
#include "server_run.h"
#include "temp_dir.h"
#include "test_system.h"

namespace qor::testing {
namespace {

const std::string NOT_LIVE = " registered; live SSH inspect requires a companion CLI session";
const std::string RUN_DENIED =
    "companion_run write/attach denied on MCP v1 (no elicitation channel)";

std::string call_line(const std::string& params) {
  return R"({"jsonrpc":"2.0","id":7,"method":"tools/call")" +
         (params.empty() ? "" : ",\"params\":" + params) + "}\n";
}

std::string call_named(const std::string& name) {
  return call_line(R"({"name":")" + name + "\"}");
}

// The reply line for a ToolResult whose text needs no JSON escaping.
std::string reply_line(const std::string& text, bool is_error) {
  return R"({"jsonrpc":"2.0","id":7,"result":{"content":[{"type":"text","text":")" + text +
         R"("}],"isError":)" + (is_error ? "true" : "false") + "}}\n";
}

std::string call(const std::string& line, const std::vector<std::string>& environment = {}) {
  RunResult run = run_server(line, {environment, ""});
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exit_status, 0);
  return run.output;
}

TEST(ToolCall, AnswersEveryToolWithItsFixedText) {
  struct Case {
    std::string line;
    std::string reply;
  };
  const Case cases[] = {
      {call_named("companion_inspect"), reply_line("companion_inspect" + NOT_LIVE, true)},
      {call_named("companion_metrics"), reply_line("companion_metrics" + NOT_LIVE, true)},
      {call_named("companion_logs"), reply_line("companion_logs" + NOT_LIVE, true)},
      {call_named("companion_run"), reply_line(RUN_DENIED, true)},
      {call_line(R"({"name":"companion_logs","arguments":{"host":"web1","lines":5}})"),
       reply_line("companion_logs" + NOT_LIVE, true)},
      {call_line(R"({"arguments":{"x":1},"name":"companion_inspect","_meta":{}})"),
       reply_line("companion_inspect" + NOT_LIVE, true)},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.line), c.reply) << c.line;
}

TEST(ToolCall, AnythingButAKnownNameIsAnUnknownTool) {
  struct Case {
    std::string line;
    std::string echoed;
  };
  const Case cases[] = {
      {call_line(""), ""},
      {call_line("null"), ""},
      {call_line("[\"companion_hosts\"]"), ""},
      {call_line("\"companion_hosts\""), ""},
      {call_line("{}"), ""},
      {call_line(R"({"name":5})"), ""},
      {call_line(R"({"name":null})"), ""},
      {call_line(R"({"tool":"companion_hosts"})"), ""},
      {call_named(""), ""},
      {call_named("foo"), "foo"},
      {call_named("Companion_hosts"), "Companion_hosts"},
      {call_named("companion_run "), "companion_run "},
      {call_named(" companion_logs"), " companion_logs"},
      {call_named("companion_host"), "companion_host"},
      {call_named("caf\u00e9"), "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.line), reply_line("unknown companion tool: " + c.echoed, true)) << c.line;
  }
}

TEST(ToolCall, EchoedNamesAreRedacted) {
  EXPECT_EQ(call(call_named("password=hunter22")),
            reply_line("unknown companion tool: password=[REDACTED]", true));
  EXPECT_EQ(call(call_named("x\u200bz")), reply_line("unknown companion tool: xz", true));
}

TEST(ToolCall, AVeryLongUnknownNameIsTruncated) {
  std::string name(20000, 'x');
  // 20024 characters in all; the kept prefix is 16362 characters.
  std::string kept = ("unknown companion tool: " + name).substr(0, 16362);
  std::string reply = call(call_named(name));
  // Compared without EXPECT_EQ, whose failure message would print 20 kB.
  EXPECT_TRUE(reply == reply_line(kept + "[TRUNCATED 3662 chars]", true))
      << "reply of " << reply.size() << " bytes ends in " << reply.substr(reply.size() - 60);
}

TEST(WriteGate, OnlyExactlyOneOpensIt) {
  const std::vector<std::string> closed[] = {
      {},
      {"QOR_COMPANION_MCP_ALLOW_WRITE="},
      {"QOR_COMPANION_MCP_ALLOW_WRITE=true"},
      {"QOR_COMPANION_MCP_ALLOW_WRITE=yes"},
      {"QOR_COMPANION_MCP_ALLOW_WRITE=01"},
      {"QOR_COMPANION_MCP_ALLOW_WRITE= 1"},
      {"QOR_COMPANION_MCP_ALLOW_WRITE=1 "},
      {"QOR_COMPANION_MCP_ALLOW_WRITE=1\n"},
      {"QOR_COMPANION_MCP_ALLOW_WRITE=\xFF"},
  };
  for (const auto& environment : closed) {
    EXPECT_EQ(call(call_named("companion_run"), environment), reply_line(RUN_DENIED, true))
        << ::testing::PrintToString(environment);
  }
  // Windows, unlike POSIX, takes a variable's name in any case.
  const std::vector<std::string> lower_case = {"qor_companion_mcp_allow_write=1"};
  EXPECT_EQ(call(call_named("companion_run"), lower_case),
            reply_line(ON_WINDOWS ? "companion_run" + NOT_LIVE : RUN_DENIED, true));
  const std::vector<std::string> open = {"QOR_COMPANION_MCP_ALLOW_WRITE=1"};
  EXPECT_EQ(call(call_line(R"({"name":"companion_run","arguments":{"command":"rm -rf /"}})"),
                 open),
            reply_line("companion_run" + NOT_LIVE, true));
  EXPECT_EQ(call(call_named("companion_inspect"), open),
            reply_line("companion_inspect" + NOT_LIVE, true));
}

TEST(ToolCall, EnvelopeModeAddsResultTypeAndServerInfoButNoTtl) {
  std::string line =
      R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"companion_metrics","_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}}}})"
      "\n";
  EXPECT_EQ(call(line),
            R"({"jsonrpc":"2.0","id":7,"result":{"content":[{"type":"text","text":"companion_metrics)" +
                NOT_LIVE +
                R"("}],"isError":true,"resultType":"complete","_meta":{"io.modelcontextprotocol/serverInfo":{"name":"qor-companion","version":"1.0.0"}}}})"
                "\n");
}

class HostInventory : public ::testing::Test {
 protected:
  std::string hosts(const std::vector<std::string>& environment,
                    const std::string& working_directory = "") {
    RunResult run = run_server(call_named("companion_hosts"), {environment, working_directory});
    EXPECT_EQ(run.errors, "");
    return run.output;
  }
  std::string home_config() const { return "HOME=" + home_.str(); }

  // Lists the hosts of a sparse configuration of `size` bytes: `head`, zero
  // bytes, and "Host last" on a line of its own near the end. The aliases
  // must be "first" and "last", and the server's peak memory below a
  // quarter of the file, which holding it whole would take.
  void expect_scanned_in_bounded_memory(const std::string& head, std::int64_t size) {
    std::filesystem::path config = home_.write("sparse", head);
    const std::string tail = "\nHost last\n";
    std::filesystem::resize_file(config, size);
    std::fstream file(config, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(size - 100);
    ASSERT_TRUE(file.write(tail.data(), static_cast<std::streamsize>(tail.size())).flush());
    file.close();

    ChildProcess server(server_binary(), {{"QOR_SSH_CONFIG=" + config.string()}, ""});
    ASSERT_TRUE(server.write(call_named("companion_hosts")));
    EXPECT_EQ(server.read_line().value_or("") + "\n", reply_line(R"(first\nlast)", false));
    const std::int64_t peak = server.peak_resident_bytes();
    EXPECT_GT(peak, 0) << "no figure of the server's memory";
    EXPECT_LT(peak, size / 4 + server_runtime_bytes());
    server.close_input();
    EXPECT_EQ(server.wait(), 0);
  }

  TempDir home_;
};

TEST_F(HostInventory, ListsTheFirstPatternOfEachHostLine) {
  home_.write(".ssh/config",
              "# jump hosts\r\nHost bastion\r\n  HostName 10.0.0.1\r\n  Host web1 web2\r\n"
              "Host *\r\nHost *.internal jump\r\nHost jump *.internal\r\nhost lower\r\n"
              "Host\tTabbed\r\nHostname x\r\nHost db\r\nHost db");
  EXPECT_EQ(hosts({home_config()}), reply_line(R"(bastion\nweb1\njump\ndb\ndb)", false));
}

TEST_F(HostInventory, QorSshConfigWinsOverHomeEvenWhenEmpty) {
  home_.write(".ssh/config", "Host from-home\n");
  auto other = home_.write("elsewhere/config", "Host from-variable\n");
  EXPECT_EQ(hosts({home_config(), "QOR_SSH_CONFIG=" + other.string()}),
            reply_line("from-variable", false));
  EXPECT_EQ(hosts({home_config(), "QOR_SSH_CONFIG="}), reply_line("", false));
  if (server_gets_raw_environment()) {
    EXPECT_EQ(hosts({home_config(), "QOR_SSH_CONFIG=\xFF"}), reply_line("from-home", false));
  }
}

TEST_F(HostInventory, PathsJoinAsTextAndRelativePathsUseTheWorkingDirectory) {
  home_.write("h/.ssh/config", "Host slash\n");
  EXPECT_EQ(hosts({"HOME=" + home_.str() + "/h/"}), reply_line("slash", false));
  home_.write("relative/cfg", "Host relative\n");
  EXPECT_EQ(hosts({"QOR_SSH_CONFIG=relative/cfg"}, home_.str()), reply_line("relative", false));
  EXPECT_EQ(hosts({"HOME=h"}, home_.str()), reply_line("slash", false));
  if (ON_WINDOWS) {
    // A verbatim home, which Windows takes as it stands: joined with "/",
    // its configuration would be a name no file has.
    EXPECT_EQ(hosts({"HOME=\\\\?\\" + (home_.path() / "h").string()}), reply_line("slash", false));
  }
}

TEST_F(HostInventory, EveryFailureIsAnEmptyInventory) {
  const std::string empty = reply_line("", false);
  EXPECT_EQ(hosts({}), empty);
  EXPECT_EQ(hosts({"HOME=\xFF"}), empty);
  EXPECT_EQ(hosts({home_config()}), empty);
  home_.write("bad/config", "Host caf\xE9\nHost fine\n");
  EXPECT_EQ(hosts({"QOR_SSH_CONFIG=" + home_.str() + "/bad/config"}), empty);
  std::filesystem::create_directories(home_.path() / ".ssh/config");
  EXPECT_EQ(hosts({home_config()}), empty);
  home_.write("bom", "\xEF\xBB\xBFHost first\n");
  EXPECT_EQ(hosts({"QOR_SSH_CONFIG=" + home_.str() + "/bom"}), empty);
}

TEST_F(HostInventory, AnEditedFileIsSeenByTheNextCall) {
  auto config = home_.write("config", "Host before\n");
  ChildProcess server(server_binary(), {{"QOR_SSH_CONFIG=" + config.string()}, ""});
  ASSERT_TRUE(server.write(call_named("companion_hosts")));
  EXPECT_EQ(server.read_line().value_or("") + "\n", reply_line("before", false));
  home_.write("config", "Host after\nHost again\n");
  ASSERT_TRUE(server.write(call_named("companion_hosts")));
  EXPECT_EQ(server.read_line().value_or("") + "\n", reply_line(R"(after\nagain)", false));
  server.close_input();
  EXPECT_EQ(server.wait(), 0);
}

// Anything but a regular file is an unreadable configuration. A pipe without
// a writer would block a plain open or read forever, and a device may never
// end; either would leave every later request unanswered, so the test hangs
// instead of failing if that comes back.
TEST_F(HostInventory, AConfigurationThatIsNotARegularFileIsEmptyAndNeverBlocks) {
  const BlockingPipe pipe;
  std::vector<std::string> paths = device_paths();
  paths.insert(paths.begin(), pipe.path().string());
  const std::string empty = reply_line("", false);
  for (const std::string& path : paths) {
    RunResult run = run_server(call_named("companion_hosts") + call_named("companion_hosts"),
                               {{"QOR_SSH_CONFIG=" + path}, ""});
    EXPECT_EQ(run.output, empty + empty) << path;
    EXPECT_EQ(run.exit_status, 0) << path;
  }
}

// A sparse file of a gigabyte: reading it whole into memory would take a
// gigabyte; scanning it as it is read takes next to nothing. The aliases at
// both ends show that every byte was scanned.
TEST_F(HostInventory, AHugeConfigurationIsScannedInBoundedMemory) {
  expect_scanned_in_bounded_memory("Host first\n", std::int64_t{1} << 30);
}

// One first pattern of 256 MB (zero bytes are no white space): held whole it
// would cost that much; skipped once it passes 64 KiB, it costs nothing,
// and the lines after it still count.
TEST_F(HostInventory, AHostPatternFarLongerThanAnyNameIsSkipped) {
  expect_scanned_in_bounded_memory("Host first\nHost x", std::int64_t{256} << 20);
}

// Eight million aliases make an inventory of 16 M characters, as large as
// the file, of which the tool's text keeps 16 KiB. Only the characters the
// sanitizer reads are held and the rest is counted, so the reply is the
// whole inventory's, marker count included, in less memory than the file
// takes (held as a list of aliases it took five times the file; the bound
// leaves room for what AddressSanitizer adds).
TEST_F(HostInventory, AnInventoryLargerThanTheSanitizerReadsIsCountedNotHeld) {
  const std::int64_t lines = std::int64_t{8} << 20;
  std::string block;
  for (int i = 0; i < 4096; ++i) block += "Host a\n";
  std::filesystem::path config = home_.path() / "many";
  {
    std::ofstream file(config, std::ios::binary);
    for (std::int64_t i = 0; i < lines / 4096; ++i) file << block;
    ASSERT_TRUE(file.flush());
  }
  // 2 * lines - 1 characters; a marker of 8 digits leaves 16358 of them.
  std::string kept;
  for (int i = 0; i < 16358 / 2; ++i) kept += R"(a\n)";
  ChildProcess server(server_binary(), {{"QOR_SSH_CONFIG=" + config.string()}, ""});
  ASSERT_TRUE(server.write(call_named("companion_hosts")));
  EXPECT_EQ(server.read_line().value_or("") + "\n",
            reply_line(kept + "[TRUNCATED 16760857 chars]", false));
  const std::int64_t peak = server.peak_resident_bytes();
  EXPECT_GT(peak, 0) << "no figure of the server's memory";
  EXPECT_LT(peak, lines * 7 + server_runtime_bytes());
  server.close_input();
  EXPECT_EQ(server.wait(), 0);
}

TEST_F(HostInventory, AliasesAreSanitizedAndEscaped) {
  home_.write(".ssh/config", "Host we\"b\nHost b\\s\nHost token=abc123\nHost x\xE2\x80\x8By\n");
  EXPECT_EQ(hosts({home_config()}), reply_line(R"(we\"b\nb\\s\ntoken=[REDACTED]\nxy)", false));
}

}  // namespace
}  // namespace qor::testing
