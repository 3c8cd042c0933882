#include "qor-sanitize/internal/strict_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-sanitize/internal/prefix_finder.h"
#include "qor-sanitize/internal/strict_names.h"
#include "qor-sanitize/internal/strict_vendor_names.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

namespace facts = pattern_facts;

constexpr std::string_view REDACTED = "[REDACTED]";
constexpr std::size_t NPOS = std::string_view::npos;

bool is_quote(char c) { return c == '"' || c == '\''; }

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
    bool letter = is_ascii_lower(value[i]);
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
bool is_called(const RuleMatch& m) {
  std::size_t next = m.text().find_first_not_of(" \t", m.end());
  return next != NPOS && m.text()[next] == '(';
}

// The marker in the value's own quotes, so that a quoted value stays a
// quoted string.
void append_marker_for(std::string_view value, std::string* out) {
  if (unquoted(value).size() + 2 == value.size()) {
    out->append(1, value.front()).append(REDACTED).append(1, value.front());
  } else {
    out->append(REDACTED);
  }
}

// ---------------------------------------------------------------------------
// Webhook URLs: the host and the path up to the hook stay, the rest of the
// path is the secret.

// A generic hook path counts only when it carries a token-like run, so that
// documentation URLs such as ".../webhooks/about-webhooks" stay.
void redact_tokenlike_hook_path(const RuleMatch& m, std::string* out) {
  std::size_t run = 0;
  for (char c : m[2]) {
    run = is_ascii_alnum(c) ? run + 1 : 0;
    if (run == 20) {
      out->append(m[1]).append(REDACTED);
      return;
    }
  }
  out->append(m[0]);
}

constexpr Rule WEBHOOK_RULES[] = {
    {"slack webhook",
     R"re((?i)\b(https?://hooks\.slack\.com/(?:services|workflows|triggers)/)([A-Za-z0-9_/-]+))re",
     "\\1[REDACTED]"},
    {"discord webhook",
     R"re((?i)\b(https?://(?:[a-z0-9-]+\.)*discord(?:app)?\.com/api/(?:v[0-9]+/)?webhooks/)([A-Za-z0-9_/-]+))re",
     "\\1[REDACTED]"},
    {"webhook url",
     R"re((?i)\b(https?://[^\t\n\f\r /?#]+/(?:[^\t\n\f\r /?#]+/)*?(?:hooks?|webhooks?|webhookb2|with/key)/)([^\t\n\f\r ?#"'<>()\[\]{}]+))re",
     redact_tokenlike_hook_path},
};

// Where a rule's scheme and what follows it start a word.
constexpr PrefixFinder<prefix_word_count(WEBHOOK_RULES)> WEBHOOK_SCHEMES(WEBHOOK_RULES);
static_assert(WEBHOOK_SCHEMES.complete());

// ---------------------------------------------------------------------------
// Vendor tokens: a literal prefix that starts a word, a body, and then no
// further word character.

// A placeholder in documentation ("ABIAXXXXXXXXXXXXXXXX", "sk_live_0000...",
// "A3-XXXXXX-XXXXXX-...") repeats one character, across the separators of
// its groups, more often in a row than a random body of any token alphabet
// here all but ever does.
bool holds_filler_run(std::string_view token) {
  constexpr std::size_t FILLER_RUN = 8;
  std::size_t run = 0;
  char repeated = '\0';
  for (char c : token) {
    if (!is_ascii_alnum(c)) continue;
    run = c == repeated ? run + 1 : 1;
    repeated = c;
    if (run == FILLER_RUN) return true;
  }
  return false;
}

void redact_token(const RuleMatch& m, std::string* out) {
  bool ends_a_word = !is_word_char_at(m.text(), m.end());
  out->append(ends_a_word && !holds_filler_run(m[0]) ? REDACTED : m[0]);
}

constexpr Rule TOKEN_RULES[] = {
    {"hugging face", R"re(\bhf_[A-Za-z0-9]{30,})re", redact_token},
    {"hugging face", R"re(\bapi_org_[A-Za-z]{34})re", redact_token},
    {"sendgrid", R"re(\bSG\.[A-Za-z0-9_-]{16,}\.[A-Za-z0-9_-]{16,})re", redact_token},
    {"linear", R"re(\blin_api_[A-Za-z0-9_]{32,})re", redact_token},
    {"docker", R"re(\bdckr_pat_[A-Za-z0-9_-]{20,})re", redact_token},
    {"docker", R"re(\bdckr_oat_[A-Za-z0-9_-]{20,})re", redact_token},
    {"figma", R"re(\bfigd_[A-Za-z0-9_-]{30,})re", redact_token},
    {"groq", R"re(\bgsk_[A-Za-z0-9]{40,})re", redact_token},
    {"notion", R"re(\bntn_[A-Za-z0-9]{40,})re", redact_token},
    {"notion", R"re(\bsecret_[A-Za-z0-9]{40,})re", redact_token},
    {"vault", R"re(\bhvs\.[A-Za-z0-9_-]{24,})re", redact_token},
    {"vault", R"re(\bhvb\.[A-Za-z0-9_-]{24,})re", redact_token},
    {"grafana", R"re(\bglsa_[A-Za-z0-9]{32}_[A-Fa-f0-9]{8})re", redact_token},
    {"grafana", R"re(\bglc_[A-Za-z0-9+/]{32,}={0,2})re", redact_token},
    {"slack app", R"re(\bxapp-[0-9]+-[A-Za-z0-9-]{20,})re", redact_token},
    {"slack refresh", R"re(\bxoxe-[0-9]+-[A-Za-z0-9-]{20,})re", redact_token},
    {"slack", R"re(\bxoxo-[A-Za-z0-9-]{20,})re", redact_token},
    {"vercel", R"re(\bvcp_[A-Za-z0-9]{20,})re", redact_token},
    {"vercel", R"re(\bvci_[A-Za-z0-9]{20,})re", redact_token},
    {"vercel", R"re(\bvca_[A-Za-z0-9]{20,})re", redact_token},
    {"vercel", R"re(\bvcr_[A-Za-z0-9]{20,})re", redact_token},
    {"vercel", R"re(\bvck_[A-Za-z0-9]{20,})re", redact_token},
    {"stripe", R"re(\bsk_live_[A-Za-z0-9]{20,})re", redact_token},
    {"stripe", R"re(\bsk_test_[A-Za-z0-9]{20,})re", redact_token},
    {"stripe", R"re(\brk_live_[A-Za-z0-9]{20,})re", redact_token},
    {"stripe", R"re(\brk_test_[A-Za-z0-9]{20,})re", redact_token},
    {"stripe webhook", R"re(\bwhsec_[A-Za-z0-9]{24,})re", redact_token},
    {"pypi", R"re(\bpypi-[A-Za-z0-9_-]{50,})re", redact_token},
    {"digitalocean", R"re(\bdop_v1_[a-f0-9]{64})re", redact_token},
    {"digitalocean", R"re(\bdoo_v1_[a-f0-9]{64})re", redact_token},
    {"digitalocean", R"re(\bdor_v1_[a-f0-9]{64})re", redact_token},
    {"shopify", R"re(\bshpat_[A-Za-z0-9]{32,})re", redact_token},
    {"shopify", R"re(\bshpss_[A-Za-z0-9]{32,})re", redact_token},
    {"shopify", R"re(\bshpca_[A-Za-z0-9]{32,})re", redact_token},
    {"shopify", R"re(\bshppa_[A-Za-z0-9]{32,})re", redact_token},
    {"postman", R"re(\bPMAK-[A-Za-z0-9]{24}-[A-Za-z0-9]{34})re", redact_token},
    {"doppler", R"re(\bdp\.(?:pt|st|sa|ct|scim|audit)\.[A-Za-z0-9]{40,})re", redact_token},
    {"1password", R"re(\bops_ey[A-Za-z0-9+/=]{100,})re", redact_token},
    {"1password", R"re(\bA3-[A-Z0-9]{6}-(?:[A-Z0-9]{11}|[A-Z0-9]{6}-[A-Z0-9]{5})-[A-Z0-9]{5}-[A-Z0-9]{5}-[A-Z0-9]{5})re", redact_token},
    {"cloudflare", R"re(\bcfk_[A-Za-z0-9]{40,})re", redact_token},
    {"cloudflare", R"re(\bcfut_[A-Za-z0-9]{40,})re", redact_token},
    {"cloudflare", R"re(\bcfat_[A-Za-z0-9]{40,})re", redact_token},
    {"cloudflare", R"re(\bv1\.0-[a-f0-9]{24}-[a-f0-9]{146})re", redact_token},
    {"tailscale", R"re(\btskey-[a-z]{2,20}-[A-Za-z0-9_]{8,}-[A-Za-z0-9_]{16,})re", redact_token},
    {"google oauth", R"re(\bGOCSPX-[A-Za-z0-9_-]{24,})re", redact_token},
    {"google oauth", R"re(\bya29\.[A-Za-z0-9_-]{30,})re", redact_token},
    {"gitlab", R"re(\bglptt-[A-Za-z0-9_-]{20,})re", redact_token},
    {"gitlab", R"re(\bgldt-[A-Za-z0-9_-]{20,})re", redact_token},
    {"gitlab", R"re(\bglrt-[A-Za-z0-9_-]{20,})re", redact_token},
    {"gitlab", R"re(\bglcbt-[A-Za-z0-9_-]{20,})re", redact_token},
    {"gitlab", R"re(\bglft-[A-Za-z0-9_-]{20,})re", redact_token},
    {"gitlab", R"re(\bglffct-[A-Za-z0-9_-]{20,})re", redact_token},
    {"gitlab", R"re(\bglimt-[A-Za-z0-9_-]{25,})re", redact_token},
    {"gitlab", R"re(\bglagent-[A-Za-z0-9_-]{50,})re", redact_token},
    {"gitlab", R"re(\bgloas-[A-Za-z0-9_-]{64,})re", redact_token},
    {"gitlab", R"re(\bglsoat-[A-Za-z0-9_-]{20,})re", redact_token},
    {"sentry", R"re(\bsntrys_[A-Za-z0-9+/=_]{50,})re", redact_token},
    {"sentry", R"re(\bsntryu_[a-f0-9]{64})re", redact_token},
    {"new relic", R"re(\bNRAK-[A-Z0-9]{27})re", redact_token},
    {"new relic", R"re(\bNRJS-[a-f0-9]{19})re", redact_token},
    {"new relic", R"re(\bNRII-[A-Za-z0-9_-]{32})re", redact_token},
    {"heroku", R"re(\bHRKU-[A-Za-z0-9_-]{30,})re", redact_token},
    {"planetscale", R"re(\bpscale_tkn_[A-Za-z0-9_.-]{32,})re", redact_token},
    {"planetscale", R"re(\bpscale_pw_[A-Za-z0-9_.-]{32,})re", redact_token},
    {"planetscale", R"re(\bpscale_oauth_[A-Za-z0-9_.-]{32,})re", redact_token},
    {"supabase", R"re(\bsbp_[a-f0-9]{40})re", redact_token},
    {"supabase", R"re(\bsb_secret_[A-Za-z0-9_-]{24,})re", redact_token},
    {"mapbox", R"re(\bsk\.eyJ[A-Za-z0-9_-]{20,}\.[A-Za-z0-9_-]{20,})re", redact_token},
    {"age", R"re(\bAGE-SECRET-KEY-1[A-Z0-9]{58})re", redact_token},
    {"adafruit", R"re(\baio_[A-Za-z0-9]{28})re", redact_token},
    {"adobe", R"re(\bp8e-[A-Za-z0-9]{32})re", redact_token},
    {"aiven", R"re(\bAVNU_[A-Za-z0-9+/=]{100,})re", redact_token},
    {"authress", R"re(\b(?:sc|ext|scauth|authress)_[a-z0-9]{5,30}\.[a-z0-9]{4,6}\.acc[_-][a-z0-9-]{10,32}\.[A-Za-z0-9+/_=-]{30,120})re", redact_token},
    {"aws bedrock", R"re(\bbedrock-api-key-[A-Za-z0-9+/=]{100,})re", redact_token},
    {"aws appsync", R"re(\bda2-[a-z0-9]{26})re", redact_token},
    {"amazon mws", R"re(\bamzn\.mws\.[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12})re", redact_token},
    {"brevo", R"re(\bxkeysib-[a-f0-9]{64}-[A-Za-z0-9]{16})re", redact_token},
    {"brevo", R"re(\bxsmtpsib-[a-f0-9]{64}-[A-Za-z0-9]{16})re", redact_token},
    {"buildkite", R"re(\bbkua_[a-f0-9]{40})re", redact_token},
    {"circleci", R"re(\bCCIP(?:AT|RJ)_[A-Za-z0-9]{22}_[a-f0-9]{40})re", redact_token},
    {"clojars", R"re(\bCLOJARS_[A-Za-z0-9]{60})re", redact_token},
    {"contentful", R"re(\bCFPAT-[A-Za-z0-9_-]{43})re", redact_token},
    // The "-" between the parts is theirs alone, which lets the finder pass
    // over "dnkey-dnkey-" without asking RE2 at each.
    {"defined networking", R"re(\bdnkey-[A-Za-z0-9=_]{26}-[A-Za-z0-9=_]{52})re", redact_token},
    {"deno", R"re(\bddp_[A-Za-z0-9]{36})re", redact_token},
    {"dropbox", R"re(\bsl\.[A-Za-z0-9._=-]{130,})re", redact_token},
    {"duffel", R"re(\bduffel_(?:test|live)_[A-Za-z0-9_=-]{43})re", redact_token},
    {"dynatrace", R"re(\bdt0[cs][01][1-8]\.[A-Z0-9]{24}\.[A-Z0-9]{64})re", redact_token},
    {"elevenlabs", R"re(\bsk_[a-f0-9]{48})re", redact_token},
    {"flutterwave", R"re(\bFLW(?:SEC|PUB)K(?:_TEST)?-[a-z0-9]{32}-X)re", redact_token},
    {"fly.io", R"re(\bfo1_[A-Za-z0-9_-]{43})re", redact_token},
    {"fly.io", R"re(\bfm1[ar]_[A-Za-z0-9+/]{100,}={0,3})re", redact_token},
    {"fly.io", R"re(\bfm2_[A-Za-z0-9+/]{100,}={0,3})re", redact_token},
    {"frame.io", R"re(\bfio-u-[A-Za-z0-9_=-]{64})re", redact_token},
    {"harness", R"re(\b[ps]at\.[A-Za-z0-9_-]{22}\.[A-Za-z0-9]{24}\.[A-Za-z0-9]{20})re", redact_token},
    {"hubspot", R"re(\bpat-(?:na|eu)[0-9]-[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12})re", redact_token},
    {"infracost", R"re(\bico-[A-Za-z0-9]{32})re", redact_token},
    {"intra42", R"re(\bs-s4t2(?:ud|af)-[a-f0-9]{64})re", redact_token},
    {"langsmith", R"re(\blsv2_(?:pt|sk)_[a-f0-9]{32}_[a-f0-9]{10})re", redact_token},
    {"mailersend", R"re(\bmlsn\.[a-f0-9]{64})re", redact_token},
    {"mailgun", R"re(\bkey-[a-f0-9]{32})re", redact_token},
    {"netlify", R"re(\bnfp_[A-Za-z0-9]{36})re", redact_token},
    {"octopus", R"re(\bAPI-[A-Z0-9]{26})re", redact_token},
    {"openshift", R"re(\bsha256~[A-Za-z0-9_-]{43})re", redact_token},
    {"perplexity", R"re(\bpplx-[A-Za-z0-9]{48})re", redact_token},
    {"pinecone", R"re(\bpcsk_[A-Za-z0-9_]{50,})re", redact_token},
    {"plaid", R"re(\baccess-(?:sandbox|development|production)-[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12})re", redact_token},
    {"prefect", R"re(\bpn[ub]_[A-Za-z0-9]{36})re", redact_token},
    {"pulumi", R"re(\bpul-[a-f0-9]{40})re", redact_token},
    {"razorpay", R"re(\brzp_(?:live|test)_[A-Za-z0-9]{14})re", redact_token},
    {"readme", R"re(\brdme_[a-z0-9]{70})re", redact_token},
    {"render", R"re(\brnd_[A-Za-z0-9]{32})re", redact_token},
    {"replicate", R"re(\br8_[A-Za-z0-9]{37})re", redact_token},
    {"resend", R"re(\bre_[A-Za-z0-9]{8}_[A-Za-z0-9]{24})re", redact_token},
    {"rubygems", R"re(\brubygems_[a-f0-9]{48})re", redact_token},
    {"scalingo", R"re(\btk-us-[A-Za-z0-9_-]{48})re", redact_token},
    {"segment", R"re(\bsgp_[A-Za-z0-9]{64})re", redact_token},
    {"settlemint", R"re(\bsm_(?:pat|aat|sat)_[A-Za-z0-9]{16})re", redact_token},
    {"shippo", R"re(\bshippo_(?:live|test)_[a-fA-F0-9]{40})re", redact_token},
    {"sonarqube", R"re(\bsq[upa]_[a-f0-9]{40})re", redact_token},
    {"sourcegraph", R"re(\bsgp_(?:[a-f0-9]{16}_|local_)?[a-f0-9]{40})re", redact_token},
    {"square", R"re(\bsq0atp-[A-Za-z0-9_-]{22})re", redact_token},
    {"square", R"re(\bsq0csp-[A-Za-z0-9_-]{43})re", redact_token},
    {"typeform", R"re(\btfp_[A-Za-z0-9_.=-]{59})re", redact_token},
    // The header's length lets the finder pass over "t1.t1.t1." without
    // asking RE2 at each.
    {"yandex", R"re(\bt1\.[A-Za-z0-9_-]{20,}={0,2}\.[A-Za-z0-9_-]{86}={0,2})re", redact_token},
    {"zoho", R"re(\b1000\.[a-f0-9]{32}\.[a-f0-9]{32})re", redact_token},
};

// A token prefix that starts a word, with enough of its body.
constexpr PrefixFinder<prefix_word_count(TOKEN_RULES)> TOKEN_PREFIXES(TOKEN_RULES);
static_assert(TOKEN_PREFIXES.complete());

// Tokens whose prefix is letters and digits alone ("AKCp", "eyJ") are
// found from letters. They have a finder of their own, so that each of the
// two looks for no more than the eight bytes that a scan compares sixteen
// bytes of text with at once (unicode_text.h); the one above looks only
// for punctuation. A prefix whose rarest byte is one that ordinary text
// holds thousands of times ("2", "c") costs every text a look at each.
constexpr Rule PLAIN_TOKEN_RULES[] = {
    {"databricks", R"re(\bdapi[a-h0-9]{32}(?:-[0-9]+)?)re", redact_token},
    {"grafana", R"re(\beyJrIjoi[A-Za-z0-9]{50,}={0,3})re", redact_token},
    {"twilio", R"re(\bSK[0-9a-fA-F]{32})re", redact_token},
    {"atlassian", R"re(\bATATT3[A-Za-z0-9_=-]{100,})re", redact_token},
    {"atlassian", R"re(\bATCTT3[A-Za-z0-9_=-]{100,})re", redact_token},
    {"bitbucket", R"re(\bATBB[A-Za-z0-9]{32,})re", redact_token},
    {"gitlab runner", R"re(\bGR1348941[A-Za-z0-9_-]{20,})re", redact_token},
    {"airtable", R"re(\bpat[A-Za-z0-9]{14}\.[a-f0-9]{64})re", redact_token},
    {"alibaba", R"re(\bLTAI[A-Za-z0-9]{12,20})re", redact_token},
    {"artifactory", R"re(\bAKCp[A-Za-z0-9]{69})re", redact_token},
    {"artifactory", R"re(\bcmVmdGtu[A-Za-z0-9]{56})re", redact_token},
    {"aws", R"re(\bA3T[A-Z0-9]{17})re", redact_token},
    {"aws", R"re(\bABIA[A-Z0-9]{16})re", redact_token},
    {"aws", R"re(\bACCA[A-Z0-9]{16})re", redact_token},
    {"aws bedrock", R"re(\bABSK[A-Za-z0-9+/]{100,}={0,2})re", redact_token},
    {"easypost", R"re(\bEZ[AT]K[A-Za-z0-9]{54})re", redact_token},
    {"facebook", R"re(\bEAA[A-Za-z0-9]{100,})re", redact_token},
    // A payload of real claims (a subject, an expiry) is longer than a
    // documentation example's ("{"some":"payload"}").
    {"jwt", R"re(\beyJ[A-Za-z0-9_-]{15,}\.eyJ[A-Za-z0-9_-]{27,}\.[A-Za-z0-9_-]{20,})re", redact_token},
    {"scaleway", R"re(\bSCW[A-Z0-9]{17})re", redact_token},
    {"square", R"re(\bEAAA[A-Za-z0-9_-]{60})re", redact_token},
    {"tencent", R"re(\bAKID[A-Za-z0-9]{32})re", redact_token},
    {"yandex", R"re(\bAQVN[A-Za-z0-9_-]{35,38})re", redact_token},
    {"yandex", R"re(\bYC[A-Za-z0-9_-]{38})re", redact_token},
};

constexpr PrefixFinder<prefix_word_count(PLAIN_TOKEN_RULES)> PLAIN_TOKEN_PREFIXES(PLAIN_TOKEN_RULES);
static_assert(PLAIN_TOKEN_PREFIXES.complete());

// Which of the two tables a token belongs in follows from its prefix
// words: the build fails naming a rule whose words belong in the other.
// Neither function is constexpr, so that a call at compile time is the
// compiler's message.
inline void a_prefix_with_punctuation_belongs_in_TOKEN_RULES(std::string_view label,
                                                             std::string_view word) {
  static_cast<void>(label);
  static_cast<void>(word);
}
inline void a_prefix_of_letters_and_digits_belongs_in_PLAIN_TOKEN_RULES(std::string_view label,
                                                                       std::string_view word) {
  static_cast<void>(label);
  static_cast<void>(word);
}

constexpr bool holds_punctuation(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return !is_ascii_alnum(c); });
}

constexpr bool prefixes_hold_punctuation(std::span<const Rule> rules, bool punctuation) {
  for (const Rule& rule : rules) {
    facts::Words words = facts::prefix(rule.pattern()).words;
    for (std::size_t i = 0; i < words.count; ++i) {
      if (holds_punctuation(words[i]) == punctuation) continue;
      if (punctuation) {
        a_prefix_of_letters_and_digits_belongs_in_PLAIN_TOKEN_RULES(rule.label(), words[i]);
      } else {
        a_prefix_with_punctuation_belongs_in_TOKEN_RULES(rule.label(), words[i]);
      }
      return false;
    }
  }
  return true;
}
static_assert(prefixes_hold_punctuation(TOKEN_RULES, true));
static_assert(prefixes_hold_punctuation(PLAIN_TOKEN_RULES, false));

// Whether a scan compares each block of text with all the anchors at once:
// it does for eight bytes at most.
constexpr bool is_found_in_blocks(const ByteSet& anchors) {
  std::size_t count = 0;
  for (int byte = 0; byte < 256; ++byte) count += anchors.contains(static_cast<char>(byte)) ? 1 : 0;
  return count <= 8;
}
static_assert(is_found_in_blocks(TOKEN_PREFIXES.anchors()));
static_assert(is_found_in_blocks(PLAIN_TOKEN_PREFIXES.anchors()));

// ---------------------------------------------------------------------------
// Assignments: a name, ":", "=", ":=" or "=>", and a value on the same line.

void redact_npmrc_value(const RuleMatch& m, std::string* out);
void redact_paired_value(const RuleMatch& m, std::string* out);
void redact_named_value(const RuleMatch& m, std::string* out);

// The rule that takes any name comes last, so that a pair's name or an npm
// key is not taken for a secret's.
constexpr std::size_t NPMRC_RULE = 0;
constexpr std::size_t PAIR_RULE = 1;
constexpr std::size_t NAMED_RULE = 2;

constexpr Rule ASSIGNMENT_RULES[] = {
    {"npmrc auth", R"re((_authToken|_auth|_password)[ \t]*=[ \t]*([^\t\n\f\r ]+))re",
     redact_npmrc_value},
    {"name value pair",
     R"re((["']?(?i:name|key|parameter_?name|parameter_?key)["']?[ \t]*[:=][ \t]*)("[^"\r\n]*"|'[^'\r\n]*'|[A-Za-z0-9_.-]+)([ \t]*,?[ \t]*(?:\r?\n[ \t]*(?:-[ \t]+)?)?["']?(?i:value|parameter_?value)["']?[ \t]*[:=][ \t]*)("[^"\r\n]*"|'[^'\r\n]*'|[^\t\n\f\r ,;}]+))re",
     redact_paired_value},
    {"secret key name",
     R"re(("[A-Za-z0-9_.-]+"|'[A-Za-z0-9_.-]+'|[A-Za-z0-9_.-]+)([ \t]*(?:=>|:=|[=:])[ \t]*)("[^"\r\n]*"|'[^'\r\n]*'|[^\t\n\f\r ,;]+))re",
     redact_named_value},
};

// The npm configuration keys whose values are secrets.
constexpr facts::Words NPMRC_KEYS = facts::words(facts::group(ASSIGNMENT_RULES[NPMRC_RULE].pattern(), 1), false);
static_assert(NPMRC_KEYS.whole && NPMRC_KEYS.count > 0);

// The names a pair's name stands under, and the pair names with "_" left
// out, which is how a name is compared with them.
constexpr facts::Words PAIR_NAMES = facts::words(
    facts::inner(facts::part(facts::group(ASSIGNMENT_RULES[PAIR_RULE].pattern(), 1), 1)), true);

constexpr facts::Words without_underscores(const facts::Words& words) {
  facts::Words stripped;
  for (std::size_t i = 0; i < words.count; ++i) {
    facts::Literal word;
    for (char c : words[i]) {
      if (c != '_') word.bytes[word.size++] = c;
    }
    if (!stripped.contains(word.view())) stripped.items[stripped.count++] = word;
  }
  return stripped;
}

constexpr facts::Words PAIR_NAMES_JOINED = without_underscores(PAIR_NAMES);
static_assert(PAIR_NAMES.whole && PAIR_NAMES.count > 0);

// Every word an assignment's name can end in, before any trailing "_" or
// "-": a word that names a secret, the key that a qualifier makes one, a
// pair's name, an npm key.
constexpr facts::Words assignment_name_ends() {
  facts::Words ends;
  for (std::string_view word : SECRET_WORDS) ends = facts::united(ends, facts::words(word, false));
  ends = facts::united(ends, facts::words(SECRET_KEY_WORD, false));
  ends = facts::united(ends, PAIR_NAMES);
  ends = facts::united(ends, facts::words(facts::group(ASSIGNMENT_RULES[NPMRC_RULE].pattern(), 1), true));
  return ends;
}

constexpr facts::Words ASSIGNMENT_NAME_ENDS = assignment_name_ends();
static_assert(!ASSIGNMENT_NAME_ENDS.overflow);

// For each byte, the words that end in it, in either case, as bits of
// their indices: most names end in a byte no word ends in, and the others
// are compared with a few words only.
static_assert(ASSIGNMENT_NAME_ENDS.count <= 64);

constexpr std::array<std::uint64_t, 256> words_by_last_byte() {
  std::array<std::uint64_t, 256> words{};
  for (std::size_t i = 0; i < ASSIGNMENT_NAME_ENDS.count; ++i) {
    char last = ASSIGNMENT_NAME_ENDS[i].back();
    words[static_cast<unsigned char>(last)] |= std::uint64_t{1} << i;
    if (is_ascii_lower(last)) {
      words[static_cast<unsigned char>(last - 'a' + 'A')] |= std::uint64_t{1} << i;
    }
  }
  return words;
}

constexpr std::array<std::uint64_t, 256> NAME_ENDS_BY_LAST_BYTE = words_by_last_byte();

// Whether a name is written in a form the default rules do not read: with a
// camel-case hump, a dot, or a leading "_" or "-". Plain words and names
// joined by "_" or "-" are the default rules' business, and a plain word
// before a colon is as often prose ("Tokens: a list") as a key.
bool has_compound_form(std::string_view name) {
  if (name.front() == '_' || name.front() == '-' || name.find('.') != NPOS) return true;
  for (std::size_t i = 1; i < name.size(); ++i) {
    char before = name[i - 1];
    if ((is_ascii_lower(before) || is_ascii_digit(before)) && is_ascii_upper(name[i])) return true;
  }
  return false;
}

// An npm configuration key stands at the start of a line or after the
// registry's ":".
bool is_npmrc_key_at(std::string_view text, std::size_t start, std::string_view name) {
  bool at_key_start = start == 0 || text[start - 1] == '\n' || text[start - 1] == ':';
  return at_key_start && NPMRC_KEYS.contains(name);
}

// A scanner that flags "_authToken=" reports every value after it, markers
// included, so the marker takes the place of the "=" as well.
void redact_npmrc_value(const RuleMatch& m, std::string* out) {
  if (!is_npmrc_key_at(m.text(), m.start(), m[1]) || m[2].starts_with("$")) {
    out->append(m[0]);
    return;
  }
  out->append(m[1]).append(" ").append(REDACTED);
}

void redact_paired_value(const RuleMatch& m, std::string* out) {
  if (!is_strict_secret_name(unquoted(m[2])) || is_placeholder_value(unquoted(m[4]))) {
    out->append(m[0]);
    return;
  }
  out->append(m[1]).append(m[2]).append(m[3]);
  append_marker_for(m[4], out);
}

// A value under a name that names a secret in a compound form, or under
// any name of a vendor whose token it looks like.
bool is_named_secret(const RuleMatch& m) {
  std::string_view name = unquoted(m[1]);
  std::string_view value = unquoted(m[3]);
  if (is_vendor_token(name, value)) return true;
  return has_compound_form(name) && is_strict_secret_name(name) && !is_placeholder_value(value) &&
         !reads_as_prose_or_code(m[2], m[3]) && !is_called(m);
}

void redact_named_value(const RuleMatch& m, std::string* out) {
  if (!is_named_secret(m)) {
    out->append(m[0]);
    return;
  }
  out->append(m[1]).append(m[2]);
  append_marker_for(m[3], out);
}

// A pair's name, compared in lower case with "_" left out.
bool is_pair_name(std::string_view name) {
  std::array<char, PAIR_NAMES.longest()> joined;
  if (name.size() > joined.size()) return false;
  std::size_t size = 0;
  for (char c : name) {
    if (c != '_') joined[size++] = ascii_lower(c);
  }
  return PAIR_NAMES_JOINED.contains(std::string_view(joined.data(), size));
}

// Every name the assignment rules take ends in one of their words;
// checking the end alone keeps the scan cheap.
bool may_be_assignment_name(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == '_' || name[end - 1] == '-')) --end;
  if (end == 0) return false;
  name = name.substr(0, end);
  auto folded_equal = [](char a, char b) { return ascii_lower(a) == b; };
  for (std::uint64_t words = NAME_ENDS_BY_LAST_BYTE[static_cast<unsigned char>(name.back())];
       words != 0; words &= words - 1) {
    std::string_view word = ASSIGNMENT_NAME_ENDS[static_cast<std::size_t>(std::countr_zero(words))];
    if (name.size() >= word.size() &&
        std::equal(name.end() - word.size(), name.end(), word.begin(), folded_equal)) {
      return true;
    }
  }
  return false;
}

// The shape of a name before a separator, read from the rule that takes
// any name: its characters, the quotes it may stand in, the blanks and the
// separators after it.
constexpr std::string_view NAME_GROUP = facts::group(ASSIGNMENT_RULES[NAMED_RULE].pattern(), 1);
constexpr std::string_view SEPARATOR_GROUP = facts::group(ASSIGNMENT_RULES[NAMED_RULE].pattern(), 2);
constexpr std::string_view VALUE_GROUP = facts::group(ASSIGNMENT_RULES[NAMED_RULE].pattern(), 3);
constexpr facts::CharClass NAME_CHARS = facts::chars_of(facts::alternative(NAME_GROUP, 2), false);
// The first character of each quoted form of a name or a value.
constexpr facts::CharClass opening_quotes(std::string_view group) {
  facts::CharClass quotes = facts::chars_of(facts::part(facts::alternative(group, 0), 0), false);
  quotes.add(facts::chars_of(facts::part(facts::alternative(group, 1), 0), false));
  return quotes;
}
constexpr facts::CharClass NAME_QUOTES = opening_quotes(NAME_GROUP);
constexpr facts::CharClass VALUE_QUOTES = opening_quotes(VALUE_GROUP);
constexpr facts::CharClass BLANKS = facts::chars_of(facts::part(SEPARATOR_GROUP, 0), false);
constexpr facts::Words SEPARATORS = facts::words(facts::part(SEPARATOR_GROUP, 1), false);
static_assert(SEPARATORS.whole && SEPARATORS.count > 0);

// Looked up a byte at a time, as every name before a separator is read.
constexpr ByteSet NAME_BYTES = facts::ascii_byte_set(NAME_CHARS);
constexpr ByteSet BLANK_BYTES = facts::ascii_byte_set(BLANKS);

bool is_name_char(char c) { return NAME_BYTES.contains(c); }
bool is_blank(char c) { return BLANK_BYTES.contains(c); }

// The bytes a separator starts with.
constexpr facts::CharClass separator_starts() {
  facts::CharClass starts;
  for (std::size_t i = 0; i < SEPARATORS.count; ++i) starts.add(static_cast<char32_t>(SEPARATORS[i][0]));
  return starts;
}
constexpr facts::CharClass SEPARATOR_STARTS = separator_starts();

// A name before a separator, and where the separator starts.
struct NamedSeparator {
  std::string_view name;
  std::size_t separator = 0;
};

// A name, or a name in quotes, that starts at `start`, is not the rest of a
// longer name, and is followed by blanks and a separator, but not by "::",
// a namespace path.
std::optional<NamedSeparator> name_at(std::string_view text, std::size_t start) {
  if (start >= text.size()) return std::nullopt;
  char quote = NAME_QUOTES.contains(text[start]) ? text[start] : '\0';
  if (quote == '\0' && start > 0 && is_name_char(text[start - 1])) return std::nullopt;
  std::size_t name_start = quote != '\0' ? start + 1 : start;
  std::size_t end = name_start;
  while (end < text.size() && is_name_char(text[end])) ++end;
  if (end == name_start) return std::nullopt;
  std::size_t after = end;
  if (quote != '\0') {
    if (after == text.size() || text[after] != quote) return std::nullopt;
    ++after;
  }
  while (after < text.size() && is_blank(text[after])) ++after;
  if (after == text.size() || !SEPARATOR_STARTS.contains(text[after])) return std::nullopt;
  if (text.substr(after).starts_with("::")) return std::nullopt;
  return NamedSeparator{text.substr(name_start, end - name_start), after};
}

// Where the value after the separator at `separator` starts, inside its
// quote. The rule prefers the longest separator: where it takes a shorter
// one, its value is the rest of the longer one alone.
std::size_t value_start(std::string_view text, std::size_t separator) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < SEPARATORS.count; ++i) {
    std::string_view word = SEPARATORS[i];
    if (text[separator] == word.front() && text.substr(separator).starts_with(word)) {
      longest = std::max(longest, word.size());
    }
  }
  std::size_t start = separator + longest;
  while (start < text.size() && is_blank(text[start])) ++start;
  if (start < text.size() && VALUE_QUOTES.contains(text[start])) ++start;
  return start;
}

bool is_assignment_at(std::string_view text, std::size_t start, const NamedSeparator& at) {
  std::string_view name = at.name;
  bool named = may_be_assignment_name(name) &&
               (is_npmrc_key_at(text, start, name) || is_pair_name(name) ||
                (has_compound_form(name) && is_strict_secret_name(name)));
  return named ||
         (may_start_vendor_token(text, value_start(text, at.separator)) && names_vendor(name));
}

// The assignment rules' start check: a name that names a secret in a form
// the default rules do not read, a pair's "name", an npm key, or a name of
// a vendor in any form before what may be its token.
bool is_assignment_start(std::string_view text, std::size_t start) {
  std::optional<NamedSeparator> at = name_at(text, start);
  return at && is_assignment_at(text, start, *at);
}

// Where the name before the separator at `sep` starts, not before `pos`:
// the start of its opening quote when it is quoted; npos without a name.
std::size_t name_start_before(std::string_view text, std::size_t pos, std::size_t sep) {
  std::size_t end = sep;
  while (end > pos && is_blank(text[end - 1])) --end;
  char quote = end > pos && NAME_QUOTES.contains(text[end - 1]) ? text[end - 1] : '\0';
  std::size_t name_end = quote != '\0' ? end - 1 : end;
  std::size_t start = name_end;
  while (start > pos && is_name_char(text[start - 1])) --start;
  if (start == name_end) return NPOS;
  if (quote == '\0') return start;
  if (start == pos || text[start - 1] != quote) return NPOS;
  return start - 1;
}

// Every name before a separator that the start check accepts: most names
// are not a secret's, and a pass would come back for each.
constexpr ByteSet SEPARATOR_START_BYTES = facts::ascii_byte_set(SEPARATOR_STARTS);

std::optional<Candidate> next_assignment(std::string_view text, std::size_t pos) {
  for (std::size_t i = SEPARATOR_START_BYTES.find_in(text, pos); i != NPOS;
       i = SEPARATOR_START_BYTES.find_in(text, i + 1)) {
    std::size_t start = name_start_before(text, pos, i);
    if (start != NPOS && is_assignment_start(text, start)) {
      Candidate candidate{start, i + 1};
      candidate.start_checked = true;
      return candidate;
    }
  }
  return std::nullopt;
}

constexpr CandidateFinder ASSIGNMENT_FINDER{next_assignment, &SEPARATOR_START_BYTES};

// ---------------------------------------------------------------------------
// Command-line flags: "--name value" or "--name=value".

// A value after a flag that names a secret, or after any flag of a vendor
// whose token it looks like.
bool is_flag_secret(const RuleMatch& m) {
  std::string_view value = unquoted(m[3]);
  if (is_vendor_token(m[1], value)) return true;
  return is_strict_secret_name(m[1]) && !value.starts_with("-") && !is_placeholder_value(value) &&
         !reads_as_prose_or_code(m[2], m[3]);
}

void redact_flag_value(const RuleMatch& m, std::string* out) {
  if (!is_flag_secret(m)) {
    out->append(m[0]);
    return;
  }
  out->append(m[1]).append(m[2]);
  append_marker_for(m[3], out);
}

constexpr Rule FLAG_RULES[] = {
    {"secret flag",
     R"re((--[A-Za-z][A-Za-z0-9_-]*)(=|[ \t]+)("[^"\r\n]*"|'[^'\r\n]*'|[^\t\n\f\r "'`;|&)]+))re",
     redact_flag_value},
};

// What a flag starts with, and the letter that follows.
constexpr std::string_view FLAG_START = FLAG_RULES[0].literal_prefix();
constexpr facts::CharClass FLAG_LETTER =
    facts::chars_of(facts::part(facts::group(FLAG_RULES[0].pattern(), 1), FLAG_START.size()), false);
static_assert(!FLAG_START.empty());

// A flag is not the rest of a name or a word.
bool is_flag_start(std::string_view text, std::size_t start) {
  return start == 0 || (!is_name_char(text[start - 1]) && !is_word_char_before(text, start));
}

constexpr ByteSet FLAG_FIRST_BYTES{FLAG_START.substr(0, 1)};

std::optional<Candidate> next_long_flag(std::string_view text, std::size_t pos) {
  std::size_t found = FLAG_FIRST_BYTES.find_if(text, pos, [text](std::size_t at) {
    std::size_t letter = at + FLAG_START.size();
    return letter < text.size() && text.substr(at).starts_with(FLAG_START) &&
           FLAG_LETTER.contains(text[letter]) && is_flag_start(text, at);
  });
  if (found == NPOS) return std::nullopt;
  return Candidate{found, found + 1};
}

constexpr CandidateFinder FLAG_FINDER{next_long_flag, &FLAG_FIRST_BYTES};

constinit const Pass PASSES[] = {
    {"webhook urls", PREFIX_CANDIDATES<WEBHOOK_SCHEMES>, WEBHOOK_RULES},
    {"vendor tokens", PREFIX_CANDIDATES<TOKEN_PREFIXES>, TOKEN_RULES},
    {"vendor tokens without punctuation", PREFIX_CANDIDATES<PLAIN_TOKEN_PREFIXES>,
     PLAIN_TOKEN_RULES},
    {"assignments", ASSIGNMENT_FINDER, ASSIGNMENT_RULES, is_assignment_start},
    {"flags", FLAG_FINDER, FLAG_RULES, is_flag_start},
};

}  // namespace

std::span<const Pass> strict_passes() { return PASSES; }

}  // namespace qor
