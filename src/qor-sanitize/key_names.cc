#include <algorithm>
#include <string>

#include "qor-sanitize/rules.h"
#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

// ASCII lower case with "-" read as "_"; every other character, "." and
// non-ASCII letters included, stays as it is.
std::string normalise_key_name(std::string_view name) {
  std::string normalised(name);
  for (char& c : normalised) c = c == '-' ? '_' : ascii_lower(c);
  return normalised;
}

// Every key-name rule contains one of these words; a name without any of
// them needs no regex.
bool may_be_sensitive(std::string_view normalised) {
  for (std::string_view word :
       {"key", "pass", "pwd", "secret", "credential", "token", "authorization", "cookie"}) {
    if (normalised.find(word) != std::string_view::npos) return true;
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
  for (const Rule* rule :
       {&KEY_NAME_CLIENT_KEY, &KEY_NAME_SECRET, &KEY_NAME_TOKEN, &KEY_NAME_AUTH, &KEY_NAME_KEYS}) {
    if (rule->contains(normalised)) return true;
  }
  return false;
}

}  // namespace qor
