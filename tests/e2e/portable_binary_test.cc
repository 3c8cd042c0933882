// The shipped binary needs nothing but the kernel: it names no program
// interpreter and no shared library, and run in an empty directory as its
// root it answers byte for byte like the same server linked dynamically.
#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "server_run.h"
#include "temp_dir.h"

namespace qor::testing {
namespace {

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
T read_at(const std::string& image, std::size_t offset) {
  T value;
  if (offset + sizeof value > image.size()) throw std::out_of_range("ELF image too short");
  std::memcpy(&value, image.data() + offset, sizeof value);
  return value;
}

// What the loader would have to do for this ELF file before it could run.
struct LoaderNeeds {
  bool interpreter = false;
  int shared_libraries = 0;
};

LoaderNeeds loader_needs(const std::string& image) {
  const auto header = read_at<Elf64_Ehdr>(image, 0);
  LoaderNeeds needs;
  for (int i = 0; i < header.e_phnum; ++i) {
    const auto segment =
        read_at<Elf64_Phdr>(image, header.e_phoff + std::size_t{header.e_phentsize} * i);
    if (segment.p_type == PT_INTERP) needs.interpreter = true;
    if (segment.p_type != PT_DYNAMIC) continue;
    for (std::size_t at = segment.p_offset; at < segment.p_offset + segment.p_filesz;
         at += sizeof(Elf64_Dyn)) {
      const auto entry = read_at<Elf64_Dyn>(image, at);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED) ++needs.shared_libraries;
    }
  }
  return needs;
}

// The command that starts `program` (a path inside `root`) once `root` is
// the root directory. An emulator that starts binaries of the target (a
// static one, as Debian's user-mode qemu is) is copied into `root` first.
std::vector<std::string> command_in_root(const TempDir& root, const std::string& program) {
  std::vector<std::string> command = target_launcher();
  if (!command.empty()) {
    const std::filesystem::path emulator = command.front();
    std::filesystem::copy_file(emulator, root.path() / emulator.filename());
    command.front() = (std::filesystem::path("/") / emulator.filename()).string();
  }
  command.push_back(program);
  return command;
}

// Runs `program` (a path inside `root`) with `root` as its root directory,
// `input` on standard input and only `environment`; returns standard output.
// The system's chroot command changes the root and starts the program.
std::string run_in_root(const TempDir& root, const std::string& program,
                        const std::string& input, std::vector<std::string> environment) {
  const auto input_file = root.write("input", input);
  const auto output_file = root.path() / "output";
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> command = {"/usr/sbin/chroot", root.str()};
  for (std::string& word : command_in_root(root, program)) command.push_back(std::move(word));
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, input_file.c_str(), O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(failed, 0) << "cannot start " << argv[0];
  int status = 0;
  if (failed == 0) ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return file_bytes(output_file);
}

const char* const HOSTS = "Host bastion\n  Host web1 web2\nHost *\n";

const std::string SESSION =
    std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})") +
    "\n" + R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" + "\n" +
    R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"companion_hosts"}})" + "\n" +
    R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"companion_run"}})" + "\n" +
    envelope_request(5, "server/discover") + "\n";

TEST(PortableBinaryTest, NeedsNoInterpreterAndNoSharedLibrary) {
  if (!QOR_PORTABLE_BINARY_EXPECTED) GTEST_SKIP() << "this build links dynamically";
  const LoaderNeeds needs = loader_needs(file_bytes(QOR_COMPANION_BINARY));
  EXPECT_FALSE(needs.interpreter);
  EXPECT_EQ(needs.shared_libraries, 0);
}

TEST(PortableBinaryTest, TheDynamicTwinNeedsTheLoader) {
  // Shows that the inspection above can see a dependency at all.
  const LoaderNeeds needs = loader_needs(file_bytes(QOR_COMPANION_DYNAMIC_BINARY));
  EXPECT_TRUE(needs.interpreter);
  EXPECT_GT(needs.shared_libraries, 0);
}

TEST(PortableBinaryTest, AnswersInAnEmptyRootLikeTheDynamicBuild) {
  if (!QOR_PORTABLE_BINARY_EXPECTED) GTEST_SKIP() << "this build links dynamically";
  if (::geteuid() != 0) GTEST_SKIP() << "changing the root directory needs root";
  TempDir root;
  std::filesystem::copy_file(QOR_COMPANION_BINARY, root.path() / "qor-companion");
  root.write("ssh_config", HOSTS);
  const std::vector<std::string> settings = {"QOR_COMPANION_MCP_ALLOW_WRITE=1",
                                             "QOR_COMPANION_SKILL=qor-debugging",
                                             "QOR_COMPANION_SKILL_REF=companion-ssh.md"};

  std::vector<std::string> inside = settings;
  inside.push_back("QOR_SSH_CONFIG=/ssh_config");
  const std::string portable = run_in_root(root, "/qor-companion", SESSION, inside);

  TempDir outside;
  std::vector<std::string> regular_settings = settings;
  regular_settings.push_back("QOR_SSH_CONFIG=" + outside.write("ssh_config", HOSTS).string());
  const RunResult regular =
      run_program(QOR_COMPANION_DYNAMIC_BINARY, SESSION, {regular_settings, ""});

  EXPECT_EQ(regular.errors, "");
  EXPECT_NE(regular.output.find(R"("text":"bastion\nweb1")"), std::string::npos);
  EXPECT_NE(regular.output.find("companion_run registered"), std::string::npos);
  EXPECT_EQ(portable, regular.output);
}

}  // namespace
}  // namespace qor::testing
