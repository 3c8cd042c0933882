#!/usr/bin/env bash
# Builds and tests everything as CI does, or the named stages alone:
#
#   bash scripts/test.sh                 every stage but quick, in this order
#   bash scripts/test.sh quick           the check before a commit
#   bash scripts/test.sh asan release    the stages named, in the order given
#
#   quick    the optimised build, and its unit and end-to-end tests without
#            the MCP client interop tests
#   fuzz     short fuzzing runs of the sanitizer, the JSON reader and the
#            message path
#   asan     the unit and end-to-end tests under AddressSanitizer and UBSan
#   release  the optimised build's full suite through CTest
#   wasm     the WebAssembly build, as a Mac runs it: the release build's
#            end-to-end and client tests driving the module through its
#            runner under Node.js (after release)
#   package  the release artifacts: built, rebuilt elsewhere to prove the
#            bytes reproducible, each one installed and driven by an MCP
#            client, and the container image run by runc under the same
#            suites
#   cross    the whole suite built with clang and libc++, as on macOS, and
#            built for Linux on 64-bit Arm and for Windows, run under qemu
#            and wine
#
# The bare command installs the dependencies first; a stage run alone
# expects them in place.
set -euo pipefail
cd "$(dirname "$0")/.."

STAGES=(fuzz asan release wasm package cross)

stage_quick() {
  cmake --preset release
  cmake --build --preset release -j2
  ctest --preset release -j2 --exclude-regex '^interop\.'
}

# A crash, a hang or a broken property makes a fuzzer exit non-zero, which
# fails the script.
stage_fuzz() {
  cmake --preset fuzz
  cmake --build --preset fuzz -j2
  mkdir -p build/fuzz/corpus build/fuzz/json_reader_corpus build/fuzz/message_corpus
  build/fuzz/fuzz/sanitize_fuzzer -max_total_time=10 -max_len=4096 -print_final_stats=1 \
    build/fuzz/corpus fuzz/seeds
  build/fuzz/fuzz/json_reader_fuzzer -max_total_time=10 -max_len=4096 -print_final_stats=1 \
    build/fuzz/json_reader_corpus fuzz/json_reader_seeds
  # The message fuzzer also starts from the public JSON parsing corpus beside
  # the project, read where it lies; new inputs go to build/fuzz only.
  local message_seeds=(fuzz/message_seeds)
  local json_corpus=../shared/testdata/json-test-suite/test_parsing
  if [[ -d $json_corpus ]]; then message_seeds+=("$json_corpus"); fi
  build/fuzz/fuzz/message_fuzzer -max_total_time=10 -max_len=8192 -timeout=60 \
    -print_final_stats=1 build/fuzz/message_corpus "${message_seeds[@]}"
}

stage_asan() {
  cmake --workflow --preset asan
}

stage_release() {
  cmake --workflow --preset test
}

# RE2 is built for WebAssembly once, from Debian's source, and kept in
# build/third-party.
stage_wasm() {
  bash scripts/build-third-party.sh wasm32-wasi
  cmake --workflow --preset wasm32-wasi
  ctest --preset wasm32-wasi
}

stage_package() {
  bash scripts/package.sh
  bash scripts/check-reproducible.sh
  bash tests/install/install.sh
  bash tests/install/container.sh
}

# Libraries that Debian builds for neither libc++ nor MinGW-w64 are built
# once, from Debian's sources, and kept in build/third-party.
stage_cross() {
  bash scripts/build-third-party.sh libcxx
  cmake --workflow --preset libcxx
  cmake --workflow --preset linux-aarch64
  bash scripts/build-third-party.sh windows-x86_64
  # The wine prefix is made before the build, whose test discovery gives
  # each program only seconds.
  bash scripts/wine-run.sh
  cmake --workflow --preset windows-x86_64
}

if (($# == 0)); then
  bash scripts/install-deps.sh
  set -- "${STAGES[@]}"
fi
for stage in "$@"; do
  case $stage in
    quick | fuzz | asan | release | wasm | package | cross) "stage_$stage" ;;
    *)
      echo "scripts/test.sh: no stage '$stage'; the stages are quick ${STAGES[*]}" >&2
      exit 2
      ;;
  esac
done
