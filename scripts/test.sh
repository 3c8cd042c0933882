#!/usr/bin/env bash
# Builds everything and runs the whole test suite: short fuzzing runs of the
# sanitizer, the JSON reader and the message path, the unit and end-to-end
# tests under AddressSanitizer and UBSan, the optimised build's full suite
# through CTest, and again against the WebAssembly build,
# then the release artifacts: built, rebuilt elsewhere to prove the bytes
# reproducible, each one installed and driven by an MCP client, and the
# container image run by runc under the same suites; last the
# whole suite built with clang and libc++, as on macOS, and built for Linux
# on 64-bit Arm and for Windows, run under qemu and wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# A crash, a hang or a broken property makes a fuzzer exit non-zero, which
# fails the script.
cmake --preset fuzz
cmake --build --preset fuzz -j2
mkdir -p build/fuzz/corpus build/fuzz/json_reader_corpus build/fuzz/message_corpus
build/fuzz/fuzz/sanitize_fuzzer -max_total_time=10 -max_len=4096 -print_final_stats=1 \
  build/fuzz/corpus fuzz/seeds
build/fuzz/fuzz/json_reader_fuzzer -max_total_time=10 -max_len=4096 -print_final_stats=1 \
  build/fuzz/json_reader_corpus fuzz/json_reader_seeds
# The message fuzzer also starts from the public JSON parsing corpus beside
# the project, read where it lies; new inputs go to build/fuzz only.
message_seeds=(fuzz/message_seeds)
json_corpus=../shared/testdata/json-test-suite/test_parsing
if [[ -d $json_corpus ]]; then message_seeds+=("$json_corpus"); fi
build/fuzz/fuzz/message_fuzzer -max_total_time=10 -max_len=8192 -timeout=60 \
  -print_final_stats=1 build/fuzz/message_corpus "${message_seeds[@]}"

cmake --workflow --preset asan
cmake --workflow --preset test

# The WebAssembly build, as a Mac runs it: RE2 built once from Debian's
# source, the module, and the release build's end-to-end and client tests
# driving it through its runner under Node.js.
bash scripts/build-third-party.sh wasm32-wasi
cmake --workflow --preset wasm32-wasi
ctest --preset wasm32-wasi

bash scripts/package.sh
bash scripts/check-reproducible.sh
bash tests/install/install.sh
bash tests/install/container.sh

# Libraries that Debian builds for neither libc++ nor MinGW-w64 are built
# once, from Debian's sources, and kept in build/third-party.
bash scripts/build-third-party.sh libcxx
cmake --workflow --preset libcxx
cmake --workflow --preset linux-aarch64
bash scripts/build-third-party.sh windows-x86_64
# The wine prefix is made before the build, whose test discovery gives each
# program only seconds.
bash scripts/wine-run.sh
cmake --workflow --preset windows-x86_64
