#!/usr/bin/env bash
# Measures the strict redaction profile's false alarms: how many replacements
# it adds, per megabyte, on real technical text that carries no secret:
# Debian's documentation and manual pages on this machine, and this
# repository's sources and skill pack (tests/ is left out: it holds fake
# secrets on purpose). Prints one line per source and, with --show N, the
# first N changed lines of each.
#
#   cmake --preset release && cmake --build --preset release -j2 --target strict_false_alarms
#   bash bench/strict_false_alarms.sh [--show N]
set -euo pipefail
cd "$(dirname "$0")/.."
counter=build/release/bench/strict_false_alarms

debian_docs() { find /usr/share/doc -type f -print0 | xargs -0 -r zcat -f --; }
manual_pages() { find /usr/share/man/man[1-8] -type f -print0 | xargs -0 -r zcat -f --; }
repository() {
  git ls-files -z -- src skills bench fuzz scripts README.md | xargs -0 -r cat --
}

for source in debian_docs manual_pages repository; do
  printf '%-14s ' "$source"
  "$source" 2>/dev/null | "$counter" "$@"
done
