#!/usr/bin/env bash
# Prints the efficiency table of qor-companion (see efficiency.py): callgrind
# instruction counts, cold starts, a 4 MiB tool call against a server built
# with the MCP TypeScript SDK, peak memory and the sanitizer's adversarial
# families. Builds nothing; runs at low priority on a shared machine.
#   bench/efficiency.sh [--server build/release/qor-companion] [--top 10] ...
set -euo pipefail
cd "$(dirname "$0")/.."
exec nice -n 10 python3 bench/efficiency.py "$@"
