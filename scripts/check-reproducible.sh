#!/usr/bin/env bash
# Proves that the release build is reproducible: a copy of this checkout in
# another directory, built later, gives the same binary, tarball and Debian
# package bytes as build/server and dist/ here. Run scripts/package.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

copy=$(mktemp -d /tmp/qor-companion-reproduce-XXXXXX)
trap 'rm -rf "$copy"' EXIT
# The tracked files as they are in the working tree, nothing built.
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
bash "$copy/scripts/package.sh" --tarball >/dev/null
(cd "$copy/build/server" && cpack -G DEB -B "$copy/dist" >/dev/null)

status=0
for artifact in build/server/qor-companion dist/*.tar.gz dist/*.deb; do
  if cmp -s "$artifact" "$copy/$artifact"; then
    echo "reproducible: $artifact $(sha256sum < "$artifact" | cut -d' ' -f1)"
  else
    echo "NOT reproducible: $artifact differs from the copy built in $copy" >&2
    status=1
  fi
done
exit $status
