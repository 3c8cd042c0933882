#!/usr/bin/env bash
# Builds every release artifact into dist/ for each platform with a release
# (Linux on x86-64 and arm64, Windows on x64): per platform the tarball or
# zip, the Debian package of each Linux one, the npm platform packages and
# the launcher that depends on them all, an MCP bundle per platform, the
# container image of the Linux platforms, the registry entry, a bill of
# materials beside every artifact and SHA256SUMS over all of them. The
# WebAssembly build adds its npm package, for every other platform with
# Node.js, and the macOS bundle. Nothing is published.
#
#   bash scripts/package.sh              every artifact
#   bash scripts/package.sh --tarball    the binaries and what is packed
#                                        without npm: tarballs, zip, .debs
#
# Two runs from the same commit give the same bytes, wherever the checkout
# lies and whenever it runs: time stamps come from SOURCE_DATE_EPOCH (the
# commit's time unless set), build paths are mapped out of the objects, and
# archive entries are sorted with fixed owners, modes and times.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
only_archives=false
[ "${1:-}" = "--tarball" ] && only_archives=true

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
# The commit the container image names as its revision.
export QOR_REVISION=${QOR_REVISION:-$(git rev-parse HEAD)}
export TZ=UTC LC_ALL=C
umask 022

# The platforms, each built by the preset of the same name but the native
# one, whose server-only preset leaves the tests out.
targets=(linux-x86_64 linux-aarch64 windows-x86_64)
preset_of() { if [ "$1" = linux-x86_64 ]; then echo server; else echo "$1"; fi; }
build_of() { echo "build/$(preset_of "$1")"; }

# Tags that lintian always gives these packages, and why they are accepted:
#   shared-library-lacks-prerequisites: a static PIE is an ELF shared object
#     that needs no library at all, which is the point of a portable binary.
accepted_lintian_tags=shared-library-lacks-prerequisites

# The server and the documents that the packages hold, nothing else: a cross
# preset also configures its tests, which packaging never needs.
for target in "${targets[@]}"; do
  preset=$(preset_of "$target")
  if [ "$target" = windows-x86_64 ]; then bash scripts/build-third-party.sh "$target"; fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2 --target qor-companion qor-companion-docs
done

# A name this target's build gave its artifacts (packaging/target.env.in).
target_value() { sed -n "s/^$2=//p" "$(build_of "$1")/packaging/target.env"; }

version=$(target_value linux-x86_64 version)
for target in "${targets[@]}"; do
  built=$(target_value "$target" target)
  if [ "$built" != "$target" ] || [ "$(target_value "$target" version)" != "$version" ]; then
    echo "$(build_of "$target") builds $built $(target_value "$target" version), not $target $version" >&2
    exit 1
  fi
done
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

# Zips the files under directory $1 into $2 so that the bytes depend on the
# contents alone: entries sorted, times the commit's, modes as staged, and no
# extra fields (which would carry owners and exact times).
reproducible_zip() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$1" && find . -type f -printf '%P\n' | sort | zip -X -9 -q -@ "$2")
}

# --- Per platform the portable archive: the binary, README, LICENSE and the
# client examples, with the manual page on Linux. Each unpacks into one
# directory named like the archive.
for target in "${targets[@]}"; do
  build=$(build_of "$target")
  binary=$(target_value "$target" binary)
  name=qor-companion-$version-$target
  mkdir -p "$stage/$target/$name"
  install -m 755 "$build/$binary" "$stage/$target/$name/"
  install -m 644 README.md LICENSE "$stage/$target/$name/"
  cp -r packaging/examples "$stage/$target/$name/examples"
  if [ "${target%%-*}" = linux ]; then
    install -m 644 "$build/packaging/qor-companion.1" "$stage/$target/$name/"
    chmod -R u=rwX,go=rX "$stage/$target/$name"
    tar -C "$stage/$target" --sort=name --owner=0 --group=0 --numeric-owner \
      --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf - "$name" | gzip -9n > "$dist/$name.tar.gz"
  else
    chmod -R u=rwX,go=rX "$stage/$target/$name"
    reproducible_zip "$stage/$target" "$dist/$name.zip"
  fi
done

# --- The Debian package of each Linux platform, labelled with the target's
# architecture by the build.
debs=()
for target in "${targets[@]}"; do
  deb_arch=$(target_value "$target" deb_arch)
  [ -n "$deb_arch" ] || continue
  (cd "$(build_of "$target")" && cpack -G DEB -B "$stage/deb-$target" >/dev/null)
  deb=qor-companion_${version}_$deb_arch.deb
  mv "$stage/deb-$target/$deb" "$dist/"
  debs+=("$dist/$deb")
done
$only_archives && exit 0

for deb in "${debs[@]}"; do
  lintian --fail-on error,warning,info --info --suppress-tags "$accepted_lintian_tags" \
    "$deb" 2> >(grep -v 'running with root privileges' >&2)
done

# --- npm: a platform package per platform, and the launcher that lists
# them all as optional dependencies and starts the one npm installed.
for target in "${targets[@]}"; do
  build=$(build_of "$target")
  binary=$(target_value "$target" binary)
  package=$stage/npm/$(target_value "$target" npm_platform)
  mkdir -p "$package/bin"
  cp "$build/packaging/npm/platform/package.json" "$build/packaging/npm/platform/README.md" \
    LICENSE "$package/"
  install -m 755 "$build/$binary" "$package/bin/"
  (cd "$package" && npm pack --silent --pack-destination "$dist" >/dev/null)
done
launcher=$stage/npm/qor-companion
mkdir -p "$launcher/bin"
cp build/server/packaging/npm/qor-companion/package.json packaging/npm/qor-companion/README.md \
  LICENSE "$launcher/"
install -m 755 packaging/npm/qor-companion/bin/qor-companion.js "$launcher/bin/"
(cd "$launcher" && npm pack --silent --pack-destination "$dist" >/dev/null)

# --- An MCP bundle per platform: its manifest validated by the bundle tool,
# packed like the zip above (the tool's own packing stores the time of
# packing), then unpacked by the tool to check the entry point.
(cd packaging && npm ci --silent --no-audit --no-fund)
mcpb=$root/packaging/node_modules/.bin/mcpb
bundles=()
for target in "${targets[@]}"; do
  build=$(build_of "$target")
  binary=$(target_value "$target" binary)
  bundle=qor-companion-$version-$(target_value "$target" npm_platform).mcpb
  bundle_dir=$stage/mcpb-$target
  mkdir -p "$bundle_dir/server"
  install -m 644 "$build/packaging/mcpb/manifest.json" LICENSE "$bundle_dir/"
  install -m 755 "$build/$binary" "$bundle_dir/server/"
  "$mcpb" validate "$bundle_dir/manifest.json" >/dev/null
  reproducible_zip "$bundle_dir" "$dist/$bundle"
  "$mcpb" unpack "$dist/$bundle" "$stage/unpacked-$target" >/dev/null
  entry=$(node -p 'require(process.argv[1]).server.entry_point' "$stage/unpacked-$target/manifest.json")
  if [ ! -f "$stage/unpacked-$target/$entry" ] || [ ! -x "$stage/unpacked-$target/$entry" ]; then
    echo "the entry point $entry of $bundle is missing or not executable" >&2
    exit 1
  fi
  bundles+=("$dist/$bundle")
done

# --- WebAssembly (wasm32-wasi): one module for every system with Node.js,
# started by its runner. Its npm package, without os or cpu, is what the
# launcher falls back to; its bundle is the macOS one, which the host runs
# with its own Node.js.
bash scripts/build-third-party.sh wasm32-wasi
cmake --preset wasm32-wasi >/dev/null
cmake --build --preset wasm32-wasi
if [ "$(target_value wasm32-wasi version)" != "$version" ]; then
  echo "build/wasm32-wasi builds $(target_value wasm32-wasi version), not $version" >&2
  exit 1
fi
wasm_package=$stage/npm/wasm32-wasi
mkdir -p "$wasm_package/bin"
cp build/wasm32-wasi/packaging/npm/wasm32-wasi/package.json packaging/npm/wasm32-wasi/README.md \
  LICENSE "$wasm_package/"
install -m 755 build/wasm32-wasi/runner.mjs "$wasm_package/bin/"
install -m 644 build/wasm32-wasi/qor-companion.wasm "$wasm_package/bin/"
(cd "$wasm_package" && npm pack --silent --pack-destination "$dist" >/dev/null)

bundle=qor-companion-$version-$(target_value wasm32-wasi bundle_platform).mcpb
bundle_dir=$stage/mcpb-wasm32-wasi
mkdir -p "$bundle_dir/server"
install -m 644 build/wasm32-wasi/packaging/mcpb/manifest.json LICENSE "$bundle_dir/"
install -m 755 build/wasm32-wasi/runner.mjs "$bundle_dir/server/"
install -m 644 build/wasm32-wasi/qor-companion.wasm "$bundle_dir/server/"
"$mcpb" validate "$bundle_dir/manifest.json" >/dev/null
reproducible_zip "$bundle_dir" "$dist/$bundle"
"$mcpb" unpack "$dist/$bundle" "$stage/unpacked-wasm32-wasi" >/dev/null
for file in server/runner.mjs server/qor-companion.wasm; do
  if [ ! -f "$stage/unpacked-wasm32-wasi/$file" ]; then
    echo "$bundle lacks $file" >&2
    exit 1
  fi
done
bundles+=("$dist/$bundle")

# --- The container image of the Linux platforms, as an OCI layout and a
# `docker load` archive per platform (packaging/oci/build-image.sh).
linux_builds=()
for target in "${targets[@]}"; do
  if [ "${target%%-*}" = linux ]; then linux_builds+=("$(build_of "$target")"); fi
done
bash packaging/oci/build-image.sh "$dist" "${linux_builds[@]}"

# --- The registry entry, naming the launcher and every bundle by SHA-256.
node packaging/registry/server-json.mjs build/server/packaging/registry/server.json \
  "$dist/qor-companion-$version.tgz" "${bundles[@]}" > "$dist/server.json"

# --- A CycloneDX bill of materials beside every artifact, read from the
# builds (packaging/sbom/sbom.mjs).
builds=()
for target in "${targets[@]}"; do builds+=("$(build_of "$target")"); done
node packaging/sbom/sbom.mjs "$dist" "${builds[@]}" build/wasm32-wasi

(cd "$dist" && sha256sum -- * > SHA256SUMS)
ls -l "$dist"
