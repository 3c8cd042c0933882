#!/usr/bin/env bash
# Builds everything and runs the whole test suite: unit and end-to-end tests
# through CTest, then a short fuzzing run of the sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --workflow --preset test
