/*
 * Checks how a protocol version is chosen at initialization and how the _meta object of a request
 * becomes a RequestEnvelope. envelope_meta decides only whether a request uses the envelope, and
 * check_envelope then judges the values and either copies them out or returns an error. Errors are
 * compared as whole serialized replies, which pins code, message, data and key order together. The
 * inputs are JSON texts that json() parses and keeps.
 */
#include "qor-contracts/protocol.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "reply_text.h"

namespace qor {
namespace {

// Parsed values stay alive for the whole test, as a request's message does.
JsonView json(std::string_view text) {
  // A deque leaves its existing elements in place when it grows at the back, so views from earlier
  // calls stay usable; a vector could move them.
  static std::deque<std::string> texts;
  static std::deque<JsonDocument> documents;
  // The text is stored first and the stored copy is parsed, because callers pass strings that may
  // end before the view does. The parse result is dereferenced unchecked, so the text must be
  // valid JSON.
  return documents.emplace_back(*parse_json(texts.emplace_back(text))).root();
}

// Only an exact match is echoed; a trailing space, an unpadded month or no version at all gets
// 2025-11-25. So does 2026-07-28, which check_envelope accepts but initialize does not negotiate.
TEST(Protocol, InitializeAnswersOnlyNegotiatedVersions) {
  struct Case {
    std::optional<std::string_view> requested;
    std::string_view answer;
  } cases[] = {
      {"2024-11-05", "2024-11-05"}, {"2025-03-26", "2025-03-26"},
      {"2025-06-18", "2025-06-18"}, {"2025-11-25", "2025-11-25"},
      {"2026-07-28", "2025-11-25"}, {"2099-01-01", "2025-11-25"},
      {"2024-01-01", "2025-11-25"}, {"2025-06-18 ", "2025-11-25"},
      {"2025-6-18", "2025-11-25"},  {std::nullopt, "2025-11-25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(select_initialize_version(c.requested), c.answer)
        << c.requested.value_or("<none>");
  }
}

// Presence of the key is enough: a null value still selects envelope mode, and its type is left
// for check_envelope to refuse. The key's text as an array element or as a plain string does not
// count, nor does the key outside _meta.
TEST(Protocol, EnvelopeModeNeedsTheVersionKeyInAMetaObject) {
  struct Case {
    const char* params;
    bool envelope;
  } cases[] = {
      {R"({"_meta":{"io.modelcontextprotocol/protocolVersion":null}})", true},
      {R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"x","a":1}})", true},
      {R"({"_meta":{"io.modelcontextprotocol/clientCapabilities":{}}})", false},
      {R"({"_meta":["io.modelcontextprotocol/protocolVersion"]})", false},
      {R"({"_meta":"io.modelcontextprotocol/protocolVersion"})", false},
      {R"([{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}])", false},
      {R"({"io.modelcontextprotocol/protocolVersion":"2026-07-28"})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(envelope_meta(json(c.params)).has_value(), c.envelope) << c.params;
  }
  EXPECT_FALSE(envelope_meta(std::nullopt));
}

// Renders the error as the reply to request 7, the id that the expected prefix below also carries.
// An accepted envelope gives a marker that equals no reply.
std::string checked_error(std::string_view meta) {
  auto result = check_envelope(json(meta));
  if (result) return "<accepted>";
  return testing::reply_text({json("7"), std::move(result).error()});
}

// Missing keys come first and are listed together, then the type of the version, the type of the
// capabilities, and last whether the version is supported. With version 5 and capabilities [] only
// the version is reported; with 2025-06-18 and null capabilities the type error wins over the
// unsupported version. A null value counts as present, so it gives a type error.
TEST(Protocol, EnvelopeChecksRunInOrderWithExactErrors) {
  const std::string prefix = R"({"jsonrpc":"2.0","id":7,"error":)";
  struct Case {
    const char* meta;
    const char* error;
  } cases[] = {
      {R"({"io.modelcontextprotocol/protocolVersion":"2026-07-28"})",
       R"({"code":-32602,"message":"params._meta is missing the required envelope key(s): io.modelcontextprotocol/clientCapabilities"})"},
      {R"({})",
       R"({"code":-32602,"message":"params._meta is missing the required envelope key(s): io.modelcontextprotocol/protocolVersion, io.modelcontextprotocol/clientCapabilities"})"},
      {R"({"io.modelcontextprotocol/protocolVersion":5,"io.modelcontextprotocol/clientCapabilities":[]})",
       R"({"code":-32602,"message":"the protocol-version envelope value must be a string"})"},
      {R"({"io.modelcontextprotocol/protocolVersion":null,"io.modelcontextprotocol/clientCapabilities":{}})",
       R"({"code":-32602,"message":"the protocol-version envelope value must be a string"})"},
      {R"({"io.modelcontextprotocol/protocolVersion":"2025-06-18","io.modelcontextprotocol/clientCapabilities":null})",
       R"({"code":-32602,"message":"the client-capabilities envelope value must be an object"})"},
      {R"({"io.modelcontextprotocol/protocolVersion":"2025-06-18","io.modelcontextprotocol/clientCapabilities":{}})",
       R"({"code":-32022,"message":"Unsupported protocol version","data":{"supported":["2026-07-28"],"requested":"2025-06-18"}})"},
      {R"({"io.modelcontextprotocol/protocolVersion":"2026-07-28 ","io.modelcontextprotocol/clientCapabilities":{}})",
       R"({"code":-32022,"message":"Unsupported protocol version","data":{"supported":["2026-07-28"],"requested":"2026-07-28 "}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checked_error(c.meta), prefix + c.error + "}") << c.meta;
  }
}

TEST(Protocol, AcceptedEnvelopeCopiesItsValues) {
  // Client info is not checked for type: a string, a number, an object and null are all accepted
  // and written back unchanged.
  for (const char* info : {R"("x")", "5", R"({"name":"c"})", "null"}) {
    std::string meta = std::string(R"({"io.modelcontextprotocol/protocolVersion":"2026-07-28",)") +
                       R"("io.modelcontextprotocol/clientCapabilities":{"a":1},)" +
                       R"("io.modelcontextprotocol/clientInfo":)" + info + "}";
    auto result = check_envelope(json(meta));
    ASSERT_TRUE(result) << info;
    const RequestEnvelope& envelope = *result;
    EXPECT_EQ(envelope.protocol_version, "2026-07-28");
    EXPECT_EQ(write_json(envelope.client_capabilities), R"({"a":1})");
    EXPECT_EQ(write_json(*envelope.client_info), info);
  }
  auto without_info = check_envelope(json(
      R"({"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}})"));
  ASSERT_TRUE(without_info);
  // An absent key leaves client_info empty, unlike an explicit null, which is held as a JSON null
  // value.
  EXPECT_FALSE(without_info->client_info);
}

TEST(Protocol, DiscoverResultAndRefusal) {
  EXPECT_EQ(write_json(discover_result(to_json_value(json(R"({"tools":{}})")), "hi")),
            R"({"supportedVersions":["2026-07-28"],"capabilities":{"tools":{}},"instructions":"hi"})");
  // Without instructions the key is left out rather than written as null, while empty capabilities
  // still appear as {}.
  EXPECT_EQ(write_json(discover_result(JsonValue::object(), std::nullopt)),
            R"({"supportedVersions":["2026-07-28"],"capabilities":{}})");
  EXPECT_EQ(testing::reply_text({json("1"), discover_requires_envelope()}),
            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"server/discover requires params._meta with io.modelcontextprotocol/protocolVersion and io.modelcontextprotocol/clientCapabilities"}})");
}

}  // namespace
}  // namespace qor
