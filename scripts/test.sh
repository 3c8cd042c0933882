#!/usr/bin/env bash
# Builds everything and runs the whole test suite: unit and end-to-end tests
# through CTest, then a short fuzzing run of the sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --workflow --preset test

# A short fuzzing run of the sanitizer; a crash or a broken property makes
# the fuzzer exit non-zero, which fails the script.
cmake --preset fuzz
cmake --build --preset fuzz -j2
mkdir -p build/fuzz/corpus
build/fuzz/fuzz/sanitize_fuzzer -max_total_time=10 -max_len=4096 -print_final_stats=1 \
  build/fuzz/corpus fuzz/seeds
