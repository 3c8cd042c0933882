/*
 * Pins the exact JSON replies of request dispatch in its two modes: plain, where the handler's
 * result goes out unchanged, and envelope, chosen by a protocolVersion key in params._meta, where
 * results gain metadata. The initialize method stays outside that choice. Requests and expected
 * replies are built from shared text pieces and compared as strings, so member order counts as
 * much as the values. Whole requests go through reply_for, while the metadata cases hand a bare
 * result to internal::add_result_metadata.
 */
#include "qor-companion/internal/dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "reply_for.h"

namespace qor {
namespace {

// A bare member without enclosing braces, so a test can wrap it alone or append it to other
// members of params. Both keys are required: tests below leave out one or the other.
const std::string ENVELOPE =
    R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}})";
// Pasted unescaped into the expected JSON, which works only while the text has no quote, backslash
// or control character.
const std::string BASE =
    "qor-companion: ZIV Ezizozavi ZAV. Host client per-tool approval remains the human "
    "gate. Write/attach companion_run stays denied unless QOR_COMPANION_MCP_ALLOW_WRITE=1.";
const std::string CAPABILITIES = R"({"tools":{"listChanged":false}})";
const std::string SERVER_INFO_META =
    R"("_meta":{"io.modelcontextprotocol/serverInfo":{"name":"qor-companion","version":"1.0.0"}})";

// The list is compared as text, so the order of the tools and of the members within an entry is
// checked too.
std::string tools() {
  std::string list;
  for (const char* name : {"companion_hosts", "companion_inspect", "companion_metrics",
                           "companion_logs", "companion_run"}) {
    if (!list.empty()) list += ',';
    list += std::string(R"({"name":")") + name + R"(","description":"qor )" + name +
            R"(","inputSchema":{"type":"object","properties":{},"additionalProperties":true}})";
  }
  return "[" + list + "]";
}

// The params text goes in unquoted, so a caller can pass an object, an array or a value of the
// wrong type. The id is fixed at 3 because the expected replies spell it out.
std::string request(const std::string& method, const std::string& params) {
  return R"({"jsonrpc":"2.0","id":3,"method":")" + method + R"(","params":)" + params + "}";
}

std::string initialize_reply(const std::string& version) {
  return R"({"jsonrpc":"2.0","id":3,"result":{"protocolVersion":")" + version +
         R"(","capabilities":)" + CAPABILITIES +
         R"(,"serverInfo":{"name":"qor-companion","version":"1.0.0"},"instructions":")" + BASE +
         R"("}})";
}

// A version string the server accepts is echoed, as with 2025-03-26; a missing one, a number or
// params in an array fall back to 2025-11-25. A full envelope adds no metadata here, and an
// incomplete one, an error for tools/list, is ignored.
TEST(Dispatch, InitializeNeverSeesTheEnvelope) {
  EXPECT_EQ(reply_for(R"({"jsonrpc":"2.0","id":3,"method":"initialize"})"),
            initialize_reply("2025-11-25"));
  EXPECT_EQ(reply_for(request("initialize", R"({"protocolVersion":"2025-03-26"})")),
            initialize_reply("2025-03-26"));
  EXPECT_EQ(reply_for(request("initialize", R"({"protocolVersion":20250326})")),
            initialize_reply("2025-11-25"));
  EXPECT_EQ(reply_for(request("initialize", R"(["2024-11-05"])")),
            initialize_reply("2025-11-25"));
  EXPECT_EQ(reply_for(request("initialize", R"({"protocolVersion":"2024-11-05",)" + ENVELOPE + "}")),
            initialize_reply("2024-11-05"));
  EXPECT_EQ(reply_for(request("initialize",
                              R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2025-11-25"}})")),
            initialize_reply("2025-11-25"));
}

TEST(Dispatch, PlainModeGoesStraightToTheHandler) {
  const std::string list_reply = R"({"jsonrpc":"2.0","id":3,"result":{"tools":)" + tools() + "}}";
  EXPECT_EQ(reply_for(request("tools/list", R"({"cursor":"abc"})")), list_reply);
  // Client capabilities alone do not switch to envelope mode; the protocolVersion key does. So
  // this incomplete envelope gets the plain reply instead of a missing-key error.
  EXPECT_EQ(reply_for(request("tools/list",
                              R"({"_meta":{"io.modelcontextprotocol/clientCapabilities":{}}})")),
            list_reply);
  EXPECT_EQ(reply_for(request("ping", "{}")),
            R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"method not found: ping"}})");
  // This method has no plain form: without the envelope it is refused as bad params (-32602), not
  // as an unknown method (-32601). A _meta that is not an object counts as no envelope.
  for (const char* params : {"{}", "[]", R"({"_meta":[]})"}) {
    EXPECT_EQ(reply_for(request("server/discover", params)),
              R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"server/discover requires params._meta with io.modelcontextprotocol/protocolVersion and io.modelcontextprotocol/clientCapabilities"}})")
        << params;
  }
}

// The cache lifetime depends on the method: the tool list may be kept for 300000 ms, five minutes,
// while the discover result gets 0.
TEST(Dispatch, EnvelopeModeAddsResultMetadata) {
  EXPECT_EQ(reply_for(request("tools/list", "{" + ENVELOPE + "}")),
            R"({"jsonrpc":"2.0","id":3,"result":{"tools":)" + tools() +
                R"(,"resultType":"complete","ttlMs":300000,"cacheScope":"private",)" +
                SERVER_INFO_META + "}}");
  EXPECT_EQ(reply_for(request("server/discover", R"({"ignored":1,)" + ENVELOPE + "}")),
            R"({"jsonrpc":"2.0","id":3,"result":{"supportedVersions":["2026-07-28"],"capabilities":)" +
                CAPABILITIES + R"(,"instructions":")" + BASE +
                R"(","resultType":"complete","ttlMs":0,"cacheScope":"private",)" +
                SERVER_INFO_META + "}}");
}

TEST(Dispatch, EnvelopeErrorsAndRefusalsCarryNoMetadata) {
  for (const char* method : {"ping", "logging/setLevel", "resources/subscribe",
                             "resources/unsubscribe", "resources/list", "prompts/list", "x"}) {
    EXPECT_EQ(reply_for(request(method, "{" + ENVELOPE + "}")),
              std::string(R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"method not found: )") +
                  method + R"("}})");
  }
  // The version is checked before the method is looked up: ping is unknown, yet the reply is
  // -32022 with the supported and requested versions, not -32601.
  EXPECT_EQ(reply_for(request("ping",
                              R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2025-11-25","io.modelcontextprotocol/clientCapabilities":{}}})")),
            R"({"jsonrpc":"2.0","id":3,"error":{"code":-32022,"message":"Unsupported protocol version","data":{"supported":["2026-07-28"],"requested":"2025-11-25"}}})");
  // The protocolVersion key has already selected envelope mode, so the absent capabilities are an
  // error that names the missing key.
  EXPECT_EQ(reply_for(request("tools/list",
                              R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}})")),
            R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"params._meta is missing the required envelope key(s): io.modelcontextprotocol/clientCapabilities"}})");
}

// Skips dispatch so that the cases can start from results such as an array or null. The parse is
// dereferenced unchecked, so the result text must be valid JSON.
std::string with_metadata(std::string_view result, std::string_view method) {
  JsonValue value = to_json_value(parse_json(result)->root());
  internal::add_result_metadata(value, method);
  return write_json(value);
}

// Members already present keep their value and place, and new ones are appended. The cache members
// go only to certain methods, tools/call not among them, and only when resultType ends up
// "complete": the "partial" tools/list result gets neither. Each is filled in separately, so ttlMs
// 5 stays and only cacheScope is added. A _meta that is no object is left alone, as is a result
// that is no object.
TEST(Dispatch, MetadataKeepsWhatTheResultAlreadyHas) {
  const std::string info = R"({"io.modelcontextprotocol/serverInfo":{"name":"qor-companion","version":"1.0.0"}})";
  struct Case {
    const char* result;
    const char* method;
    std::string expected;
  } cases[] = {
      {"{}", "tools/call", R"({"resultType":"complete","_meta":)" + info + "}"},
      {"{}", "resources/read",
       R"({"resultType":"complete","ttlMs":0,"cacheScope":"private","_meta":)" + info + "}"},
      {R"({"resultType":"partial"})", "tools/list", R"({"resultType":"partial","_meta":)" + info + "}"},
      {R"({"ttlMs":5,"resultType":"complete"})", "prompts/list",
       R"({"ttlMs":5,"resultType":"complete","cacheScope":"private","_meta":)" + info + "}"},
      {R"({"_meta":7})", "tools/call", R"({"_meta":7,"resultType":"complete"})"},
      {R"({"_meta":{"a":1,"io.modelcontextprotocol/serverInfo":0}})", "tools/call",
       R"({"_meta":{"a":1,"io.modelcontextprotocol/serverInfo":0},"resultType":"complete"})"},
      {"[1]", "tools/list", "[1]"},
      {"null", "tools/list", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_metadata(c.result, c.method), c.expected) << c.result;
}

// Metadata goes on results only: an error of a method whose results may be
// cached is sent as it is.
TEST(Dispatch, EnvelopeErrorsOfCachedMethodsGetNoMetadata) {
  // The cases above give a resources/read result ttlMs and cacheScope, so this method would show
  // them if errors were decorated as well.
  const std::string error = R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"method not found: resources/read"}})";
  EXPECT_EQ(reply_for(request("resources/read", "{" + ENVELOPE + "}")), error);
}

}  // namespace
}  // namespace qor
