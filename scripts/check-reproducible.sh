#!/usr/bin/env bash
# Proves that the release build is reproducible: a copy of this checkout in
# another directory, built later, gives the same bytes as here for the
# server binary of every platform and for everything in dist/ (tarballs,
# zip, .debs, npm packages, bundles, the container image and its `docker
# load` archives, server.json and SHA256SUMS). Run
# scripts/package.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
# The copy has no history to name the commit from.
export QOR_REVISION=${QOR_REVISION:-$(git rev-parse HEAD)}
# The copy links the libraries built here for the cross targets rather than
# building them again; they are inputs of the build, like the system's.
QOR_THIRD_PARTY_DIR=${QOR_THIRD_PARTY_DIR:-$PWD/build/third-party}
export QOR_THIRD_PARTY_DIR

copy=$(mktemp -d /tmp/qor-companion-reproduce-XXXXXX)
trap 'rm -rf "$copy"' EXIT
# The tracked files as they are in the working tree, nothing built.
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
bash "$copy/scripts/package.sh" >/dev/null

status=0
if ! diff <(ls dist) <(ls "$copy/dist") >&2; then
  echo "NOT reproducible: the copy built other files into dist/" >&2
  status=1
fi
binaries=(build/server/qor-companion build/linux-aarch64/qor-companion
  build/windows-x86_64/qor-companion.exe build/wasm32-wasi/qor-companion.wasm)
for artifact in "${binaries[@]}" dist/*; do
  if cmp -s "$artifact" "$copy/$artifact"; then
    echo "reproducible: $artifact $(sha256sum < "$artifact" | cut -d' ' -f1)"
  else
    echo "NOT reproducible: $artifact differs from the copy's" >&2
    status=1
  fi
done
if [ $status -ne 0 ]; then
  trap - EXIT
  echo "the copy stays in $copy for comparison" >&2
fi
exit $status
