#!/usr/bin/env bash
# Installs every artifact in dist/ the way a user would, each into a
# throw-away place, then drives each installed program with the MCP SDK's
# client (installed.test.mjs):
#   - `cmake --install` of the server build into a prefix;
#   - the .deb with `dpkg -i` into a scratch root (as root), else unpacked
#     with `dpkg-deb -x` and its control data checked;
#   - the two npm tarballs with `npm install`, started through `npx`;
#   - the MCP bundle unpacked with the bundle tool, started with the command
#     and environment its manifest gives for a host's settings.
# Run scripts/package.sh first.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
dist=$root/dist
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/server/CMakeCache.txt)

(cd tests/install && npm ci --silent --no-audit --no-fund)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install build/server --prefix "$scratch/prefix" >/dev/null

deb=$dist/qor-companion_${version}_amd64.deb
[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = \
  "Package: qor-companion Version: $version Architecture: amd64 " ]
debroot=$scratch/debroot
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$debroot/var/lib/dpkg/updates" "$debroot/var/lib/dpkg/info" "$debroot/var/log"
  touch "$debroot/var/lib/dpkg/status"
  dpkg --root="$debroot" --log=/dev/null -i "$deb" >/dev/null
  dpkg-query --root="$debroot" -W -f='${Status}\n' qor-companion | grep -qx 'install ok installed'
else
  dpkg-deb -x "$deb" "$debroot"
fi
for file in usr/bin/qor-companion usr/share/man/man1/qor-companion.1.gz \
    usr/share/doc/qor-companion/copyright usr/share/doc/qor-companion/changelog.gz; do
  [ -f "$debroot/$file" ] || { echo "the .deb did not install $file" >&2; exit 1; }
done

# Offline: everything npm needs is in the two tarballs, and the launcher's
# optional dependency must resolve to the local platform package.
npmdir=$scratch/npm
mkdir -p "$npmdir"
(cd "$npmdir" && npm init -y >/dev/null &&
  npm install --offline --no-audit --no-fund --silent \
    "$dist/qor-companion-$version.tgz" "$dist/qor-companion-linux-x64-$version.tgz")

bundle=$scratch/bundle
tests/install/node_modules/.bin/mcpb unpack "$dist/qor-companion-$version-linux-x64.mcpb" "$bundle" >/dev/null

export QOR_INSTALLED_PREFIX_BINARY=$scratch/prefix/bin/qor-companion
export QOR_INSTALLED_DEB_BINARY=$debroot/usr/bin/qor-companion
export QOR_INSTALLED_NPM_DIR=$npmdir
export QOR_INSTALLED_BUNDLE_DIR=$bundle
export QOR_DIRECT_BINARY=$root/build/server/qor-companion
export QOR_VERSION=$version
node --test tests/install/installed.test.mjs
