#!/usr/bin/env bash
# Instructions (valgrind callgrind, deterministic, unlike times on a shared
# machine) to start the server, answer one `initialize` and exit: plainly,
# and with the embedded skill and one reference switched on, whose documents
# go through the sanitizer. Prints both counts and their ratio.
#
#   bash bench/cold_start.sh [path/to/qor-companion]   (default: the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
server=${1:-build/release/qor-companion}
request='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1.0"}}}'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs the server under callgrind with the given environment only and prints
# its instruction count.
instructions() {
  printf '%s\n' "$request" |
    env -i "$@" valgrind --tool=callgrind --callgrind-out-file="$scratch/out" \
      --log-file="$scratch/log" "$server" > "$scratch/reply"
  grep -q '"result"' "$scratch/reply" || { echo "no initialize result" >&2; exit 1; }
  sed -n 's/^summary: //p' "$scratch/out"
}

plain=$(instructions)
skill=$(instructions QOR_COMPANION_SKILL=qor-debugging QOR_COMPANION_SKILL_REF=companion-ssh.md)
printf '%-40s %14s\n' "cold initialize" "instructions"
printf '%-40s %14d\n' "plain" "$plain"
printf '%-40s %14d\n' "with skill qor-debugging + reference" "$skill"
awk -v p="$plain" -v s="$skill" 'BEGIN { printf "%-40s %14.2f   (informative: the goal of 1.30 is on wall time, efficiency row 4b)\n", "ratio", s / p }'
