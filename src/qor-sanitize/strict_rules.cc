#include "qor-sanitize/strict_rules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "qor-platform/platform.h"
#include "qor-sanitize/strict_names.h"
#include "qor-sanitize/unicode_text.h"

namespace qor {
namespace {

constexpr std::string_view REDACTED = "[REDACTED]";
constexpr std::size_t NPOS = std::string_view::npos;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_alnum(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9'); }
bool is_name_char(char c) { return is_ascii_alnum(c) || c == '_' || c == '.' || c == '-'; }
bool is_quote(char c) { return c == '"' || c == '\''; }

bool is_word_char_before(std::string_view text, std::size_t pos) {
  return pos > 0 && is_word_char(utf8::decode_at(text, utf8::previous_char_start(text, pos)));
}

bool is_word_char_at(std::string_view text, std::size_t pos) {
  return pos < text.size() && is_word_char(utf8::decode_at(text, pos));
}

std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && is_quote(value.front()) && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A word as prose writes it: letters, only the first possibly upper-case,
// hyphens between, and punctuation after ("respectively.", "your-user-id).").
bool is_prose_word(std::string_view value) {
  std::size_t end = value.find_last_not_of(".,:;)!?");
  if (end == NPOS || !is_ascii_letter(value[0])) return false;
  value = value.substr(0, end + 1);
  for (std::size_t i = 1; i < value.size(); ++i) {
    bool letter = value[i] >= 'a' && value[i] <= 'z';
    if (!letter && !(value[i] == '-' && value[i - 1] != '-' && i + 1 < value.size())) return false;
  }
  return true;
}

// Whether a bare value reads as prose, code or markup rather than a secret:
// a call ("getToken()"), markup ("bob.<span"), or, unless it stands right
// after a bare "=", a prose word (a changelog's "parseToken: Fix ...", a
// flag's "--password options."). A secret written as a plain word after a
// colon or a blank is missed for that.
bool reads_as_prose_or_code(std::string_view separator, std::string_view value) {
  if (is_quote(value.front())) return false;
  if (value.find_first_of("(<") != NPOS) return true;
  return separator != "=" && is_prose_word(value);
}

// Whether the value is a function called with its arguments after a blank
// ("t.readString (section)").
bool is_called(const StrictMatch& m) {
  std::size_t next = m.text.find_first_not_of(" \t", m.end());
  return next != NPOS && m.text[next] == '(';
}

// The marker in the value's own quotes, so that a quoted value stays a
// quoted string.
void append_marker_for(std::string_view value, std::string& out) {
  if (unquoted(value).size() + 2 == value.size()) {
    out.append(1, value.front()).append(REDACTED).append(1, value.front());
  } else {
    out.append(REDACTED);
  }
}

// ---------------------------------------------------------------------------
// Webhook URLs: the host and the path up to the hook stay, the rest of the
// path is the secret.

bool redact_hook_path(const StrictMatch& m, std::string& out) {
  out.append(m[1]).append(REDACTED);
  return true;
}

// A generic hook path counts only when it carries a token-like run, so that
// documentation URLs such as ".../webhooks/about-webhooks" stay.
bool redact_tokenlike_hook_path(const StrictMatch& m, std::string& out) {
  std::size_t run = 0;
  for (char c : m[2]) {
    run = is_ascii_alnum(c) ? run + 1 : 0;
    if (run == 20) return redact_hook_path(m, out);
  }
  return false;
}

constinit const StrictRule WEBHOOK_RULES[] = {
    {"",
     {"slack webhook",
      R"re((?i)(https?://hooks\.slack\.com/(?:services|workflows|triggers)/)([A-Za-z0-9_/-]+))re"},
     redact_hook_path},
    {"",
     {"discord webhook",
      R"re((?i)(https?://(?:[a-z0-9-]+\.)*discord(?:app)?\.com/api/(?:v[0-9]+/)?webhooks/)([A-Za-z0-9_/-]+))re"},
     redact_hook_path},
    {"",
     {"webhook url",
      R"re((?i)(https?://[^\s/?#]+/(?:[^\s/?#]+/)*?(?:hooks?|webhooks?|webhookb2|with/key)/)([^\s?#"'<>()\[\]{}]+))re"},
     redact_tokenlike_hook_path},
};

// Where an "http" or "https" URL can start: four or five characters before
// "://" that start a word with "h" and end in "p" or "s"; the rules'
// patterns check the rest.
std::optional<StrictCandidate> next_http_url(std::string_view text, std::size_t pos) {
  for (std::size_t colon = find_bytes(text, "://", pos); colon != NPOS;
       colon = find_bytes(text, "://", colon + 1)) {
    for (std::size_t length : {5, 4}) {
      if (colon < pos + length) continue;
      std::size_t start = colon - length;
      char last = text[colon - 1];
      bool scheme = (text[start] == 'h' || text[start] == 'H') &&
                    (length == 4 ? (last == 'p' || last == 'P') : (last == 's' || last == 'S'));
      if (scheme && !is_word_char_before(text, start)) return StrictCandidate{start, colon + 1};
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Vendor tokens: a literal prefix that starts a word, a body, and then no
// further word character.

bool redact_token(const StrictMatch& m, std::string& out) {
  if (is_word_char_at(m.text, m.end())) return false;
  out.append(REDACTED);
  return true;
}

constinit const StrictRule TOKEN_RULES[] = {
    {"hf_", {"hugging face", "[A-Za-z0-9]{30,}"}, redact_token},
    {"SG.", {"sendgrid", R"re([A-Za-z0-9_-]{16,}\.[A-Za-z0-9_-]{16,})re"}, redact_token},
    {"lin_api_", {"linear", "[A-Za-z0-9_]{32,}"}, redact_token},
    {"dapi", {"databricks", "[a-h0-9]{32}(?:-[0-9]+)?"}, redact_token},
    {"dckr_pat_", {"docker", "[A-Za-z0-9_-]{20,}"}, redact_token},
    {"figd_", {"figma", "[A-Za-z0-9_-]{30,}"}, redact_token},
    {"gsk_", {"groq", "[A-Za-z0-9]{40,}"}, redact_token},
    {"ntn_", {"notion", "[A-Za-z0-9]{40,}"}, redact_token},
    {"secret_", {"notion", "[A-Za-z0-9]{40,}"}, redact_token},
    {"hvs.", {"vault", "[A-Za-z0-9_-]{24,}"}, redact_token},
    {"hvb.", {"vault", "[A-Za-z0-9_-]{24,}"}, redact_token},
    {"glsa_", {"grafana", "[A-Za-z0-9]{32}_[A-Fa-f0-9]{8}"}, redact_token},
    {"glc_", {"grafana", "[A-Za-z0-9+/]{32,}={0,2}"}, redact_token},
    {"xapp-", {"slack app", "[0-9]+-[A-Za-z0-9-]{20,}"}, redact_token},
    {"xoxe-", {"slack refresh", "[0-9]+-[A-Za-z0-9-]{20,}"}, redact_token},
    {"xoxo-", {"slack", "[A-Za-z0-9-]{20,}"}, redact_token},
    {"vcp_", {"vercel", "[A-Za-z0-9]{20,}"}, redact_token},
    {"vci_", {"vercel", "[A-Za-z0-9]{20,}"}, redact_token},
    {"vca_", {"vercel", "[A-Za-z0-9]{20,}"}, redact_token},
    {"vcr_", {"vercel", "[A-Za-z0-9]{20,}"}, redact_token},
    {"vck_", {"vercel", "[A-Za-z0-9]{20,}"}, redact_token},
    {"sk_live_", {"stripe", "[A-Za-z0-9]{20,}"}, redact_token},
    {"sk_test_", {"stripe", "[A-Za-z0-9]{20,}"}, redact_token},
    {"rk_live_", {"stripe", "[A-Za-z0-9]{20,}"}, redact_token},
    {"rk_test_", {"stripe", "[A-Za-z0-9]{20,}"}, redact_token},
    {"whsec_", {"stripe webhook", "[A-Za-z0-9]{24,}"}, redact_token},
    {"pypi-", {"pypi", "[A-Za-z0-9_-]{50,}"}, redact_token},
    {"dop_v1_", {"digitalocean", "[a-f0-9]{64}"}, redact_token},
    {"doo_v1_", {"digitalocean", "[a-f0-9]{64}"}, redact_token},
    {"dor_v1_", {"digitalocean", "[a-f0-9]{64}"}, redact_token},
    {"shpat_", {"shopify", "[A-Za-z0-9]{32,}"}, redact_token},
    {"shpss_", {"shopify", "[A-Za-z0-9]{32,}"}, redact_token},
    {"shpca_", {"shopify", "[A-Za-z0-9]{32,}"}, redact_token},
    {"shppa_", {"shopify", "[A-Za-z0-9]{32,}"}, redact_token},
    {"SK", {"twilio", "[0-9a-fA-F]{32}"}, redact_token},
    {"ATATT3", {"atlassian", "[A-Za-z0-9_=-]{100,}"}, redact_token},
    {"ATCTT3", {"atlassian", "[A-Za-z0-9_=-]{100,}"}, redact_token},
    {"ATBB", {"bitbucket", "[A-Za-z0-9]{32,}"}, redact_token},
    {"PMAK-", {"postman", "[A-Za-z0-9]{24}-[A-Za-z0-9]{34}"}, redact_token},
    {"dp.", {"doppler", "(?:pt|st|sa|ct|scim|audit)\\.[A-Za-z0-9]{40,}"}, redact_token},
    {"ops_", {"1password", "ey[A-Za-z0-9+/=]{100,}"}, redact_token},
    {"cfk_", {"cloudflare", "[A-Za-z0-9]{40,}"}, redact_token},
    {"cfut_", {"cloudflare", "[A-Za-z0-9]{40,}"}, redact_token},
    {"cfat_", {"cloudflare", "[A-Za-z0-9]{40,}"}, redact_token},
    {"tskey-", {"tailscale", "[a-z]{2,20}-[A-Za-z0-9_]{8,}-[A-Za-z0-9_]{16,}"}, redact_token},
    {"GOCSPX-", {"google oauth", "[A-Za-z0-9_-]{24,}"}, redact_token},
    {"glptt-", {"gitlab", "[A-Za-z0-9_-]{20,}"}, redact_token},
    {"gldt-", {"gitlab", "[A-Za-z0-9_-]{20,}"}, redact_token},
    {"glrt-", {"gitlab", "[A-Za-z0-9_-]{20,}"}, redact_token},
    {"glcbt-", {"gitlab", "[A-Za-z0-9_-]{20,}"}, redact_token},
    {"glft-", {"gitlab", "[A-Za-z0-9_-]{20,}"}, redact_token},
    {"GR1348941", {"gitlab runner", "[A-Za-z0-9_-]{20,}"}, redact_token},
    {"sntrys_", {"sentry", "[A-Za-z0-9+/=_]{50,}"}, redact_token},
    {"sntryu_", {"sentry", "[a-f0-9]{64}"}, redact_token},
    {"NRAK-", {"new relic", "[A-Z0-9]{27}"}, redact_token},
    {"HRKU-", {"heroku", "[A-Za-z0-9_-]{30,}"}, redact_token},
    {"pscale_tkn_", {"planetscale", "[A-Za-z0-9_.-]{32,}"}, redact_token},
    {"pscale_pw_", {"planetscale", "[A-Za-z0-9_.-]{32,}"}, redact_token},
    {"sbp_", {"supabase", "[a-f0-9]{40}"}, redact_token},
    {"sk.eyJ", {"mapbox", R"re([A-Za-z0-9_-]{20,}\.[A-Za-z0-9_-]{20,})re"}, redact_token},
    {"AGE-SECRET-KEY-1", {"age", "[A-Z0-9]{58}"}, redact_token},
};

// The token rules grouped by the first byte of their prefix.
struct TokenIndex {
  std::array<bool, 256> is_first_byte{};
  std::array<std::vector<const StrictRule*>, 256> rules_by_first_byte;
};

const TokenIndex& token_index() {
  static const TokenIndex index = [] {
    TokenIndex built;
    for (const StrictRule& rule : TOKEN_RULES) {
      auto first = static_cast<unsigned char>(rule.prefix[0]);
      built.is_first_byte[first] = true;
      built.rules_by_first_byte[first].push_back(&rule);
    }
    return built;
  }();
  return index;
}

bool is_ascii_word_byte(unsigned char byte) {
  return byte == '_' || is_ascii_alnum(static_cast<char>(byte));
}

// A token prefix that starts a word.
std::optional<StrictCandidate> next_token_prefix(std::string_view text, std::size_t pos) {
  const TokenIndex& index = token_index();
  for (std::size_t i = pos; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (!index.is_first_byte[byte]) continue;
    if (i > 0) {
      auto before = static_cast<unsigned char>(text[i - 1]);
      if (before < 0x80 ? is_ascii_word_byte(before) : is_word_char_before(text, i)) continue;
    }
    std::string_view rest = text.substr(i);
    for (const StrictRule* rule : index.rules_by_first_byte[byte]) {
      if (rest.starts_with(rule->prefix)) return StrictCandidate{i, i + 1};
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Assignments: a name, ":", "=", ":=" or "=>", and a value on the same line.

constexpr std::array<std::string_view, 3> NPMRC_SECRET_KEYS = {"_authToken", "_auth", "_password"};

// Whether a name is written in a form the default rules do not read: with a
// camel-case hump, a dot, or a leading "_" or "-". Plain words and names
// joined by "_" or "-" are the default rules' business, and a plain word
// before a colon is as often prose ("Tokens: a list") as a key.
bool has_compound_form(std::string_view name) {
  if (name.front() == '_' || name.front() == '-' || name.find('.') != NPOS) return true;
  for (std::size_t i = 1; i < name.size(); ++i) {
    char before = name[i - 1];
    bool lower_or_digit = (before >= 'a' && before <= 'z') || (before >= '0' && before <= '9');
    if (lower_or_digit && name[i] >= 'A' && name[i] <= 'Z') return true;
  }
  return false;
}

// An npm configuration key stands at the start of a line or after the
// registry's ":".
bool is_npmrc_key_at(std::string_view text, std::size_t start, std::string_view name) {
  bool at_key_start = start == 0 || text[start - 1] == '\n' || text[start - 1] == ':';
  return at_key_start && std::find(NPMRC_SECRET_KEYS.begin(), NPMRC_SECRET_KEYS.end(), name) !=
                             NPMRC_SECRET_KEYS.end();
}

// A scanner that flags "_authToken=" reports every value after it, markers
// included, so the marker takes the place of the "=" as well.
bool redact_npmrc_value(const StrictMatch& m, std::string& out) {
  std::size_t start = static_cast<std::size_t>(m[1].data() - m.text.data());
  if (!is_npmrc_key_at(m.text, start, m[1]) || m[2].starts_with("$")) return false;
  out.append(m[1]).append(" ").append(REDACTED);
  return true;
}

bool redact_paired_value(const StrictMatch& m, std::string& out) {
  if (!is_strict_secret_name(unquoted(m[2])) || is_placeholder_value(unquoted(m[4]))) return false;
  out.append(m[1]).append(m[2]).append(m[3]);
  append_marker_for(m[4], out);
  return true;
}

bool redact_named_value(const StrictMatch& m, std::string& out) {
  std::string_view name = unquoted(m[1]);
  if (!has_compound_form(name) || !is_strict_secret_name(name) ||
      is_placeholder_value(unquoted(m[3])) || reads_as_prose_or_code(m[2], m[3]) || is_called(m)) {
    return false;
  }
  out.append(m[1]).append(m[2]);
  append_marker_for(m[3], out);
  return true;
}

constinit const StrictRule ASSIGNMENT_RULES[] = {
    {"",
     {"npmrc auth", R"re((_authToken|_auth|_password)[ \t]*=[ \t]*([^\s]+))re"},
     redact_npmrc_value},
    {"",
     {"name value pair",
      R"re((["']?(?i:name|key|parameter_?name|parameter_?key)["']?[ \t]*[:=][ \t]*)("[^"\r\n]*"|'[^'\r\n]*'|[A-Za-z0-9_.-]+)([ \t]*,?[ \t]*(?:\r?\n[ \t]*(?:-[ \t]+)?)?["']?(?i:value|parameter_?value)["']?[ \t]*[:=][ \t]*)("[^"\r\n]*"|'[^'\r\n]*'|[^\s,;}]+))re"},
     redact_paired_value},
    {"",
     {"secret key name",
      R"re(("[A-Za-z0-9_.-]+"|'[A-Za-z0-9_.-]+'|[A-Za-z0-9_.-]+)([ \t]*(?:=>|:=|[=:])[ \t]*)("[^"\r\n]*"|'[^'\r\n]*'|[^\s,;]+))re"},
     redact_named_value},
};

bool is_pair_name(std::string_view name) {
  if (name.size() > 14) return false;
  std::string lower;
  for (char c : name) {
    if (c != '_') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower == "name" || lower == "key" || lower == "parametername" || lower == "parameterkey";
}

// Every name the assignment rules take ends, before any trailing "_" or "-",
// in one of these words; checking the end alone keeps the scan cheap.
bool may_be_assignment_name(std::string_view name) {
  static constexpr std::array<std::string_view, 11> LAST_WORD_ENDS = {
      "password", "passwd",     "pwd",         "phrase", "secret", "token",
      "key",      "credential", "credentials", "cookie", "name"};
  std::size_t end = name.find_last_not_of("_-");
  if (end == NPOS) return false;
  name = name.substr(0, end + 1);
  auto folded_equal = [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  };
  for (std::string_view word : LAST_WORD_ENDS) {
    if (name.size() >= word.size() &&
        std::equal(name.end() - word.size(), name.end(), word.begin(), folded_equal)) {
      return true;
    }
  }
  return name.ends_with("_auth");
}

bool is_assignment_at(std::string_view text, std::size_t start, std::string_view name) {
  if (!may_be_assignment_name(name)) return false;
  return is_npmrc_key_at(text, start, name) || is_pair_name(name) ||
         (has_compound_form(name) && is_strict_secret_name(name));
}

// Where the name before the separator at `sep` starts, not before `pos`,
// together with the name itself (without quotes).
struct NameBefore {
  std::size_t start;
  std::string_view name;
};

std::optional<NameBefore> name_before(std::string_view text, std::size_t pos, std::size_t sep) {
  std::size_t end = sep;
  while (end > pos && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  char quote = end > pos && is_quote(text[end - 1]) ? text[end - 1] : '\0';
  std::size_t name_end = quote != '\0' ? end - 1 : end;
  std::size_t start = name_end;
  while (start > pos && is_name_char(text[start - 1])) --start;
  if (start == name_end) return std::nullopt;
  std::string_view name = text.substr(start, name_end - start);
  if (quote == '\0') return NameBefore{start, name};
  if (start == pos || text[start - 1] != quote) return std::nullopt;
  return NameBefore{start - 1, name};
}

std::optional<StrictCandidate> next_assignment(std::string_view text, std::size_t pos) {
  for (std::size_t i = pos; i < text.size(); ++i) {
    if (text[i] != ':' && text[i] != '=') continue;
    // "A::B" is a namespace path, not an assignment.
    if (text[i] == ':' &&
        ((i + 1 < text.size() && text[i + 1] == ':') || (i > 0 && text[i - 1] == ':'))) {
      continue;
    }
    std::optional<NameBefore> before = name_before(text, pos, i);
    if (before && is_assignment_at(text, before->start, before->name)) {
      return StrictCandidate{before->start, i + 1};
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Command-line flags: "--name value" or "--name=value".

bool redact_flag_value(const StrictMatch& m, std::string& out) {
  std::string_view value = unquoted(m[3]);
  if (!is_strict_secret_name(m[1]) || value.starts_with("-") || is_placeholder_value(value) ||
      reads_as_prose_or_code(m[2], m[3])) {
    return false;
  }
  out.append(m[1]).append(m[2]);
  append_marker_for(m[3], out);
  return true;
}

constinit const StrictRule FLAG_RULES[] = {
    {"",
     {"secret flag",
      R"re((--[A-Za-z][A-Za-z0-9_-]*)(=|[ \t]+)("[^"\r\n]*"|'[^'\r\n]*'|[^\s"'`;|&)]+))re"},
     redact_flag_value},
};

std::optional<StrictCandidate> next_long_flag(std::string_view text, std::size_t pos) {
  for (std::size_t i = find_bytes(text, "--", pos); i != NPOS; i = find_bytes(text, "--", i + 1)) {
    if (i + 2 >= text.size() || !is_ascii_letter(text[i + 2])) continue;
    if (i > 0 && (is_name_char(text[i - 1]) || is_word_char_before(text, i))) continue;
    return StrictCandidate{i, i + 1};
  }
  return std::nullopt;
}

constinit const StrictPass PASSES[] = {
    {"webhook urls", next_http_url, WEBHOOK_RULES},
    {"vendor tokens", next_token_prefix, TOKEN_RULES},
    {"assignments", next_assignment, ASSIGNMENT_RULES},
    {"flags", next_long_flag, FLAG_RULES},
};

}  // namespace

std::span<const StrictPass> strict_passes() { return PASSES; }

}  // namespace qor
