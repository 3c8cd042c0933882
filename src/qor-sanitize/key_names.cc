#include "qor-sanitize/internal/key_names.h"

#include <algorithm>
#include <string>

#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-sanitize/internal/rules.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

constexpr const Rule* KEY_NAME_RULES[] = {&KEY_NAME_CLIENT_KEY, &KEY_NAME_SECRET, &KEY_NAME_TOKEN,
                                          &KEY_NAME_AUTH, &KEY_NAME_KEYS};

// The texts the rules match, reduced to those that hold no other: a name
// that holds none of them matches no rule.
constexpr pattern_facts::Words key_name_words() {
  pattern_facts::Words all;
  for (const Rule* rule : KEY_NAME_RULES) {
    pattern_facts::Words matches = pattern_facts::words(rule->pattern(), false);
    all = pattern_facts::united(all, matches);
  }
  return pattern_facts::core_words(all);
}

constexpr pattern_facts::Words KEY_NAME_WORDS = key_name_words();
static_assert(!KEY_NAME_WORDS.overflow && KEY_NAME_WORDS.count > 0);

// ASCII lower case with "-" read as "_"; every other character, "." and
// non-ASCII letters included, stays as it is.
std::string normalise_key_name(std::string_view name) {
  std::string normalised(name);
  for (char& c : normalised) c = c == '-' ? '_' : ascii_lower(c);
  return normalised;
}

// A name without any of the rules' words needs no regex.
bool may_be_sensitive(std::string_view normalised) {
  for (std::size_t i = 0; i < KEY_NAME_WORDS.count; ++i) {
    if (normalised.find(KEY_NAME_WORDS[i]) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool is_sensitive_key(std::string_view name) {
  if (name.empty()) return false;
  std::string normalised = normalise_key_name(name);
  if (!may_be_sensitive(normalised)) return false;
  if (std::find(EXEMPT_KEY_NAMES.begin(), EXEMPT_KEY_NAMES.end(), normalised) !=
      EXEMPT_KEY_NAMES.end()) {
    return false;
  }
  for (const Rule* rule : KEY_NAME_RULES) {
    if (rule->contains(normalised)) return true;
  }
  return false;
}

}  // namespace qor
