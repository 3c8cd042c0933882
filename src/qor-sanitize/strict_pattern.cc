#include "qor-sanitize/strict_pattern.h"

#include <re2/re2.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace qor {

const re2::RE2& StrictPattern::compiled() const {
  std::call_once(compile_once_, [this] {
    RE2::Options options;
    options.set_log_errors(false);
    auto re = std::make_unique<RE2>(pattern_, options);
    if (!re->ok() ||
        re->NumberOfCapturingGroups() + 1 > static_cast<int>(StrictMatch::MAX_GROUPS)) {
      throw std::logic_error(std::string(label_));
    }
    compiled_ = re.release();
  });
  return *compiled_;
}

bool StrictPattern::match_at(std::string_view text, std::size_t start, StrictMatch* match) const {
  const RE2& re = compiled();
  int count = re.NumberOfCapturingGroups() + 1;
  std::array<re2::StringPiece, StrictMatch::MAX_GROUPS> groups;
  if (!re.Match(text, start, text.size(), RE2::ANCHOR_START, groups.data(), count)) return false;
  match->text = text;
  for (std::size_t i = 0; i < StrictMatch::MAX_GROUPS; ++i) {
    match->groups[i] = std::string_view(groups[i].data(), groups[i].size());
  }
  return true;
}

}  // namespace qor
