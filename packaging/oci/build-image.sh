#!/usr/bin/env bash
# Builds the container image of a release without a container daemon: per
# Linux platform one image of a single layer that holds the static server
# binary and an empty home directory, nothing else, and an image index over
# all of them, so that `docker run` picks the image of its machine. Writes
# into directory OUT
#   qor-companion-<version>-oci.tar            the OCI image layout, which
#                                              `docker load` also reads
#   qor-companion-<version>-<target>-docker.tar  a `docker load` archive of
#                                              one platform's image
#
#   bash build-image.sh OUT BUILD...
#
# Each BUILD is a Linux platform's build directory, whose
# packaging/target.env names its binary, the version and the image's name
# (without a tag, such as ghcr.io/owner/name). Labels and annotations name
# the source, version, licence and revision (QOR_REVISION), and the registry
# entry the image belongs to.
#
# Two runs give the same bytes: every time stamp is SOURCE_DATE_EPOCH's, the
# layer's entries are sorted with fixed owners and modes, and its archive is
# made here by tar, which umoci then stores as it is.
set -euo pipefail
out=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
: "${SOURCE_DATE_EPOCH:?}" "${QOR_REVISION:?}"
# A name the build gave its artifacts (packaging/target.env.in).
target_value() { sed -n "s/^$2=//p" "$1/packaging/target.env"; }
version=$(target_value "$1" version)
image=$(target_value "$1" image)
created=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)

# The user the server runs as, as in images that have no user database: not
# root, and owner of the home directory, where a user mounts what the server
# reads (the SSH configuration, the memory directory).
user=65532
home=/home/nonroot

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
layout=$work/layout
umoci init --layout "$layout"

# The layer as one archive: /home owned by root, the home directory by
# the server's user, then the binary; in this order, which is the sorted one.
layer_tar() { # <binary> <archive>
  local root=$work/root
  rm -rf "$root"
  mkdir -p "$root$home"
  install -m 755 "$1" "$root/qor-companion"
  chmod 755 "$root/home" "$root$home"
  local tar_options=(--no-recursion --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" --format=gnu)
  tar -C "$root" "${tar_options[@]}" --owner=0 --group=0 -cf "$2" home
  tar -C "$root" "${tar_options[@]}" --owner=$user --group=$user -rf "$2" "${home#/}"
  tar -C "$root" "${tar_options[@]}" --owner=0 --group=0 -rf "$2" qor-companion
}

labels=(
  org.opencontainers.image.title=qor-companion
  org.opencontainers.image.source="$(target_value "$1" homepage)"
  org.opencontainers.image.version="$version"
  org.opencontainers.image.licenses=MIT
  org.opencontainers.image.revision="$QOR_REVISION"
  io.modelcontextprotocol.server.name="$(target_value "$1" registry_name)"
)
label_options=()
for label in "${labels[@]}"; do
  label_options+=(--config.label "$label" --manifest.annotation "$label")
done

# --- One image per platform, tagged with its OCI architecture.
targets=() architectures=()
for build in "$@"; do
  architecture=$(target_value "$build" deb_arch)
  umoci new --image "$layout:$architecture"
  layer_tar "$build/$(target_value "$build" binary)" "$work/layer.tar"
  umoci raw add-layer --image "$layout:$architecture" --history.created "$created" \
    --history.created_by "qor-companion $version" "$work/layer.tar"
  umoci config --image "$layout:$architecture" --no-history --created "$created" \
    --os linux --architecture "$architecture" \
    --config.user "$user:$user" --config.entrypoint /qor-companion \
    --config.env "HOME=$home" --config.workingdir "$home" "${label_options[@]}"
  targets+=("$(target_value "$build" target)")
  architectures+=("$architecture")
done
umoci gc --layout "$layout"

# --- The index over the platforms' images, the one tag of the layout.
node "$here/image-index.mjs" "$layout" "$version" "${architectures[@]}"

oci_tar=$out/qor-companion-$version-oci.tar
find "$layout" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
chmod -R u=rwX,go=rX "$layout"
tar -C "$layout" --sort=name --owner=0 --group=0 --numeric-owner \
  --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf "$oci_tar" oci-layout index.json blobs

# --- A `docker load` archive per platform, its image named IMAGE:VERSION.
# skopeo adds to an archive that exists rather than replacing it.
for i in "${!targets[@]}"; do
  archive=$out/qor-companion-$version-${targets[$i]}-docker.tar
  rm -f "$archive"
  skopeo copy --quiet --override-os linux --override-arch "${architectures[$i]}" \
    "oci:$layout:$version" "docker-archive:$archive:$image:$version"
done
