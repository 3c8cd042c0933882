/*
 * Serves the tool table through plain function pointers, with no state between calls. The row's
 * name goes back into its function, so one function can stand behind several rows and still quote
 * the right tool.
 */
#include "qor-companion/internal/companion_tools.h"

#include <utility>

#include "qor-companion/internal/ssh_hosts.h"

namespace qor {
namespace {

constexpr std::string_view NOT_LIVE_SUFFIX =
    " registered; live SSH inspect requires a companion CLI session";
constexpr std::string_view RUN_DENIED =
    "companion_run write/attach denied on MCP v1 (no elicitation channel)";

ToolText list_hosts(std::string_view, const Settings& settings) {
  HostInventory inventory = host_inventory(settings);
  // Moving the text leaves rest_chars intact, so the count of characters not held still goes
  // along.
  return {false, std::move(inventory.text), inventory.rest_chars};
}

ToolText not_live(std::string_view name, const Settings&) {
  return {true, std::string(name) + std::string(NOT_LIVE_SUFFIX)};
}

// No argument is read, so there is no read-only call that could pass the
// gate without the opt-in.
ToolText run_behind_write_gate(std::string_view name, const Settings& settings) {
  // The opt-in changes only which error is returned: both branches set is_error and run nothing.
  if (settings.write_opt_in) return not_live(name, settings);
  return {true, std::string(RUN_DENIED)};
}

constexpr CompanionTool TOOLS[] = {
    {"companion_hosts", list_hosts},
    {"companion_inspect", not_live},
    {"companion_metrics", not_live},
    {"companion_logs", not_live},
    {"companion_run", run_behind_write_gate},
};

}  // namespace

const std::span<const CompanionTool> COMPANION_TOOLS = TOOLS;

}  // namespace qor
