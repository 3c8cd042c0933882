// The candidate finder of a pass whose rules' matches all begin with a few
// words: vendor token prefixes, the boundary of a private key, the
// parameter names of a query, the schemes of a webhook URL. Everything it
// knows it reads from the rules' patterns at compile time (pattern_facts.h):
// the words, whether a "\b" opens the pattern, and which characters, and at
// least how many, follow the words.
//
// Each word is found from one of its bytes, its anchor, picked to be rare in
// ordinary text: punctuation first, then upper-case letters, digits, and
// lower-case letters from the least common; a word that folds case is found
// from a byte that is not a letter. Among equally rare bytes, a word takes
// one that no copy of itself stands beside, and the one most other words
// can share, so that a table of many prefixes is found from few bytes. The
// anchors of all words are looked for sixteen bytes at a time, and at each
// one the byte beside it picks the few words that can stand there before
// any is spelled. A word is a candidate where it starts a word of the text
// when its rule asks for that, and where enough characters of the right
// kind follow it.

#ifndef QOR_SANITIZE_INTERNAL_PREFIX_FINDER_H_
#define QOR_SANITIZE_INTERNAL_PREFIX_FINDER_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "qor-sanitize/internal/folded_text.h"
#include "qor-sanitize/internal/pass.h"
#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-text/unicode_text.h"

namespace qor {

// How many words the rules' matches begin with, all told.
constexpr std::size_t prefix_word_count(std::span<const Rule> rules) {
  std::size_t count = 0;
  for (const Rule& rule : rules) count += pattern_facts::prefix(rule.pattern()).words.count;
  return count;
}

template <std::size_t WORDS>
class PrefixFinder {
 public:
  constexpr explicit PrefixFinder(std::span<const Rule> rules) : anchors_(collect(rules)) {}

  // Whether every rule could be read: each has words, none empty, and each
  // word that folds case has a byte that is not a letter.
  constexpr bool complete() const { return complete_; }

  // The bytes the finder looks for: every word holds one of them.
  constexpr const ByteSet& anchors() const { return anchors_; }

  std::optional<Candidate> next(std::string_view text, std::size_t pos) const {
    constexpr std::size_t NONE = std::string_view::npos;
    std::size_t best = NONE;
    std::size_t first_rule = 0;
    std::size_t last_rule = 0;
    anchors_.find_if(text, pos, [&](std::size_t at) {
      // A word found at a later anchor may start before `best`, up to the
      // largest distance of an anchor from its word's start: in letters,
      // or where a folding letter may stand between, in bytes.
      if (best != NONE && at > best + max_anchor_letters_ &&
          (at > best + max_anchor_offset_ || is_ascii(text.substr(best, at - best)))) {
        return true;
      }
      const Slot& slot = slots_[slot_of_[static_cast<unsigned char>(text[at])]];
      std::size_t begin = slot.all_begin;
      std::size_t end = slot.all_end;
      if (slot.side != Slot::Side::NONE) {
        bool after = slot.side == Slot::Side::AFTER;
        if (after ? at + 1 >= text.size() : at == 0) return false;
        auto beside = static_cast<unsigned char>(text[after ? at + 1 : at - 1]);
        begin = slot.beside_begin[beside];
        end = slot.beside_begin[beside + 1];
      }
      std::size_t body = NONE;
      std::size_t start = NONE;
      bool started = false;
      for (std::size_t i = begin; i < end; ++i) {
        const Entry& entry = entries_[index_[i]];
        // Words spelled alike stand together, and are spelled out once.
        if (i == begin || !entry.spelled_as_previous) {
          body = entry.body_at(text, pos, at);
          started = false;
        }
        if (body == NONE || !entry.has_body(text, body)) continue;
        if (!started) {
          start = entry.start_at(text, pos, at);
          started = true;
        }
        if (start == NONE || start > best) continue;
        if (start < best) {
          best = start;
          first_rule = last_rule = entry.rule;
        } else {
          first_rule = std::min(first_rule, entry.rule);
          last_rule = std::max(last_rule, entry.rule);
        }
      }
      return false;
    });
    if (best == NONE) return std::nullopt;
    return Candidate{best, best + 1, Candidate::Kind::ANCHORED, first_rule, last_rule};
  }

 private:
  // The most anchor bytes a finder tells apart.
  static constexpr std::size_t MAX_SLOTS = 16;

  // The entries of one anchor byte, in index_: all of them, and, when every
  // word has a byte on the same side of its anchor, those that may have
  // each byte there.
  struct Slot {
    enum class Side : std::uint8_t { NONE, AFTER, BEFORE };

    Side side = Side::NONE;
    std::uint16_t all_begin = 0;
    std::uint16_t all_end = 0;
    std::array<std::uint16_t, 257> beside_begin{};
  };

  static constexpr std::size_t NEVER = ~std::size_t{0};

  // Bytes of a word on one side of its anchor that every spelling of the
  // word puts at fixed offsets from it: those up to the first letter that
  // folds to a longer character, each compared with its case bit set where
  // the word folds a letter.
  struct Probe {
    static constexpr std::size_t MAX_BYTES = 4;

    std::array<char, MAX_BYTES> bytes{};
    std::array<char, MAX_BYTES> case_bits{};
    std::size_t size = 0;

    // Whether the text holds the bytes after or before the anchor at `at`.
    bool matches(std::string_view text, std::size_t at, bool after) const {
      for (std::size_t k = 0; k < size; ++k) {
        if (after ? at + 1 + k >= text.size() : at < k + 1) return false;
        char c = text[after ? at + 1 + k : at - 1 - k];
        if (static_cast<char>(c | case_bits[k]) != bytes[k]) return false;
      }
      return true;
    }
  };

  // The probes of a word read as one machine word of the text around the
  // anchor, so that most words of a crowded slot are turned down by one
  // compare: every byte of the probe after the anchor, and as many of the
  // probe before it as the window has room for.
  struct Window {
    static constexpr std::size_t SIZE = 8;

    std::uint64_t bytes = 0;
    std::uint64_t case_bits = 0;
    std::uint64_t mask = 0;
    std::size_t before = 0;  // bytes before the anchor, all of them probed

    // Whether the text holds the whole window around the anchor at `at`.
    bool fits(std::string_view text, std::size_t at) const {
      return at >= before && text.size() - at >= SIZE - before;
    }

    // Whether the bytes around the anchor at `at`, which fit, are the
    // probes' as far as the window reaches.
    bool matches(std::string_view text, std::size_t at) const {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at - before, sizeof word);
      return ((word | case_bits) & mask) == bytes;
    }

    static constexpr Window of(const Probe& after, const Probe& before) {
      static_assert(Probe::MAX_BYTES < SIZE);
      Window window;
      window.before = std::min(before.size, SIZE - 1 - after.size);
      auto put = [&window](std::size_t i, char byte, char case_bit) {
        std::size_t shift = 8 * (std::endian::native == std::endian::little ? i : SIZE - 1 - i);
        window.bytes |= std::uint64_t{static_cast<unsigned char>(byte)} << shift;
        window.case_bits |= std::uint64_t{static_cast<unsigned char>(case_bit)} << shift;
        window.mask |= std::uint64_t{0xFF} << shift;
      };
      for (std::size_t k = 0; k < after.size; ++k) {
        put(window.before + 1 + k, after.bytes[k], after.case_bits[k]);
      }
      for (std::size_t k = 0; k < window.before; ++k) {
        put(window.before - 1 - k, before.bytes[k], before.case_bits[k]);
      }
      return window;
    }
  };

  // One element of what follows a word: a character or a class, taken
  // `min` to `max` times.
  struct Step {
    pattern_facts::CharClass chars;
    std::size_t min = 0;
    std::size_t max = 0;
  };

  // The most leading elements of a body a word's check follows.
  static constexpr std::size_t MAX_STEPS = 6;
  // How far a check follows one element before it leaves the rest to RE2,
  // so that a candidate costs a bounded look however long its run.
  static constexpr std::size_t STEP_REACH = 64;

  struct Entry {
    pattern_facts::Literal word;
    std::size_t anchor = 0;  // offset of the anchor in the word
    bool fold = false;
    bool boundary = false;
    std::size_t rule = 0;  // its index in the finder's rules
    // Whether the entry before it in its slot is the same word, spelled
    // out the same way.
    bool spelled_as_previous = false;
    Probe after_anchor;
    Probe before_anchor;
    Window window;
    // The body's leading elements. Each but the last is followed by what
    // cannot begin with a character it takes, so its run ends where every
    // match ends it; so is the last when `next_known`, else it is checked
    // for its fewest characters only.
    std::array<Step, MAX_STEPS> steps{};
    std::size_t step_count = 0;
    bool next_known = false;
    // When `next_known`, what the character after the runs must be.
    pattern_facts::CharClass next;
    // What follows the runs, or the last step's fewest characters: at least
    // `tail_min` characters of `tail`.
    pattern_facts::CharClass tail;
    std::size_t tail_min = 0;

    constexpr bool spelled_like(const Entry& other) const {
      return word.view() == other.word.view() && anchor == other.anchor && fold == other.fold &&
             boundary == other.boundary;
    }

    // Where the body after this word starts, with its anchor at `at` and
    // its start not before `pos`: where the word is spelled from its anchor
    // on, and, unless it folds case, whole and at a word's start. Npos
    // when it is not.
    std::size_t body_at(std::string_view text, std::size_t pos, std::size_t at) const {
      std::string_view spelled = word.view();
      // Each letter before the anchor takes a byte at least.
      if (at < pos + anchor) return std::string_view::npos;
      // Most words of a crowded slot part from the text within a few bytes
      // of the anchor.
      if (window.fits(text, at) ? !window.matches(text, at)
                                 : !after_anchor.matches(text, at, true) ||
                                       !before_anchor.matches(text, at, false)) {
        return std::string_view::npos;
      }
      if (fold) {
        // A side its probe covers whole is spelled already.
        std::size_t rest = after_anchor.size + 1 == spelled.size() - anchor
                               ? spelled.size() - anchor
                               : folded_word_at(text, at, spelled.substr(anchor));
        return rest == 0 ? std::string_view::npos : at + rest;
      }
      std::size_t start = at - anchor;
      // The first byte alone tells most words of a crowded slot apart,
      // without a call to compare the rest.
      if (text[start] != spelled[0] || text.substr(start, spelled.size()) != spelled ||
          (boundary && !is_word_boundary(text, start))) {
        return std::string_view::npos;
      }
      return start + spelled.size();
    }

    // Where this word starts, with its anchor at `at` where `body_at` found
    // it: a word that folds case is spelled back from its anchor, and its
    // start checked, only where a body follows it, since words that share
    // the letters before their anchor ("http" of each URL) mostly part
    // after it. Npos when it does not start there.
    std::size_t start_at(std::string_view text, std::size_t pos, std::size_t at) const {
      if (!fold) return at - anchor;
      std::size_t start = window.before == anchor
                              ? at - anchor
                              : folded_word_ending_at(text, pos, at, word.view().substr(0, anchor));
      if (start == std::string_view::npos || (boundary && !is_word_boundary(text, start))) {
        return std::string_view::npos;
      }
      return start;
    }

    // Whether a body can follow at `i`: each step's run as long as the
    // step allows, the character after them, then the tail.
    bool has_body(std::string_view text, std::size_t i) const {
      for (std::size_t s = 0; s < step_count; ++s) {
        const Step& step = steps[s];
        bool exact = s + 1 < step_count || next_known;
        std::size_t limit = exact ? std::max(step.min, std::min(step.max, STEP_REACH)) : step.min;
        std::size_t taken = 0;
        while (taken < limit) {
          std::size_t length = char_in_class_at(text, i, step.chars);
          if (length == 0) break;
          i += length;
          ++taken;
        }
        if (taken < step.min) return false;
        // A run followed no further: where it ends is RE2's to find.
        if (exact && taken == limit && limit < step.max) return true;
      }
      if (next_known && char_in_class_at(text, i, next) == 0) return false;
      for (std::size_t chars = 0; chars < tail_min; ++chars) {
        std::size_t length = char_in_class_at(text, i, tail);
        if (length == 0) return false;
        i += length;
      }
      return true;
    }
  };

  // Reads the body that follows the words of `entry` from the pattern's
  // rest: its leading characters and classes as steps, as long as each
  // run's end is certain, and what follows them.
  static constexpr void read_body(std::string_view rest, bool fold, Entry& entry) {
    auto read_next = [&](std::string_view after) {
      pattern_facts::FirstChars first = pattern_facts::first_chars(after, fold);
      entry.next = first.chars;
      entry.next_known = !first.may_be_empty;
      entry.tail = pattern_facts::chars_of(after, fold);
      entry.tail_min = pattern_facts::min_chars(after);
    };
    read_next(rest);
    if (!pattern_facts::alternative(rest, 1).empty()) return;
    for (std::size_t i = 0; i < rest.size() && entry.step_count < MAX_STEPS;) {
      pattern_facts::Element e = pattern_facts::element_at(rest, i);
      if (e.kind != pattern_facts::Element::Kind::CHAR &&
          e.kind != pattern_facts::Element::Kind::CLASS) {
        return;
      }
      pattern_facts::CharClass chars = e.chars;
      if (fold) chars.fold_case();
      entry.steps[entry.step_count++] = {chars, e.min, e.max};
      read_next(rest.substr(e.end));
      if (!entry.next_known || entry.next.intersects(chars)) {
        // The run's end is unknown: it and the rest are read as one.
        entry.next_known = false;
        entry.tail.add(chars);
        return;
      }
      i = e.end;
    }
  }

  // How rare a byte is taken to be in ordinary text, as an anchor: lower is
  // rarer. A letter cannot anchor a word that folds case.
  static constexpr std::size_t rank(char c, bool fold) {
    constexpr std::string_view PUNCTUATION_BY_FREQUENCY = "`^~|\\{}[]<>!$%?&*@#;+=,'\"():/_-.";
    constexpr std::string_view LOWER_BY_FREQUENCY = "zqxjkvbpygfwmucldrhsnioate";
    constexpr std::size_t UPPER = PUNCTUATION_BY_FREQUENCY.size() + 1;
    if (c >= 'a' && c <= 'z') return fold ? NEVER : UPPER + 2 + LOWER_BY_FREQUENCY.find(c);
    if (c >= 'A' && c <= 'Z') return fold ? NEVER : UPPER;
    if (c >= '0' && c <= '9') return UPPER + 1;
    if (c == ' ' || static_cast<unsigned char>(c) >= 0x80) return NEVER - 1;
    std::size_t punctuation = PUNCTUATION_BY_FREQUENCY.find(c);
    return punctuation == std::string_view::npos ? PUNCTUATION_BY_FREQUENCY.size() : punctuation;
  }

  // Whether the byte at `k` of `word` has no copy beside it. A word found
  // from a byte of a run ("EAA" from an "A") is tried at every byte of
  // such a run in the text.
  static constexpr bool stands_alone(std::string_view word, std::size_t k) {
    return (k == 0 || word[k - 1] != word[k]) && (k + 1 == word.size() || word[k + 1] != word[k]);
  }

  // The offsets in the word of `entry` that may be its anchor, as bits:
  // those of its rarest bytes, only those that stand alone when any does.
  static constexpr std::uint32_t anchor_choices(const Entry& entry) {
    std::string_view word = entry.word.view();
    std::size_t best = NEVER;
    std::uint32_t rarest = 0;
    std::uint32_t alone = 0;
    for (std::size_t k = 0; k < word.size(); ++k) {
      std::size_t r = rank(word[k], entry.fold);
      if (r < best) {
        best = r;
        rarest = 0;
        alone = 0;
      }
      if (r != best) continue;
      rarest |= std::uint32_t{1} << k;
      if (stands_alone(word, k)) alone |= std::uint32_t{1} << k;
    }
    return alone != 0 ? alone : rarest;
  }

  // The offset among `choices` where `byte` stands in `word`: one followed
  // by another byte, so that in a run of the byte only the last one is
  // tried, else the first; npos when there is none.
  static constexpr std::size_t offset_of(std::string_view word, std::uint32_t choices, char byte) {
    std::size_t first = std::string_view::npos;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if ((choices >> k & 1) == 0 || word[k] != byte) continue;
      if (k + 1 < word.size() && word[k + 1] != byte) return k;
      if (first == std::string_view::npos) first = k;
    }
    return first;
  }

  // Gives every word its anchor among its choices: the byte that the most
  // words still without an anchor can take, then the one most words hold,
  // so that the finder looks for few bytes.
  static constexpr void choose_anchors(std::array<Entry, WORDS>& entries,
                                       const std::array<std::size_t, 256>& holders) {
    std::array<std::uint32_t, WORDS> choices{};
    for (std::size_t i = 0; i < WORDS; ++i) choices[i] = anchor_choices(entries[i]);
    std::array<bool, WORDS> anchored{};
    for (std::size_t left = WORDS; left > 0;) {
      std::array<std::size_t, 256> takers{};
      for (std::size_t i = 0; i < WORDS; ++i) {
        if (anchored[i]) continue;
        std::string_view word = entries[i].word.view();
        std::array<bool, 256> seen{};
        for (std::size_t k = 0; k < word.size(); ++k) {
          auto byte = static_cast<unsigned char>(word[k]);
          if ((choices[i] >> k & 1) == 0 || seen[byte]) continue;
          seen[byte] = true;
          ++takers[byte];
        }
      }
      std::size_t chosen = 0;
      for (std::size_t byte = 1; byte < 256; ++byte) {
        if (takers[byte] > takers[chosen] ||
            (takers[byte] == takers[chosen] && holders[byte] > holders[chosen])) {
          chosen = byte;
        }
      }
      if (takers[chosen] == 0) return;
      for (std::size_t i = 0; i < WORDS; ++i) {
        if (anchored[i]) continue;
        std::size_t k = offset_of(entries[i].word.view(), choices[i], static_cast<char>(chosen));
        if (k == std::string_view::npos) continue;
        entries[i].anchor = k;
        anchored[i] = true;
        --left;
      }
    }
  }

  // Whether `byte` can stand beside the anchor of `entry`, after it or
  // before it: the word's own byte, in either case when the word folds
  // case, and for "s" and "k" the byte of the folding letter that touches
  // the anchor.
  static constexpr bool may_stand_beside(const Entry& entry, bool after, unsigned char byte) {
    char c = entry.word.view()[after ? entry.anchor + 1 : entry.anchor - 1];
    if (static_cast<unsigned char>(c) == byte) return true;
    if (!entry.fold) return false;
    if (c >= 'a' && c <= 'z' && static_cast<unsigned char>(c - 'a' + 'A') == byte) return true;
    std::string_view folding = folding_letter_of(c);
    if (folding.empty()) return false;
    return static_cast<unsigned char>(after ? folding.front() : folding.back()) == byte;
  }

  // The probe of the bytes after or before the anchor of `entry`.
  static constexpr Probe probe(const Entry& entry, bool after) {
    std::string_view word = entry.word.view();
    Probe result;
    std::size_t available = after ? word.size() - entry.anchor - 1 : entry.anchor;
    while (result.size < std::min(available, Probe::MAX_BYTES)) {
      char c = word[after ? entry.anchor + 1 + result.size : entry.anchor - 1 - result.size];
      bool letter = pattern_facts::detail::is_letter(c);
      if (entry.fold && (c == 's' || c == 'k')) break;
      result.bytes[result.size] = c;
      result.case_bits[result.size++] = entry.fold && letter ? 0x20 : 0;
    }
    return result;
  }

  // Fills the entries, grouped by anchor byte, and returns the anchors.
  constexpr ByteSet collect(std::span<const Rule> rules) {
    std::array<Entry, WORDS> unsorted{};
    std::array<std::size_t, 256> holders{};
    std::size_t count = 0;
    for (const Rule& rule : rules) {
      pattern_facts::Prefix prefix = pattern_facts::prefix(rule.pattern());
      if (prefix.words.overflow || prefix.words.count == 0 || !prefix.rest_known) complete_ = false;
      std::string_view rest_pattern = prefix.rest;
      for (std::size_t w = 0; w < prefix.words.count; ++w) {
        Entry& entry = unsorted[count++];
        entry.rule = static_cast<std::size_t>(&rule - rules.data());
        entry.word = prefix.words.items[w];
        entry.fold = prefix.fold;
        entry.boundary = prefix.leading_boundary;
        read_body(rest_pattern, prefix.fold, entry);
        if (entry.word.size == 0) complete_ = false;
        std::array<bool, 256> seen{};
        for (char c : entry.word.view()) {
          auto byte = static_cast<unsigned char>(c);
          if (!seen[byte]) ++holders[byte];
          seen[byte] = true;
        }
      }
    }
    std::array<char, 256> anchor_bytes{};
    std::size_t anchor_count = 0;
    choose_anchors(unsorted, holders);
    for (Entry& entry : unsorted) {
      entry.after_anchor = probe(entry, true);
      entry.before_anchor = probe(entry, false);
      entry.window = Window::of(entry.after_anchor, entry.before_anchor);
      if (rank(entry.word.view()[entry.anchor], entry.fold) == NEVER) complete_ = false;
      // In bytes of the text: a folding letter takes up to three.
      std::size_t reach = entry.fold ? 3 * entry.anchor : entry.anchor;
      if (reach > max_anchor_offset_) max_anchor_offset_ = reach;
      if (entry.anchor > max_anchor_letters_) max_anchor_letters_ = entry.anchor;
    }
    // Grouped by anchor byte, each group in table order but for the words
    // spelled alike, which stand together.
    std::array<bool, WORDS> taken{};
    std::size_t placed = 0;
    std::size_t indexed = 0;
    auto add_index = [&](std::size_t entry) {
      if (indexed == index_.size()) {
        complete_ = false;
        return;
      }
      index_[indexed++] = static_cast<std::uint16_t>(entry);
    };
    for (std::size_t byte = 0; byte < 256; ++byte) {
      std::size_t first = placed;
      for (std::size_t e = 0; e < WORDS; ++e) {
        const Entry& entry = unsorted[e];
        auto anchor = static_cast<unsigned char>(entry.word.view()[entry.anchor]);
        if (anchor != byte || taken[e]) continue;
        entries_[placed++] = entry;
        for (std::size_t alike = e + 1; alike < WORDS; ++alike) {
          if (taken[alike] || !unsorted[alike].spelled_like(entry)) continue;
          taken[alike] = true;
          entries_[placed] = unsorted[alike];
          entries_[placed++].spelled_as_previous = true;
        }
      }
      if (placed == first) continue;
      if (anchor_count + 1 == MAX_SLOTS) {
        complete_ = false;
        break;
      }
      anchor_bytes[anchor_count++] = static_cast<char>(byte);
      slot_of_[byte] = static_cast<std::uint8_t>(anchor_count);
      Slot& slot = slots_[anchor_count];
      slot.all_begin = static_cast<std::uint16_t>(indexed);
      for (std::size_t i = first; i < placed; ++i) add_index(i);
      slot.all_end = static_cast<std::uint16_t>(indexed);
      // What stands beside the anchor in every word: after it where each
      // word goes on, else before it where each word has a start of its
      // own, else nothing tells the words apart.
      bool all_after = true;
      bool all_before = true;
      for (std::size_t i = first; i < placed; ++i) {
        all_after = all_after && entries_[i].anchor + 1 < entries_[i].word.size;
        all_before = all_before && entries_[i].anchor > 0;
      }
      if (!all_after && !all_before) continue;
      slot.side = all_after ? Slot::Side::AFTER : Slot::Side::BEFORE;
      for (std::size_t beside = 0; beside < 256; ++beside) {
        slot.beside_begin[beside] = static_cast<std::uint16_t>(indexed);
        for (std::size_t i = first; i < placed; ++i) {
          if (may_stand_beside(entries_[i], all_after, static_cast<unsigned char>(beside))) {
            add_index(i);
          }
        }
      }
      slot.beside_begin[256] = static_cast<std::uint16_t>(indexed);
    }
    return ByteSet(std::string_view(anchor_bytes.data(), anchor_count));
  }

  std::array<Entry, WORDS> entries_{};
  // Slot 0 stands for the bytes that anchor nothing.
  std::array<std::uint8_t, 256> slot_of_{};
  std::array<Slot, MAX_SLOTS> slots_{};
  // Entries, by slot; a word that folds case under each spelling of the byte
  // beside its anchor.
  std::array<std::uint16_t, 4 * WORDS> index_{};
  std::size_t max_anchor_offset_ = 0;
  std::size_t max_anchor_letters_ = 0;
  bool complete_ = true;
  ByteSet anchors_;
};

// A pass's candidate finder that is the prefix finder `FINDER` alone.
template <const auto& FINDER>
inline constexpr CandidateFinder PREFIX_CANDIDATES{
    [](std::string_view text, std::size_t pos) { return FINDER.next(text, pos); },
    &FINDER.anchors()};

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_PREFIX_FINDER_H_
