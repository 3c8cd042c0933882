/*
 * Turns the sanitizer's redaction rules into units of text meant to be costly to scan. Rules are
 * gathered from the passes and some named constants, their literal words are read out of the
 * patterns, and a collector builds named units from those words, then adds shapes tied to no
 * single rule. It keeps the first of equal units, so rules are added before table shapes. A unit
 * becomes text only when it is repeated and cut to a byte count.
 */
#include "sanitize_families.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "qor-sanitize/internal/pass.h"
#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-sanitize/internal/rules.h"
#include "qor-sanitize/internal/strict_rules.h"
#include "qor-text/unicode_text.h"

namespace qor::bench {
namespace {

namespace facts = pattern_facts;

// Every rule of both profiles.
std::vector<const Rule*> all_rules() {
  // The pointers are used after these loops end, so they must refer to rules that outlive them. A
  // rule listed twice does no harm, since its units are later dropped as duplicates.
  std::vector<const Rule*> rules;
  for (const Rule& rule : INVISIBLE_PASS.rules()) rules.push_back(&rule);
  rules.push_back(&YAML_BLOCK_HEADER);
  rules.push_back(&YAML_BLOCK_INDICATOR);
  for (const Pass& pass : default_passes()) {
    for (const Rule& rule : pass.rules()) rules.push_back(&rule);
  }
  for (const Rule* rule : {&KEY_NAME_CLIENT_KEY, &KEY_NAME_SECRET, &KEY_NAME_TOKEN, &KEY_NAME_AUTH,
                           &KEY_NAME_KEYS}) {
    rules.push_back(rule);
  }
  for (const Pass& pass : strict_passes()) {
    for (const Rule& rule : pass.rules()) rules.push_back(&rule);
  }
  return rules;
}

// Appends words not yet in the list and keeps their order, because the first one names most of the
// rule's families. A set that overflowed adds nothing.
void add_words(const facts::Words& words, std::vector<std::string>* out) {
  if (words.overflow) return;
  for (std::size_t i = 0; i < words.count; ++i) {
    std::string word(words[i]);
    if (!word.empty() && std::find(out->begin(), out->end(), word) == out->end()) {
      out->push_back(word);
    }
  }
}

// The words of every group of `fragment`, at every depth.
void add_group_words(std::string_view fragment, bool fold, std::vector<std::string>* out) {
  for (std::size_t i = 0; i < fragment.size();) {
    if (fragment[i] == '|' || fragment[i] == ')') {
      ++i;
      continue;
    }
    facts::Element e = facts::element_at(fragment, i);
    // Ends the walk of this fragment only; words found so far are kept.
    if (e.kind == facts::Element::Kind::UNKNOWN) return;
    if (e.kind == facts::Element::Kind::GROUP) {
      // Folding is inherited: a group inside a folding one is read as folding too.
      add_words(facts::words(e.inner, fold || e.folds), out);
      add_group_words(e.inner, fold || e.folds, out);
    }
    i = e.end;
  }
}

// The literal words of a rule: those its matches begin with, then those of
// its groups.
std::vector<std::string> literals_of(const Rule& rule) {
  std::vector<std::string> literals;
  facts::Prefix prefix = facts::prefix(rule.pattern());
  // Prefix words go in first so that front() in add_rule is a word matches begin with, whenever
  // the prefix yields one.
  add_words(prefix.words, &literals);
  add_group_words(facts::body(rule.pattern()), prefix.fold, &literals);
  return literals;
}

// A character of a class that a body is likely made of.
char body_char(const facts::CharClass& chars) {
  for (char c : std::string_view("aA0")) {
    if (chars.contains(c)) return c;
  }
  std::array<char, 128> members = chars.ascii_members();
  // A class with no ASCII member falls back to 'a'.
  return chars.ascii_count() != 0 ? members[0] : 'a';
}

// `word` with its last letter changed to the next one.
std::string one_letter_off(std::string word) {
  // Searches from the end past digits and punctuation: "key_1" becomes "kez_1". A word without
  // letters comes back unchanged.
  for (std::size_t i = word.size(); i > 0; --i) {
    char& c = word[i - 1];
    if (is_ascii_letter(c)) {
      c = c == 'z' ? 'a' : c == 'Z' ? 'A' : static_cast<char>(c + 1);
      break;
    }
  }
  return word;
}

// The word as a family name shows it: control and non-ASCII bytes escaped.
std::string printable(std::string_view text) {
  std::string shown;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown.push_back(c);
    } else {
      static constexpr char HEX[] = "0123456789ABCDEF";
      shown.append("\\x").push_back(HEX[byte >> 4]);
      shown.push_back(HEX[byte & 0xF]);
    }
  }
  return shown;
}

std::string code_point_name(char32_t c) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string name = "U+";
  // Shifts of 12, 8, 4 and 0 pick the digits from the top: 0x200B gives U+200B.
  for (int shift = 12; shift >= 0; shift -= 4) name.push_back(HEX[(c >> shift) & 0xF]);
  return name;
}

std::string encoded(char32_t c) {
  std::string text;
  utf8::append(c, text);
  return text;
}

// Collects families in the order added, while units_ remembers the texts already used. Call take()
// last, since it moves the list out.
class Families {
 public:
  void add(std::string name, std::string unit) {
    // An empty unit must not get in, or family_text would loop forever without growing. Duplicates
    // are judged by unit alone, so the first name given to a text stays.
    if (unit.empty() || !units_.insert(unit).second) return;
    families_.push_back({std::move(name), std::move(unit)});
  }

  // The shapes of one rule.
  void add_rule(const Rule& rule) {
    std::vector<std::string> literals = literals_of(rule);
    if (literals.empty()) return;
    const std::string& word = literals.front();
    const std::string& longest =
        *std::max_element(literals.begin(), literals.end(),
                          [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    std::string name = std::string(rule.label()) + " \"" + printable(word) + "\"";
    add(name + " repeated", word);
    add(name + " and a blank", word + " ");
    add(std::string(rule.label()) + " \"" + printable(longest) + "\" and a line break",
        longest + "\n");
    add(name + " one letter off", one_letter_off(word) + "=x\n");
    facts::Prefix prefix = facts::prefix(rule.pattern());
    // Zero covers both an unknown rest and one that may be empty; either way the value shape below
    // is used.
    std::size_t body_min = prefix.rest_known ? facts::min_chars(prefix.rest) : 0;
    if (body_min > 0) {
      facts::CharClass body = facts::chars_of(prefix.rest, prefix.fold);
      // A minimum of 20 gives the word, 19 body characters and a blank. A minimum of 1 leaves no
      // body, so the unit equals the one with a blank above and add drops it.
      add(name + " with a body one short", word + std::string(body_min - 1, body_char(body)) + " ");
    } else {
      add(name + " with a value", word + "=x ");
    }
  }

  void add_table_shapes() {
    facts::Ranges invisible = facts::class_ranges(INVISIBLE_CHARS.pattern());
    for (std::size_t r = 0; r < invisible.count; ++r) {
      // Only the two ends of a range are tried; for a range of one character they coincide and the
      // second is dropped.
      for (char32_t c : {invisible.first[r], invisible.last[r]}) {
        add("run of invisible " + code_point_name(c), encoded(c));
      }
    }
    for (const CodePointRange& range : WHITE_SPACE_RANGES) {
      for (char32_t c = range.first; c <= range.last; ++c) {
        add("run of white space " + code_point_name(c), encoded(c));
        add("label, white space " + code_point_name(c) + " and a separator",
            "password" + encoded(c) + "=" + encoded(c));
      }
    }
    for (std::string_view quoted :
         {"\"", "'", "\\", "\\\"", "\"\\", "\"a\":", "\"a\": \"", "{\"a\": {\"b\": \"",
          "\"\\\\\"", "password=\"", "password='", "\"password\": \"\\", "\"a\\\"b\": \"c\\\"",
          "'\"'\"", "`", "\"\"\"", "\"key\"\n:\n\"", "['\"", "\"\\u00"}) {
      add("quotes and escapes " + printable(quoted), std::string(quoted));
    }
    // Eight separators by six names make 48 units, each breaking the line where a value would
    // stand.
    for (std::string_view separator : {":", "=", ":=", "=>", ": ", "= ", " :", "\t=\t"}) {
      for (std::string_view name : {"x", "password", "DB_TOKEN", "Cookie", "apiKey", "--token"}) {
        add("separator " + printable(separator) + " ending a line after " + std::string(name),
            std::string(name) + std::string(separator) + "\n");
      }
    }
    // At 4096 parts of five characters the plain name is 20,480 characters long; the near one, at
    // 15 a part, is 61,440.
    for (std::size_t parts : {8, 64, 4096}) {
      std::string name;
      for (std::size_t i = 0; i < parts; ++i) name += "ABCD_";
      add("variable of " + std::to_string(parts) + " parts without a keyword", name + "X=x\n");
      std::string near;
      for (std::size_t i = 0; i < parts; ++i) near += "MYTOKENS_SECRE_";
      add("variable of " + std::to_string(parts) + " parts near a keyword", near + "X=x\n");
      add("variable of " + std::to_string(parts) + " parts with a keyword", name + "TOKEN=x\n");
    }
    // With no separator or line break, repetition makes the whole text one unbroken name.
    add("variable without an end", "ABCD_");
  }

  std::vector<Family> take() { return std::move(families_); }

 private:
  std::vector<Family> families_;
  std::set<std::string> units_;
};

}  // namespace

std::vector<Family> generated_families() {
  Families families;
  for (const Rule* rule : all_rules()) families.add_rule(*rule);
  families.add_table_shapes();
  return families.take();
}

std::string family_text(const Family& family, std::size_t bytes) {
  std::string text;
  // The loop overshoots by less than one unit, so this room avoids regrowth.
  text.reserve(bytes + family.unit.size());
  while (text.size() < bytes) text += family.unit;
  // Back to the start of the character that would be cut.
  while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  // The result can be shorter than asked: a three-byte character repeated for 4 bytes gives 6, the
  // cut moves back from 4 to 3, and one whole character remains.
  text.resize(bytes);
  return text;
}

}  // namespace qor::bench
