// The companion tools, one row each: "tools/list" describes the rows and
// "tools/call" runs them, so adding a tool is adding a row.
//
// Only companion_hosts does work; the other tools answer with a fixed text
// that sends live SSH work to a companion CLI session, and companion_run is
// refused outright unless the operator opted in to writes. No tool reads an
// argument of its call: what it answers depends on its name and the
// settings alone.
#ifndef QOR_COMPANION_INTERNAL_COMPANION_TOOLS_H_
#define QOR_COMPANION_INTERNAL_COMPANION_TOOLS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "qor-companion/settings.h"

namespace qor {

// What a tool answers, before the sanitizer sees it.
struct ToolText {
  bool is_error;
  std::string text;            // the text's start, or all of it
  std::size_t rest_chars = 0;  // the characters after `text`, counted only
};

struct CompanionTool {
  std::string_view name;
  // `name` is the row's own, for the texts that quote it.
  ToolText (*run)(std::string_view name, const Settings& settings);
};

// In the order of the catalogue.
extern const std::span<const CompanionTool> COMPANION_TOOLS;

}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_COMPANION_TOOLS_H_
