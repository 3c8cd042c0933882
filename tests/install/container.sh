#!/usr/bin/env bash
# Runs the container image in dist/ without a container daemon: each
# platform's image is taken from the image index of the OCI layout, unpacked
# by umoci into a runtime bundle and started by runc (runc_launch.py).
#   - Every platform's server runs as the image's user, 65532, and lists the
#     hosts of an SSH configuration mounted read-only at the image's home,
#     as `docker run -i --rm -v ~/.ssh/config:/home/nonroot/.ssh/config:ro`
#     would give it.
#   - The amd64 image is driven by the end-to-end suite and the three MCP
#     client tests, the launcher standing where an emulator would.
# An arm64 binary can run in a container here only when the kernel hands it
# to a static qemu by itself (binfmt_misc with the F flag); without that the
# arm64 image is skipped, saying why. Run scripts/package.sh and the `test`
# workflow (build/release) first; runc needs root.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/../.."
root=$PWD
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/server/CMakeCache.txt)
runc=$(command -v runc)
# The suites start the launcher with nothing but the server's environment,
# so without PATH: the system's Python, by its full path.
python=/usr/bin/python3
launch=$root/tests/install/runc_launch.py

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/layout"
tar -xf "dist/qor-companion-$version-oci.tar" -C "$scratch/layout"

# Unpacks the image of architecture $1 into a runtime bundle; prints its path.
unpack_image() {
  skopeo copy --quiet --override-os linux --override-arch "$1" \
    "oci:$scratch/layout:$version" "oci:$scratch/image-$1:$1"
  umoci unpack --image "$scratch/image-$1:$1" "$scratch/bundle-$1" >/dev/null
  echo "$scratch/bundle-$1"
}

# Starts the image's server in bundle $1 as a user would, with an SSH
# configuration mounted read-only at the home the image names; checks the
# user it runs as, from outside the container, and the hosts it lists.
check_user_and_hosts() {
  local bundle=$1 config=$scratch/ssh_config
  printf 'Host alpha\nHost beta gamma\nHost *\n' >"$config"
  mkfifo "$scratch/input"
  "$python" "$launch" "$runc" "$bundle" \
    --mount "$config:/home/nonroot/.ssh/config:ro" /qor-companion \
    <"$scratch/input" >"$scratch/output" &
  local launcher=$!
  exec 3>"$scratch/input"
  # The server's process once runc has started it (runc_launch.py names the
  # container after itself).
  local state pid=""
  for _ in $(seq 100); do
    state=$("$runc" state "qor-companion-$launcher" 2>/dev/null || true)
    if grep -q '"status": "running"' <<<"$state"; then
      pid=$(sed -n 's/^ *"pid": \([0-9]*\),$/\1/p' <<<"$state")
      break
    fi
    sleep 0.1
  done
  local ids
  ids=$(awk '/^(Uid|Gid):/ { print $1, $2, $3, $4, $5 }' "/proc/$pid/status")
  printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"companion_hosts","arguments":{}}}' >&3
  exec 3>&-
  wait "$launcher"
  rm "$scratch/input"
  if [ "$ids" != $'Uid: 65532 65532 65532 65532\nGid: 65532 65532 65532 65532' ]; then
    echo "the server of the ${bundle##*bundle-} image runs as $ids, not as 65532" >&2
    exit 1
  fi
  local expected='{"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"alpha\nbeta"}],"isError":false}}'
  if [ "$(cat "$scratch/output")" != "$expected" ]; then
    echo "the server of the ${bundle##*bundle-} image listed the mounted hosts as: $(cat "$scratch/output")" >&2
    exit 1
  fi
  echo "the ${bundle##*bundle-} image runs as 65532:65532 and lists the mounted SSH configuration's hosts"
}

# --- amd64: the user and mount check, then the suites.
bundle=$(unpack_image amd64)
check_user_and_hosts "$bundle"
export QOR_COMPANION_BINARY=/qor-companion
QOR_COMPANION_EMULATOR=$(node -e 'console.log(JSON.stringify(process.argv.slice(1)))' \
  "$python" "$launch" "$runc" "$bundle" --suite)
export QOR_COMPANION_EMULATOR
# Two things no container runtime passes on, which four cases need: a value
# that is not UTF-8 (the environment reaches runc, as docker, as JSON text),
# and the absence of HOME (runc, as docker, sets HOME=/ then).
left_out=Instructions.MemoryDirectoryResolution:Instructions.EmbeddedSkillChoice
left_out+=:Instructions.AQorSkillsValueThatIsNotUnicodeNamesItsDirectory
left_out+=:HostInventory.QorSshConfigWinsOverHomeEvenWhenEmpty
echo "left out, as their environment cannot reach a container: ${left_out//:/ }"
(cd "$scratch" && "$root/build/release/tests/e2e/qor-e2e-tests" --gtest_brief=1 \
  --gtest_filter="-$left_out")
(cd build/release/tests/interop &&
  node --test mcp_client.test.mjs mcp_client_2026.test.mjs inspector_cli.test.mjs)
unset QOR_COMPANION_BINARY QOR_COMPANION_EMULATOR

# --- arm64: its image holds an arm64 ELF program (machine 183, at byte 18),
# which runs where the kernel can start it.
bundle=$(unpack_image arm64)
if [ "$(od -An -tu2 -j18 -N2 "$bundle/rootfs/qor-companion" | tr -d ' ')" != 183 ]; then
  echo "the arm64 image's binary is not an arm64 program" >&2
  exit 1
fi
binfmt=/proc/sys/fs/binfmt_misc/qemu-aarch64
if [ -r "$binfmt" ] && grep -qx enabled "$binfmt" && grep -q '^flags:.*F' "$binfmt"; then
  check_user_and_hosts "$bundle"
else
  echo "arm64 image not run: the kernel has no aarch64 interpreter that it opens itself" \
    "(binfmt_misc qemu-aarch64 with the F flag), which a container without qemu needs"
fi
