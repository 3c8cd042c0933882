/*
 * Appends each reply to the given buffer as fixed JSON punctuation with serialized values in
 * between. write_reply picks the shape, and both shapes begin with write_head and close their own
 * braces. A false from write_json ends the reply at once, with its object left unclosed.
 */
#include "qor-contracts/jsonrpc.h"

#include <utility>

namespace qor {
namespace {

// The members before the outcome: "jsonrpc", then the id or null.
bool write_head(std::optional<JsonView> id, std::string& buffer, const JsonFlush& flush) {
  buffer += R"({"jsonrpc":"2.0","id":)";
  if (!id) {
    buffer += "null";
    return true;
  }
  return write_json(*id, buffer, flush);
}

}  // namespace

JsonValue& built_result(RpcResultBody& body) {
  // Parsing swaps the variant's alternative, so the get below finds a JsonValue and a second call
  // does not parse again. The text must be valid JSON, as the parse result is dereferenced
  // directly.
  if (const auto* prewritten = std::get_if<PrewrittenJson>(&body)) {
    body = to_json_value(parse_json(prewritten->text)->root());
  }
  return std::get<JsonValue>(body);
}

bool success_reply(std::optional<JsonView> id, const RpcResultBody& result,
                   std::string& buffer, const JsonFlush& flush) {
  if (!write_head(id, buffer, flush)) return false;
  buffer += R"(,"result":)";
  if (const auto* prewritten = std::get_if<PrewrittenJson>(&result)) {
    // The text goes in verbatim, so it must already be one complete JSON value.
    buffer += prewritten->text;
  } else if (!write_json(std::get<JsonValue>(result), buffer, flush)) {
    return false;
  }
  buffer += '}';
  return true;
}

bool error_reply(std::optional<JsonView> id, const RpcError& error,
                 std::string& buffer, const JsonFlush& flush) {
  if (!write_head(id, buffer, flush)) return false;
  buffer += R"(,"error":{"code":)";
  buffer += std::to_string(error.code);
  buffer += R"(,"message":)";
  // write_json quotes and escapes the message, which can hold client text, such as the name
  // method_not_found puts in.
  if (!write_json(JsonValue(error.message), buffer, flush)) return false;
  if (error.data) {
    buffer += R"(,"data":)";
    if (!write_json(*error.data, buffer, flush)) return false;
  }
  buffer += "}}";
  return true;
}

bool write_reply(const RpcReply& reply, std::string& buffer, const JsonFlush& flush) {
  if (reply.outcome) return success_reply(reply.id, *reply.outcome, buffer, flush);
  return error_reply(reply.id, reply.outcome.error(), buffer, flush);
}

RpcError method_not_found(std::string_view method) {
  std::string message = "method not found: ";
  message += method;
  return {METHOD_NOT_FOUND, std::move(message), std::nullopt};
}

}  // namespace qor
