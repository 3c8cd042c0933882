#!/usr/bin/env bash
# Builds the libraries that Debian ships for no toolchain of a target, from
# Debian's own sources: RE2 from its source package (the release of the
# installed libre2-dev) and GoogleTest with GoogleMock from the googletest
# package's /usr/src/googletest. Both are static and built with the target's
# toolchain file, so with its compiler, C++ library and flags, into
#   ${QOR_THIRD_PARTY_DIR:-<checkout>/build/third-party}/<target>
# as a prefix with include/, lib/, lib/pkgconfig/re2.pc and GTest's CMake
# package. The Windows and WebAssembly prefixes also hold the build machine's
# header-only nlohmann_json and fast_float, so that their compilers never
# search /usr/include. The WebAssembly prefix holds RE2 alone: its tests run
# on this machine and drive the module.
#
#   bash scripts/build-third-party.sh windows-x86_64|libcxx|wasm32-wasi
#
# Does nothing when the prefix is complete for the same sources, script and
# toolchain file. Build paths are mapped out of the objects, so two checkouts
# build the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD

target=${1:-}
case $target in
  windows-x86_64 | libcxx | wasm32-wasi) ;;
  *)
    echo "usage: $0 windows-x86_64|libcxx|wasm32-wasi" >&2
    exit 2
    ;;
esac
toolchain=$checkout/cmake/toolchains/$target.cmake
prefix=${QOR_THIRD_PARTY_DIR:-$checkout/build/third-party}/$target
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

re2_version=$(dpkg-query -W -f='${source:Version}' "libre2-dev:$(dpkg --print-architecture)")
googletest_version=$(dpkg-query -W -f='${Version}' googletest)
# What the prefix was built from; written last, so a build cut short is
# redone.
recipe="re2 $re2_version
googletest $googletest_version
$(cat scripts/build-third-party.sh cmake/toolchains/third_party_prefix.cmake "$toolchain" |
  sha256sum)"
stamp=$prefix/.built-from
if [[ -f $stamp && "$(cat "$stamp")" == "$recipe" ]]; then
  exit 0
fi

scratch=$(mktemp -d /tmp/qor-third-party-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
rm -rf "${prefix:?}"/*
rm -f "$stamp"

# The project's own hardening; the toolchain file adds its flags to these.
# WebAssembly keeps return addresses out of reach of memory writes, and
# wasi-libc has neither a stack protector nor fortified functions.
flags=("-ffile-prefix-map=$scratch/=" -ffile-prefix-map=/usr/src/googletest/=googletest/)
if [[ $target != wasm32-wasi ]]; then flags+=(-fstack-protector-strong -D_FORTIFY_SOURCE=2); fi

# RE2 guards its caches with a reader-writer lock from <pthread.h>, which
# wasi-libc announces (_POSIX_READER_WRITER_LOCKS) but does not ship; libc++
# for wasm32, built without threads, has no std::shared_mutex either. A module
# without threads has nobody to exclude, so RE2 gets a <pthread.h> of its own
# whose lock succeeds at once.
if [[ $target == wasm32-wasi ]]; then
  mkdir -p "$scratch/single-thread"
  cat >"$scratch/single-thread/pthread.h" <<'HEADER'
/* The reader-writer lock of a program with one thread: nothing to wait for. */
#ifndef QOR_SINGLE_THREAD_PTHREAD_H_
#define QOR_SINGLE_THREAD_PTHREAD_H_
typedef int pthread_rwlock_t;
static inline int pthread_rwlock_init(pthread_rwlock_t* l, const void* a) { (void)l; (void)a; return 0; }
static inline int pthread_rwlock_destroy(pthread_rwlock_t* l) { (void)l; return 0; }
static inline int pthread_rwlock_rdlock(pthread_rwlock_t* l) { (void)l; return 0; }
static inline int pthread_rwlock_wrlock(pthread_rwlock_t* l) { (void)l; return 0; }
static inline int pthread_rwlock_unlock(pthread_rwlock_t* l) { (void)l; return 0; }
#endif
HEADER
  flags+=(-isystem "$scratch/single-thread" "-ffile-prefix-map=$scratch/single-thread/=")
fi
export CFLAGS="${flags[*]}" CXXFLAGS="${flags[*]}"

build() { # <name> <source dir> [cmake options...]
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$scratch/build/$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  nice cmake --build "$scratch/build/$name" -j2 >/dev/null
  cmake --install "$scratch/build/$name" >/dev/null
}

# RE2. Debian's source leaves out the three generated Unicode and Perl class
# tables; they are generated as Debian's build does, from the unicode-data
# package.
(
  cd "$scratch"
  apt-get source -qq "re2=$re2_version" >apt-get-source.log 2>&1 ||
    { cat apt-get-source.log >&2; exit 1; }
)
re2=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name 're2-*')
mv "$re2" "$scratch/re2"
re2=$scratch/re2
(
  cd "$re2"
  perl re2/make_perl_groups.pl >re2/perl_groups.cc
  python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc
  python3 re2/make_unicode_groups.py >re2/unicode_groups.cc
)
build re2 "$re2" -DRE2_BUILD_TESTING=OFF
# RE2's CMake build installs no pkg-config file; this is the one its Makefile
# installs, with paths relative to the file so the prefix can move.
mkdir -p "$prefix/lib/pkgconfig"
sed -e 's|@includedir@|${pcfiledir}/../../include|' \
  -e 's|@libdir@|${pcfiledir}/..|' "$re2/re2.pc" >"$prefix/lib/pkgconfig/re2.pc"
# A WebAssembly module has no threads to ask -pthread for.
if [[ $target == wasm32-wasi ]]; then sed -i 's|-pthread ||' "$prefix/lib/pkgconfig/re2.pc"; fi

# GoogleTest and GoogleMock, whose pkg-config files get relative paths too.
if [[ $target != wasm32-wasi ]]; then
  build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  sed -i -e "s|=$prefix/|=\${pcfiledir}/../../|" "$prefix"/lib/pkgconfig/g{test,mock}*.pc
fi

if [[ $target == windows-x86_64 || $target == wasm32-wasi ]]; then
  cp -r /usr/include/nlohmann /usr/include/fast_float "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  cp -r /usr/lib/cmake/FastFloat "$prefix/lib/cmake/"
fi

printf '%s\n' "$recipe" >"$stamp"
