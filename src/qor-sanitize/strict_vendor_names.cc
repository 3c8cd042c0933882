#include "qor-sanitize/internal/strict_vendor_names.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-sanitize/internal/strict_names.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

constexpr std::size_t NPOS = std::string_view::npos;

// The shapes are the lengths and alphabets the vendors document or that
// their keys are seen to have; where a vendor has several kinds of key,
// each kind is a shape. Several rule sets go by the same facts, so a value
// that fits only a wider alphabet than the vendor's stays.
constexpr VendorRow VENDORS[] = {
    {"adafruit", "adafruit", "{b32}"},
    {"airtable", "airtable", "key{a14} pat{a14}.{h64}"},
    {"algolia", "algolia", "{a32}"},
    {"alibaba", "alibaba aliyun alicloud", "LTAI{a12-20} {a30}"},
    {"asana", "asana", "{a32} {d1-2}/{d10-20}:{a32} {d1-2}/{d10-20}/{d10-20}:{a32}"},
    {"beamer", "beamer", "b_{s44}"},
    {"bitbucket", "bitbucket", "{a32} {b64}"},
    {"bittrex", "bittrex", "{a32}"},
    {"codecov", "codecov", "{a32} {uuid}"},
    {"coinbase", "coinbase", "{b64}"},
    {"confluent", "confluent", "{u16} {s64}"},
    {"contentful", "contentful", "{b43}"},
    {"datadog", "datadog ddog dd", "{h32} {h40}"},
    {"defined networking", "definednetworking dnkey", "dnkey-{b26}-{b52}"},
    {"discord", "discord", "{b32} {h64} {b24-28}.{b6}.{b27-38}"},
    {"drone ci", "droneci drone", "{a32}"},
    {"dropbox", "dropbox", "{a15} sl.{s130-160} {a11}AAAAAAAAAA{s43}"},
    {"etsy", "etsy", "{l24}"},
    {"facebook", "facebook fb", "{h32} EAA{a100-300} {d15-16}|{b27-40}"},
    {"fastly", "fastly", "{b32}"},
    {"finicity", "finicity", "{a20} {h32}"},
    {"finnhub", "finnhub", "{l20}"},
    {"flickr", "flickr", "{h32}"},
    {"freshbooks", "freshbooks", "{l64}"},
    {"gitter", "gitter", "{b40}"},
    {"gocardless", "gocardless", "live_{s40} sandbox_{s40}"},
    {"heroku", "heroku", "{uuid}"},
    {"hubspot", "hubspot hapikey", "{uuid} pat-{l2-4}-{uuid}"},
    {"intercom", "intercom", "{s60}"},
    {"atlassian", "atlassian jira confluence", "{a24}"},
    {"kraken", "kraken", "{s80-90}"},
    {"kucoin", "kucoin", "{h24} {uuid}"},
    {"launchdarkly", "launchdarkly ld", "{b40} api-{uuid} sdk-{uuid} mob-{uuid}"},
    {"linkedin", "linkedin", "{a14} {a16}"},
    {"lob", "lob", "live_{h35} test_{h35} live_pub_{h31} test_pub_{h31}"},
    {"mailchimp", "mailchimp", "{h32}-us{d1-2}"},
    {"mailgun", "mailgun", "key-{h32} pubkey-{h32} {h32}-{h8}-{h8}"},
    {"mapbox", "mapbox", "pk.{b40-120}.{b22}"},
    {"mattermost", "mattermost", "{l26}"},
    {"messagebird", "messagebird", "{a25} {uuid}"},
    {"netlify", "netlify", "{b40-46}"},
    {"new york times", "nytimes nyt newyorktimes", "{b32}"},
    {"okta", "okta", "00{b40}"},
    {"plaid", "plaid",
     "{l24} {l30} access-sandbox-{uuid} access-development-{uuid} access-production-{uuid}"},
    {"rapidapi", "rapidapi", "{b50}"},
    {"sendbird", "sendbird", "{h40} {uuid}"},
    {"sendinblue", "sendinblue brevo", "xkeysib-{h64}-{a16}"},
    {"snyk", "snyk", "{uuid}"},
    {"squarespace", "squarespace", "{uuid}"},
    {"sumo logic", "sumologic sumo", "su{a12} {a64}"},
    {"travis ci", "travisci travis", "{a22}"},
    {"trello", "trello", "{h32} {h64} ATTA{a60-80}"},
    {"twitch", "twitch", "{l30}"},
    {"twitter", "twitter", "{a25} {a45} {a50} {d15-25}-{a20-40} AAAAAAAAAAAAAAAAAAAAAA{p80-120}"},
    {"typeform", "typeform", "tfp_{s40-70}"},
    {"yandex", "yandex", "AQVN{b35-38} YC{b38} t1.{s20-100}.{s86-88}"},
    {"zendesk", "zendesk", "{a40}"},
};

// Calls `visit` on each blank-separated item of `list` until it returns true.
template <typename Visit>
constexpr bool any_item(std::string_view list, Visit visit) {
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find(' ', start);
    if (end == NPOS) end = list.size();
    if (end > start && visit(list.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

constexpr std::size_t word_size(bool longest) {
  std::size_t found = longest ? 0 : NPOS;
  for (const VendorRow& row : VENDORS) {
    any_item(row.words, [&](std::string_view word) {
      found = (word.size() > found) == longest ? word.size() : found;
      return false;
    });
  }
  return found;
}

constexpr std::size_t LONGEST_WORD = word_size(true);
constexpr std::size_t SHORTEST_WORD = word_size(false);

constexpr bool words_are_lower_case_letters() {
  for (const VendorRow& row : VENDORS) {
    bool other = any_item(row.words, [](std::string_view word) {
      return !pattern_facts::are_lower_case_letters(std::array{word});
    });
    if (other) return false;
  }
  return true;
}
static_assert(words_are_lower_case_letters());

// For each length and first letter, the last letters of the vendor words
// with them: a word of a name is compared with the table only when its
// three facts fit, which almost no word does.
using WordEnds = std::array<std::array<std::uint32_t, 26>, LONGEST_WORD + 1>;

constexpr WordEnds word_ends() {
  WordEnds ends{};
  for (const VendorRow& row : VENDORS) {
    any_item(row.words, [&](std::string_view word) {
      ends[word.size()][word.front() - 'a'] |= std::uint32_t{1} << (word.back() - 'a');
      return false;
    });
  }
  return ends;
}

constexpr WordEnds WORD_ENDS = word_ends();

// Whether some vendor word has this length and these first and last
// letters, in any case.
bool may_be_vendor_word(std::size_t size, char first, char last) {
  first = ascii_lower(first);
  last = ascii_lower(last);
  return size >= SHORTEST_WORD && size <= LONGEST_WORD && is_ascii_lower(first) &&
         is_ascii_lower(last) &&
         (WORD_ENDS[size][first - 'a'] & (std::uint32_t{1} << (last - 'a'))) != 0;
}

// The row whose words hold `lower`, a word in lower case.
const VendorRow* row_of(std::string_view lower) {
  for (const VendorRow& row : VENDORS) {
    if (any_item(row.words, [lower](std::string_view word) { return word == lower; })) return &row;
  }
  return nullptr;
}

// Calls `visit` on each word of a name, until it returns true: the runs of
// letters and digits, split at camel-case humps as strict_names.h splits
// them.
template <typename Visit>
bool any_word(std::string_view name, Visit visit) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    bool separator = i == name.size() || !is_ascii_alnum(name[i]);
    bool hump = starts_camel_hump(name, i);
    if (!separator && !hump) continue;
    if (i > start && visit(name.substr(start, i - start))) return true;
    start = hump ? i : i + 1;
  }
  return false;
}

// Calls `visit` on the row of each vendor the name names, until it
// returns true: a word alone, or joined with the one or two before it.
// Most names name none, and are turned down by their words' lengths and
// end letters alone.
template <typename Visit>
bool any_named_vendor(std::string_view name, Visit visit) {
  constexpr std::size_t MOST_JOINED = 3;
  std::array<std::string_view, MOST_JOINED> recent{};  // the newest first
  return any_word(name, [&](std::string_view word) {
    recent = {word, recent[0], recent[1]};
    std::size_t size = 0;
    for (std::size_t oldest = 0; oldest < MOST_JOINED && !recent[oldest].empty(); ++oldest) {
      size += recent[oldest].size();
      if (size > LONGEST_WORD) return false;
      if (!may_be_vendor_word(size, recent[oldest].front(), word.back())) continue;
      std::array<char, LONGEST_WORD> joined;
      std::size_t filled = 0;
      for (std::size_t part = oldest + 1; part-- > 0;) {
        for (char c : recent[part]) joined[filled++] = ascii_lower(c);
      }
      const VendorRow* row = row_of(std::string_view(joined.data(), size));
      if (row != nullptr && visit(*row)) return true;
    }
    return false;
  });
}

constexpr bool in_class(char c, char kind) {
  switch (kind) {
    case 'a':
      return is_ascii_alnum(c);
    case 'l':
      return is_ascii_lower(c) || is_ascii_digit(c);
    case 'u':
      return is_ascii_upper(c) || is_ascii_digit(c);
    case 'h':
      return is_ascii_digit(c) || (c >= 'a' && c <= 'f');
    case 'x':
      return is_ascii_digit(c) || (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f');
    case 'd':
      return is_ascii_digit(c);
    case 'b':
      return is_ascii_alnum(c) || c == '_' || c == '-';
    case 's':
      return is_ascii_alnum(c) || c == '+' || c == '/' || c == '=' || c == '_' || c == '-';
    case 'p':
      return is_ascii_alnum(c) || c == '%';
    default:
      return false;
  }
}

constexpr std::string_view UUID_SHAPE = "{x8}-{x4}-{x4}-{x4}-{x12}";

bool is_uuid(std::string_view value) { return internal::has_shape(UUID_SHAPE, value); }

constexpr std::size_t parse_count(std::string_view digits) {
  std::size_t count = 0;
  for (char c : digits) count = count * 10 + static_cast<std::size_t>(c - '0');
  return count;
}

// What every vendor's token has: at least the length of the shortest
// shape, and only characters that some shape holds.
struct TokenFacts {
  std::size_t shortest = NPOS;
  std::array<bool, 256> chars{};
};

// The least length of a shape; marks its characters in `facts`.
constexpr std::size_t least_length(std::string_view shape, TokenFacts& facts) {
  std::size_t least = 0;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] != '{') {
      facts.chars[static_cast<unsigned char>(shape[i])] = true;
      ++least;
      continue;
    }
    std::size_t close = shape.find('}', i);
    std::string_view spec = shape.substr(i + 1, close - i - 1);
    i = close;
    if (spec == "uuid") {
      least += least_length(UUID_SHAPE, facts);
      continue;
    }
    std::string_view counts = spec.substr(1);
    least += parse_count(counts.substr(0, counts.find('-')));
    for (int c = 0; c < 0x80; ++c) {
      if (in_class(static_cast<char>(c), spec.front())) facts.chars[c] = true;
    }
  }
  return least;
}

constexpr TokenFacts token_facts() {
  TokenFacts facts;
  for (const VendorRow& row : VENDORS) {
    any_item(row.shapes, [&facts](std::string_view shape) {
      facts.shortest = std::min(facts.shortest, least_length(shape, facts));
      return false;
    });
  }
  return facts;
}

constexpr TokenFacts TOKEN_FACTS = token_facts();

// Words joined in camel or snake case ("ThisIsAName", "GENERATED_NAME")
// read as words, however long; a generated token of letters alone nearly
// always holds a capital letter on its own.
bool reads_as_words(std::string_view value) {
  return !any_word(value, [](std::string_view word) {
    bool capitalised = word.size() >= 2 && std::all_of(word.begin() + 1, word.end(),
                                                       [](char c) { return is_ascii_lower(c); });
    bool acronym = word.size() >= 2 &&
                   std::all_of(word.begin(), word.end(), [](char c) { return is_ascii_upper(c); });
    return !capitalised && !acronym &&
           !std::all_of(word.begin(), word.end(), [](char c) { return is_ascii_lower(c); });
  });
}

// A base64 token may start with "/", but its first part is no directory's
// name: "/srv/..." is a path, "/g=JWPWr-tk/..." is not.
bool reads_as_path_or_url(std::string_view value) {
  if (value.find("://") != NPOS) return true;
  std::size_t slash = value.find('/');
  if (slash == NPOS || value.substr(0, slash).find_first_not_of(".~") != NPOS) return false;
  std::size_t next = value.find('/', slash + 1);
  std::string_view directory = value.substr(slash + 1, next == NPOS ? NPOS : next - slash - 1);
  return !directory.empty() && std::all_of(directory.begin(), directory.end(), [](char c) {
    return is_ascii_lower(c) || is_ascii_digit(c) || c == '.' || c == '_' || c == '-';
  });
}

// Letters and digits mixed as a generated token mixes them. The mix is
// read first: most values a vendor's name stands before fail it.
bool reads_as_token(std::string_view value) {
  bool upper = false;
  bool lower = false;
  bool digit = false;
  for (char c : value) {
    upper = upper || is_ascii_upper(c);
    lower = lower || is_ascii_lower(c);
    digit = digit || is_ascii_digit(c);
  }
  if (int{upper} + int{lower} + int{digit} < 2 || (!digit && reads_as_words(value))) return false;
  return !is_placeholder_value(value) && !reads_as_path_or_url(value);
}

// Longer than any vendor's shape, so that the shapes' backtracking stays short.
constexpr std::size_t LONGEST_VALUE = 512;

}  // namespace

std::span<const VendorRow> vendor_rows() { return VENDORS; }

bool names_vendor(std::string_view name) {
  if (name.size() < SHORTEST_WORD) return false;
  return any_named_vendor(name, [](const VendorRow&) { return true; });
}

bool may_start_vendor_token(std::string_view text, std::size_t start) {
  if (start > text.size() || text.size() - start < TOKEN_FACTS.shortest) return false;
  std::string_view head = text.substr(start, TOKEN_FACTS.shortest);
  return std::all_of(head.begin(), head.end(),
                     [](char c) { return TOKEN_FACTS.chars[static_cast<unsigned char>(c)]; });
}

bool is_vendor_token(std::string_view name, std::string_view value) {
  if (value.empty() || value.size() > LONGEST_VALUE || !reads_as_token(value)) return false;
  bool uuid = is_uuid(value);
  return any_named_vendor(name, [value, uuid](const VendorRow& row) {
    return any_item(row.shapes, [value, uuid](std::string_view shape) {
      return (!uuid || shape == "{uuid}") && internal::has_shape(shape, value);
    });
  });
}

namespace internal {

bool has_shape(std::string_view shape, std::string_view value) {
  if (shape.empty()) return value.empty();
  if (shape.front() != '{') {
    return !value.empty() && value.front() == shape.front() &&
           has_shape(shape.substr(1), value.substr(1));
  }
  std::size_t close = shape.find('}');
  std::string_view spec = shape.substr(1, close - 1);
  std::string_view rest = shape.substr(close + 1);
  if (spec == "uuid") {
    return value.size() >= 36 && is_uuid(value.substr(0, 36)) && has_shape(rest, value.substr(36));
  }
  std::string_view counts = spec.substr(1);
  std::size_t dash = counts.find('-');
  std::size_t least = parse_count(counts.substr(0, dash));
  std::size_t most = dash == NPOS ? least : parse_count(counts.substr(dash + 1));
  std::size_t run = 0;
  while (run < most && run < value.size() && in_class(value[run], spec.front())) ++run;
  for (std::size_t taken = run + 1; taken > least; --taken) {
    if (has_shape(rest, value.substr(taken - 1))) return true;
  }
  return false;
}

}  // namespace internal

}  // namespace qor
