#!/usr/bin/env bash
# Builds the libraries that Debian ships for no toolchain of a target, from
# Debian's own sources: RE2 from its source package (the release of the
# installed libre2-dev) and GoogleTest with GoogleMock from the googletest
# package's /usr/src/googletest. Both are static and built with the target's
# toolchain file, so with its compiler, C++ library and flags, into
#   ${QOR_THIRD_PARTY_DIR:-<checkout>/build/third-party}/<target>
# as a prefix with include/, lib/, lib/pkgconfig/re2.pc and GTest's CMake
# package. The Windows prefix also holds the build machine's header-only
# nlohmann_json and fast_float, so that the MinGW compiler never searches
# /usr/include.
#
#   bash scripts/build-third-party.sh windows-x86_64|libcxx
#
# Does nothing when the prefix is complete for the same sources, script and
# toolchain file. Build paths are mapped out of the objects, so two checkouts
# build the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD

target=${1:-}
case $target in
  windows-x86_64 | libcxx) ;;
  *)
    echo "usage: $0 windows-x86_64|libcxx" >&2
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
flags=(
  "-ffile-prefix-map=$scratch/=" -ffile-prefix-map=/usr/src/googletest/=googletest/
  -fstack-protector-strong -D_FORTIFY_SOURCE=2
)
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

# GoogleTest and GoogleMock, whose pkg-config files get relative paths too.
build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
sed -i -e "s|=$prefix/|=\${pcfiledir}/../../|" "$prefix"/lib/pkgconfig/g{test,mock}*.pc

if [[ $target == windows-x86_64 ]]; then
  cp -r /usr/include/nlohmann /usr/include/fast_float "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  cp -r /usr/lib/cmake/FastFloat "$prefix/lib/cmake/"
fi

printf '%s\n' "$recipe" >"$stamp"
