// QOR_SANITIZE_STRICT through the real binary: exactly "1" adds the strict
// rules to every sanitized text (tool results, memory files, skill documents
// and references); any other value, or none, leaves today's output.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fresh_seed.h"
#include "qor-contracts/json.h"
#include "server_run.h"
#include "temp_dir.h"

namespace qor::testing {
namespace {

using Environment = std::vector<std::string>;

// A fresh token in a shape only the strict rules know.
std::string hugging_face_token() {
  static constexpr std::string_view LETTERS =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::mt19937_64 random(fresh_seed());
  std::string token = "hf_";
  // 34 letters after the three-character prefix give a token of 37 characters.
  for (int i = 0; i < 34; ++i) token += LETTERS[random() % LETTERS.size()];
  return token;
}

// Holds one random token, the text that carries it and the form that text takes once redacted, so
// each check compares whole blocks and not just the token.
class StrictProfile : public ::testing::Test {
 protected:
  StrictProfile() {
    // The secret appears in two shapes: the whole token, and a webhook address whose last part is
    // the token's first 24 letters, since substr(3, 24) skips "hf_".
    secret_text_ = "hub: " + token_ +
                   "\nslackWebhook: https://hooks.slack.com/services/T0AAAA1111/"
                   "B0BBBB2222/" +
                   token_.substr(3, 24) + "\n";
    // Must match the server's output byte for byte: the webhook keeps its host and "/services/",
    // and one marker replaces all three parts after it.
    redacted_text_ = "hub: [REDACTED]\nslackWebhook: https://hooks.slack.com/services/[REDACTED]\n";
    // The same text goes to three places, which is where the count of 3 in the test comes from.
    root_.write("memory/PROFILE.md", secret_text_);
    root_.write("skills/demo/SKILL.md", secret_text_);
    root_.write("skills/demo/references/r.md", secret_text_);
  }

  // The instructions and the text of an unknown-tool reply, in one run.
  std::pair<std::string, std::string> run(std::optional<std::string> strict_value) {
    Environment environment = {"QOR_MEMORY=1", "QOR_MEMORY_DIR=" + root_.str() + "/memory",
                               "QOR_SKILLS=" + root_.str() + "/skills", "QOR_COMPANION_SKILL=demo",
                               "QOR_COMPANION_SKILL_REF=r.md"};
    // nullopt leaves the variable out of the environment, while "" sets it to an empty value; the
    // test covers both.
    if (strict_value) environment.push_back("QOR_SANITIZE_STRICT=" + *strict_value);
    // The token serves as the tool's name, so the error reply that repeats the name carries the
    // secret too.
    std::string input = R"({"jsonrpc":"2.0","id":1,"method":"initialize"})"
                        "\n"
                        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":")" +
                        token_ + "\"}}\n";
    RunResult result = run_server(input, {environment, ""});
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_status, 0);
    // The first line answers request 1 and the rest answers request 2, so the replies must come in
    // request order.
    std::size_t line_end = result.output.find('\n');
    std::string_view output = result.output;
    Expected<JsonDocument, NotJson> init = parse_json(output.substr(0, line_end));
    Expected<JsonDocument, NotJson> call = parse_json(output.substr(line_end + 1));
    // This placeholder equals no expected tool text, so a missing reply fails the test.
    if (!init || !call) return {"(no reply)", "(no reply)"};
    JsonValue init_value = to_json_value(init->root());
    JsonValue call_value = to_json_value(call->root());
    return {init_value.at("result").at("instructions").get<std::string>(),
            call_value.at("result").at("content").at(0).at("text").get<std::string>()};
  }

  std::string token_ = hugging_face_token();
  std::string secret_text_;
  std::string redacted_text_;
  TempDir root_;
};

TEST_F(StrictProfile, OnlyExactlyOneSwitchesItOn) {
  auto [instructions, tool_text] = run("1");
  EXPECT_EQ(tool_text, "unknown companion tool: [REDACTED]");
  EXPECT_EQ(instructions.find(token_), std::string::npos);
  EXPECT_EQ(instructions.find("B0BBBB2222"), std::string::npos);
  // Memory file, skill document and reference each come out redacted.
  std::size_t count = 0;
  for (std::size_t at = instructions.find(redacted_text_); at != std::string::npos;
       at = instructions.find(redacted_text_, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u);

  auto [default_instructions, default_tool_text] = run(std::nullopt);
  EXPECT_EQ(default_tool_text, "unknown companion tool: " + token_);
  // Near misses of "1": "01" would pass a numeric comparison, " 1" and "1 " a trimmed one, and
  // "\xFF" is not valid UTF-8.
  for (const char* value : {"", "0", "true", "yes", "01", " 1", "1 ", "\xFF"}) {
    EXPECT_EQ(run(value), std::make_pair(default_instructions, default_tool_text))
        << "QOR_SANITIZE_STRICT=" << value;
  }
  std::size_t secret_copies = 0;
  for (std::size_t at = default_instructions.find(secret_text_); at != std::string::npos;
       at = default_instructions.find(secret_text_, at + 1)) {
    ++secret_copies;
  }
  // Three intact copies show that the default instructions do carry all three files.
  EXPECT_EQ(secret_copies, 3u);
}

}  // namespace
}  // namespace qor::testing
