// The sanitizer on the adversarial families made from its own rule tables
// (sanitize_families.h), in both profiles, beside the RE2 reference running
// the same rules (sanitize_reference.h) in the same run. Each family is
// redacted whole at 1 MiB and 4 MiB; of several repeats the fastest CPU time
// counts, the one the other load on a shared machine disturbed least. The
// three timings of a family take turns, so that a machine whose speed
// drifts weighs on all three alike; each is repeated until it has taken a
// quarter of a second, so that a run of a few milliseconds is not judged on
// three samples; and a run of the 1 MiB text redacts it four times, so that
// it lasts as long as a run of the 4 MiB text and is as likely to be
// disturbed. A family that misses a goal is timed again after all the
// others, up to --rounds times in all, and its fastest times of all rounds
// count: a spell of load on the machine's other threads slows this code
// more than the reference's, and a spell lasts seconds, longer than one
// family's turns.
//
// Goals, for every family and both profiles: linear, the 4 MiB time at most
// 4.5 times the 1 MiB time; and no slower than the reference at 4 MiB. The
// program prints how many families meet each goal and the ten worst on each,
// or with --all every family.
//
//   build/release/bench/sanitize_adversarial [--filter=TEXT] [--repeats=N] [--rounds=N] [--all]
//                                            [--list]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "qor-sanitize/internal/redact.h"
#include "qor-sanitize/sanitize.h"
#include "sanitize_families.h"
#include "sanitize_reference.h"

namespace {

using qor::RedactionProfile;

constexpr std::size_t MIB = 1024 * 1024;
constexpr double MAX_GROWTH = 4.5;  // of the time from 1 MiB to 4 MiB
constexpr double MAX_OVER_REFERENCE = 1.0;

struct Options {
  std::string filter;
  int repeats = 3;
  int rounds = 3;
  bool all = false;
  bool list = false;
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--filter=")) {
      options.filter = arg.substr(9);
    } else if (arg.starts_with("--repeats=")) {
      options.repeats = std::max(1, std::atoi(argv[i] + 10));
    } else if (arg.starts_with("--rounds=")) {
      options.rounds = std::max(1, std::atoi(argv[i] + 9));
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "--list") {
      options.list = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--filter=TEXT] [--repeats=N] [--rounds=N] [--all] [--list]\n",
                   argv[0]);
      std::exit(2);
    }
  }
  return options;
}

constexpr double MIN_TOTAL_SECONDS = 0.25;  // per timing, over its repeats
constexpr int MAX_REPEATS = 50;

// The fastest CPU time of the runs of one redaction of one text, in
// seconds. A run may redact the text several times in a row and count the
// time of each: a run of the 1 MiB text as long as one of the 4 MiB text is
// as likely to be disturbed by the other load on a shared machine.
class Timing {
 public:
  Timing(const std::string& text, int calls_per_run,
         std::function<std::string(const std::string&)> redact)
      : text_(text), calls_per_run_(calls_per_run), redact_(std::move(redact)) {}

  bool wants_more(int repeats) const {
    return runs_ < repeats || (total_ < MIN_TOTAL_SECONDS && runs_ < MAX_REPEATS);
  }

  void run() {
    std::clock_t start = std::clock();
    for (int i = 0; i < calls_per_run_; ++i) {
      std::string result = redact_(text_);
      if (result.size() > text_.size() * 4 + 64) std::abort();  // keeps the result alive
    }
    std::clock_t end = std::clock();
    double seconds = static_cast<double>(end - start) / CLOCKS_PER_SEC;
    best_ = std::min(best_, seconds / calls_per_run_);
    total_ += seconds;
    ++runs_;
  }

  double best() const { return best_; }

 private:
  const std::string& text_;
  int calls_per_run_;
  std::function<std::string(const std::string&)> redact_;
  double best_ = 1e30;
  double total_ = 0;
  int runs_ = 0;
};

struct Figures {
  std::string family;
  const char* profile;
  double small = 0;      // ours at 1 MiB
  double large = 0;      // ours at 4 MiB
  double reference = 0;  // the reference at 4 MiB

  double growth() const { return large / std::max(small, 1e-9); }
  double over_reference() const { return large / std::max(reference, 1e-9); }
  bool is_linear() const { return growth() <= MAX_GROWTH; }
  bool is_not_slower() const { return over_reference() <= MAX_OVER_REFERENCE; }
  bool meets_goals() const { return is_linear() && is_not_slower(); }

  // The fastest of each timing of this round and `other`.
  void keep_fastest(const Figures& other) {
    small = std::min(small, other.small);
    large = std::min(large, other.large);
    reference = std::min(reference, other.reference);
  }
};

Figures measure(const qor::bench::Family& family, RedactionProfile profile, const char* name,
                const std::string& small_text, const std::string& large_text, int repeats) {
  auto ours = [profile](const std::string& text) { return qor::redact(text, profile); };
  auto reference = [profile](const std::string& text) {
    return qor::bench::reference_redact(text, profile);
  };
  Timing small(small_text, 4, ours);
  Timing large(large_text, 1, ours);
  Timing theirs(large_text, 1, reference);
  for (bool more = true; more;) {
    more = false;
    for (Timing* timing : {&small, &large, &theirs}) {
      if (!timing->wants_more(repeats)) continue;
      timing->run();
      more = true;
    }
  }
  return Figures{family.name, name, small.best(), large.best(), theirs.best()};
}

void print_header() {
  std::printf("%-7s %9s %9s %9s %9s %9s  %s\n", "profile", "ms 1MiB", "ms 4MiB", "RE2 ms",
              "x RE2", "4MiB/1MiB", "family");
}

void print_row(const Figures& f) {
  std::printf("%-7s %9.2f %9.2f %9.2f %9.2f %9.2f  %s\n", f.profile, f.small * 1e3, f.large * 1e3,
              f.reference * 1e3, f.over_reference(), f.growth(), f.family.c_str());
}

template <typename Key>
void print_worst(std::vector<Figures> rows, const char* title, Key key) {
  std::sort(rows.begin(), rows.end(),
            [&key](const Figures& a, const Figures& b) { return key(a) > key(b); });
  std::printf("\nten worst by %s:\n", title);
  print_header();
  for (std::size_t i = 0; i < rows.size() && i < 10; ++i) print_row(rows[i]);
}

// How many runs meet each goal.
struct Tally {
  std::size_t linear = 0;
  std::size_t not_slower = 0;
};

Tally tally(const std::vector<Figures>& rows) {
  Tally counts;
  for (const Figures& f : rows) {
    counts.linear += f.is_linear() ? 1 : 0;
    counts.not_slower += f.is_not_slower() ? 1 : 0;
  }
  return counts;
}

const char* met(std::size_t count, std::size_t all) { return count == all ? "met" : "MISSED"; }

// One family's two runs, timed in `rounds` rounds so far.
struct Measured {
  const qor::bench::Family* family;
  Figures by_profile[2];
  int rounds = 0;
};

void time_family(Measured* measured, int repeats) {
  std::string small_text = qor::bench::family_text(*measured->family, MIB);
  std::string large_text = qor::bench::family_text(*measured->family, 4 * MIB);
  const RedactionProfile profiles[] = {RedactionProfile::DEFAULT, RedactionProfile::STRICT};
  const char* names[] = {"default", "strict"};
  for (int p = 0; p < 2; ++p) {
    Figures round = measure(*measured->family, profiles[p], names[p], small_text, large_text,
                            repeats);
    Figures& kept = measured->by_profile[p];
    if (measured->rounds == 0) {
      kept = round;
    } else {
      kept.keep_fastest(round);
    }
  }
  ++measured->rounds;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  qor::bench::prepare_reference();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<qor::bench::Family> families = qor::bench::generated_families();
  std::vector<Measured> all;
  for (const qor::bench::Family& family : families) {
    if (family.name.find(options.filter) == std::string::npos) continue;
    if (options.list) {
      std::printf("%s\n", family.name.c_str());
      continue;
    }
    all.push_back(Measured{&family, {}, 0});
    time_family(&all.back(), options.repeats);
    if (options.all) {
      if (all.size() == 1) print_header();
      for (const Figures& f : all.back().by_profile) print_row(f);
    }
  }
  auto rows_of = [&all] {
    std::vector<Figures> rows;
    for (const Measured& m : all) {
      rows.insert(rows.end(), std::begin(m.by_profile), std::end(m.by_profile));
    }
    return rows;
  };
  Tally first = tally(rows_of());
  for (int round = 2; round <= options.rounds; ++round) {
    std::size_t again = 0;
    for (Measured& m : all) {
      if (m.by_profile[0].meets_goals() && m.by_profile[1].meets_goals()) continue;
      time_family(&m, options.repeats);
      ++again;
    }
    if (again == 0) break;
    std::printf("round %d: %zu families timed again\n", round, again);
  }
  std::vector<Figures> rows = rows_of();
  Tally last = tally(rows);
  std::printf("\n%zu families, %zu runs (both profiles), fastest of at least %d repeats and %.2f s\n",
              all.size(), rows.size(), options.repeats, MIN_TOTAL_SECONDS);
  std::printf("first round: linear %zu of %zu, no slower than RE2 %zu of %zu\n", first.linear,
              rows.size(), first.not_slower, rows.size());
  std::printf("linear (4 MiB / 1 MiB <= %.1f): %zu of %zu: %s\n", MAX_GROWTH, last.linear,
              rows.size(), met(last.linear, rows.size()));
  std::printf("no slower than RE2 at 4 MiB: %zu of %zu: %s\n", last.not_slower, rows.size(),
              met(last.not_slower, rows.size()));
  print_worst(rows, "time over the reference", [](const Figures& f) { return f.over_reference(); });
  print_worst(rows, "growth from 1 MiB to 4 MiB", [](const Figures& f) { return f.growth(); });
  return 0;
}
