#!/usr/bin/env bash
# Installs every artifact in dist/ the way a user would, each into a
# throw-away place, then drives each installed program with the MCP SDK's
# client (installed.test.mjs), once per platform; a binary of another
# machine runs under its emulator (QOR_COMPANION_EMULATOR): qemu for Linux
# on arm64, wine for Windows.
#   - Linux on x86-64: `cmake --install` of the server build into a prefix,
#     the tarball unpacked, the .deb with `dpkg -i` into a scratch root (as
#     root, else unpacked with `dpkg-deb -x`), the launcher and the platform
#     package with `npm install`, started through `npx`;
#   - Linux on arm64: the tarball, the arm64 .deb into a scratch root that
#     knows arm64 as a foreign architecture;
#   - Windows on x64: the zip unpacked;
#   - on every platform the npm platform package (npm installs only this
#     machine's, so the others are unpacked and their binary started
#     directly) and the MCP bundle, unpacked with the bundle tool and started
#     with the command and environment its manifest gives for a host's
#     settings;
#   - the WebAssembly build as on a Mac, under this machine's Node.js: its npm
#     package, the launcher installed with it alone and started on a faked
#     darwin arm64, and the darwin bundle.
# The launcher's choice of platform package is tested on its own first
# (launcher.test.mjs), and the bill of materials of every artifact is
# validated (sbom.test.mjs). Run scripts/package.sh first.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/../.."
root=$PWD
dist=$root/dist
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/server/CMakeCache.txt)

(cd tests/install && npm ci --silent --no-audit --no-fund)
node --test tests/install/launcher.test.mjs
QOR_DIST=$dist node --test tests/install/sbom.test.mjs

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mcpb=tests/install/node_modules/.bin/mcpb

# Installs the .deb of Debian architecture $1 and prints where its binary is.
install_deb() {
  local arch=$1 deb=$dist/qor-companion_${version}_$1.deb debroot=$scratch/debroot-$1
  [ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = \
    "Package: qor-companion Version: $version Architecture: $arch " ]
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$debroot/var/lib/dpkg/updates" "$debroot/var/lib/dpkg/info" "$debroot/var/log"
    touch "$debroot/var/lib/dpkg/status"
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
      dpkg --root="$debroot" --add-architecture "$arch"
    fi
    dpkg --root="$debroot" --log=/dev/null -i "$deb" >/dev/null
    dpkg-query --root="$debroot" -W -f='${Status}\n' qor-companion | grep -qx 'install ok installed'
  else
    dpkg-deb -x "$deb" "$debroot"
  fi
  for file in usr/bin/qor-companion usr/share/man/man1/qor-companion.1.gz \
      usr/share/doc/qor-companion/copyright usr/share/doc/qor-companion/changelog.gz; do
    [ -f "$debroot/$file" ] || { echo "the $arch .deb did not install $file" >&2; exit 1; }
  done
  echo "$debroot/usr/bin/qor-companion"
}

# Unpacks the archive $1 and prints the directory it unpacked into, named
# like the archive.
unpack() {
  local archive=$1 into=$scratch/unpacked name=${1##*/}
  mkdir -p "$into"
  case $archive in
    *.tar.gz) tar -xzf "$archive" -C "$into" && echo "$into/${name%.tar.gz}" ;;
    *.zip) unzip -q "$archive" -d "$into" && echo "$into/${name%.zip}" ;;
  esac
}

# Unpacks npm platform $1's package (a foreign one, which npm would refuse
# to install here) and prints its directory.
unpack_npm_package() {
  mkdir -p "$scratch/npm-$1"
  tar -xzf "$dist/qor-companion-$1-$version.tgz" -C "$scratch/npm-$1"
  echo "$scratch/npm-$1/package"
}

# Unpacks npm platform $1's bundle and prints its directory.
unpack_bundle() {
  "$mcpb" unpack "$dist/qor-companion-$version-$1.mcpb" "$scratch/bundle-$1" >/dev/null
  echo "$scratch/bundle-$1"
}

# Drives the installs of npm platform $1 under the emulator $2 (a JSON
# array, empty for this machine): the binaries named in the JSON object $3,
# the platform package in directory $4 and the bundle in directory $5.
drive() {
  QOR_PLATFORM=$1 QOR_COMPANION_EMULATOR=$2 QOR_INSTALLED_BINARIES=$3 \
  QOR_NPM_PACKAGE_DIR=$4 QOR_INSTALLED_BUNDLE_DIR=$5 QOR_VERSION=$version \
    node --test tests/install/installed.test.mjs
}

# --- Linux on x86-64, natively.
cmake --install build/server --prefix "$scratch/prefix" >/dev/null
tarball=$(unpack "$dist/qor-companion-$version-linux-x86_64.tar.gz")
deb=$(install_deb amd64)
# Offline: everything npm needs is in the two tarballs, and the launcher's
# optional dependency must resolve to the local platform package.
npmdir=$scratch/npm
mkdir -p "$npmdir"
(cd "$npmdir" && npm init -y >/dev/null &&
  npm install --offline --no-audit --no-fund --silent \
    "$dist/qor-companion-$version.tgz" "$dist/qor-companion-linux-x64-$version.tgz")
bundle=$(unpack_bundle linux-x64)
QOR_INSTALLED_NPM_DIR=$npmdir QOR_DIRECT_BINARY=$root/build/server/qor-companion \
  drive linux-x64 '' "{
    \"cmake --install\": \"$scratch/prefix/bin/qor-companion\",
    \"the tarball\": \"$tarball/qor-companion\",
    \"the .deb\": \"$deb\"
  }" "$npmdir/node_modules/@qor-companion/linux-x64" "$bundle"

# --- Linux on arm64, under qemu.
tarball=$(unpack "$dist/qor-companion-$version-linux-aarch64.tar.gz")
deb=$(install_deb arm64)
package=$(unpack_npm_package linux-arm64)
bundle=$(unpack_bundle linux-arm64)
drive linux-arm64 '["/usr/bin/qemu-aarch64-static", "-L", "/usr/aarch64-linux-gnu"]' "{
    \"the tarball\": \"$tarball/qor-companion\",
    \"the .deb\": \"$deb\"
  }" "$package" "$bundle"

# --- Windows on x64, under wine.
zip=$(unpack "$dist/qor-companion-$version-windows-x86_64.zip")
package=$(unpack_npm_package win32-x64)
bundle=$(unpack_bundle win32-x64)
# The first start creates wine's prefix, which may take longer than a client
# waits for its first reply.
bash scripts/wine-run.sh "$zip/qor-companion.exe" </dev/null >/dev/null
drive win32-x64 "[\"bash\", \"$root/scripts/wine-run.sh\"]" "{
    \"the zip\": \"$zip/qor-companion.exe\"
  }" "$package" "$bundle"

# --- The WebAssembly build, as a Mac runs it.
wasm_npmdir=$scratch/npm-wasm
mkdir -p "$wasm_npmdir"
(cd "$wasm_npmdir" && npm init -y >/dev/null &&
  npm install --offline --no-audit --no-fund --silent \
    "$dist/qor-companion-$version.tgz" "$dist/qor-companion-wasm32-wasi-$version.tgz")
bundle=$(unpack_bundle darwin)
QOR_INSTALLED_NPM_DIR=$wasm_npmdir QOR_DIRECT_BINARY=$root/build/server/qor-companion \
  drive wasm32-wasi '' '{}' "$wasm_npmdir/node_modules/@qor-companion/wasm32-wasi" "$bundle"
