#!/usr/bin/env bash
# Builds every release artifact into dist/: the portable tarball, the Debian
# package, the two npm packages, the MCP bundle, the registry entry and
# SHA256SUMS over all of them. Nothing is published.
#
#   bash scripts/package.sh              every artifact
#   bash scripts/package.sh --tarball    the binary and the tarball only
#
# Two runs from the same commit give the same bytes, wherever the checkout
# lies and whenever it runs: time stamps come from SOURCE_DATE_EPOCH (the
# commit's time unless set), build paths are mapped out of the objects, and
# archive entries are sorted with fixed owners, modes and times.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
only_tarball=false
[ "${1:-}" = "--tarball" ] && only_tarball=true

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
umask 022

# Tags that lintian always gives this package, and why they are accepted:
#   shared-library-lacks-prerequisites: a static PIE is an ELF shared object
#     that needs no library at all, which is the point of a portable binary.
accepted_lintian_tags=shared-library-lacks-prerequisites

build=build/server
cmake --preset server >/dev/null
cmake --build --preset server -j2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $build/CMakeCache.txt)
changelog_version=$(sed -n '1s/^qor-companion (\([^)]*\)).*/\1/p' packaging/deb/changelog)
if [ "$changelog_version" != "$version" ]; then
  echo "packaging/deb/changelog names $changelog_version, the project is $version" >&2
  exit 1
fi

dist=$root/dist
rm -rf "$dist"
mkdir -p "$dist"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Sets every file's time to the commit's, so that archives that store times
# store that one.
pin_times() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# --- The tarball: the binary, README, LICENSE, man page and client examples.
name=qor-companion-$version-linux-x86_64
mkdir -p "$stage/$name"
install -m 755 $build/qor-companion "$stage/$name/"
install -m 644 README.md LICENSE $build/packaging/qor-companion.1 "$stage/$name/"
cp -r packaging/examples "$stage/$name/examples"
chmod -R u=rwX,go=rX "$stage/$name"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner \
  --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf - "$name" | gzip -9n > "$dist/$name.tar.gz"
$only_tarball && exit 0

# --- The Debian package, checked by lintian.
(cd $build && cpack -G DEB -B "$stage/deb" >/dev/null)
deb=qor-companion_${version}_amd64.deb
mv "$stage/deb/$deb" "$dist/"
lintian --fail-on error,warning,info --info --suppress-tags "$accepted_lintian_tags" \
  "$dist/$deb" 2> >(grep -v 'running with root privileges' >&2)

# --- npm: the binary's platform package and the launcher that depends on it.
platform=$stage/npm/linux-x64
mkdir -p "$platform/bin"
cp $build/packaging/npm/linux-x64/package.json packaging/npm/linux-x64/README.md LICENSE "$platform/"
install -m 755 $build/qor-companion "$platform/bin/"
launcher=$stage/npm/qor-companion
mkdir -p "$launcher/bin"
cp $build/packaging/npm/qor-companion/package.json packaging/npm/qor-companion/README.md \
  LICENSE "$launcher/"
install -m 755 packaging/npm/qor-companion/bin/qor-companion.js "$launcher/bin/"
for package in "$platform" "$launcher"; do
  (cd "$package" && npm pack --silent --pack-destination "$dist" >/dev/null)
done

# --- The MCP bundle, validated and packed by the bundle tool.
(cd packaging && npm ci --silent --no-audit --no-fund)
mcpb=$root/packaging/node_modules/.bin/mcpb
bundle_dir=$stage/mcpb
mkdir -p "$bundle_dir/server"
cp $build/packaging/mcpb/manifest.json LICENSE "$bundle_dir/"
install -m 755 $build/qor-companion "$bundle_dir/server/"
pin_times "$bundle_dir"
bundle=qor-companion-$version-linux-x64.mcpb
"$mcpb" validate "$bundle_dir/manifest.json" >/dev/null
"$mcpb" pack "$bundle_dir" "$dist/$bundle" >/dev/null
# Packing does not check the entry point: unpack and look.
"$mcpb" unpack "$dist/$bundle" "$stage/unpacked" >/dev/null
entry=$(node -p 'require(process.argv[1]).server.entry_point' "$stage/unpacked/manifest.json")
if [ ! -f "$stage/unpacked/$entry" ] || [ ! -x "$stage/unpacked/$entry" ]; then
  echo "the bundle's entry point $entry is missing or not executable" >&2
  exit 1
fi

# --- The registry entry, naming both packages by their SHA-256.
sha256() { sha256sum "$1" | cut -d' ' -f1; }
sed -e "s/%NPM_SHA256%/$(sha256 "$dist/qor-companion-$version.tgz")/" \
    -e "s/%MCPB_SHA256%/$(sha256 "$dist/$bundle")/" \
    -e "s/%MCPB_FILE%/$bundle/" \
    $build/packaging/registry/server.json > "$dist/server.json"

(cd "$dist" && sha256sum -- * > SHA256SUMS)
ls -l "$dist"
