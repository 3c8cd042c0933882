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
  local pid=""
  for _ in $(seq 100); do
    pid=$("$runc" state "qor-companion-$launcher" 2>/dev/null |
      node -p 'JSON.parse(require("fs").readFileSync(0, "utf8")).pid') && break
    sleep 0.1
  done
  local ids
  ids=$(awk '/^(Uid|Gid):/ { print $1, $2, $3, $4, $5 }' "/proc/$pid/status")
  printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"companion_hosts","arguments":{}}}' >&3
  exec 3>&-
  wait "$launcher"
  rm "$scratch/input"
  if [ "$ids" != $'Uid: 65532 65532 65532 65532\nGid: 65532 65532 65532 65532' ]; then
    echo "the server in $bundle runs as $ids, not as 65532" >&2
    exit 1
  fi
  local expected='{"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"alpha\nbeta"}],"isError":false}}'
  if [ "$(cat "$scratch/output")" != "$expected" ]; then
    echo "the server in $bundle listed the mounted hosts as: $(cat "$scratch/output")" >&2
    exit 1
  fi
  echo "container $bundle: runs as 65532:65532, lists the mounted SSH configuration's hosts"
}

# --- amd64: the user and mount check, then the suites.
bundle=$(unpack_image amd64)
check_user_and_hosts "$bundle"
export QOR_COMPANION_BINARY=/qor-companion
QOR_COMPANION_EMULATOR=$(node -e 'console.log(JSON.stringify(process.argv.slice(1)))' \
  "$python" "$launch" "$runc" "$bundle" --suite)
export QOR_COMPANION_EMULATOR
# A container's environment reaches it as JSON text, so a value that is not
# UTF-8 arrives changed; the cases that set one cannot pass through runc (nor
# through docker) and are left out.
not_unicode=Instructions.MemoryDirectoryResolution:Instructions.EmbeddedSkillChoice
not_unicode+=:Instructions.AnyQorSkillsValueMeansDirectoryMode
not_unicode+=:Instructions.AQorSkillsValueThatIsNotUnicodeNamesItsDirectory
not_unicode+=:WriteGate.OnlyExactlyOneOpensIt:HostInventory.QorSshConfigWinsOverHomeEvenWhenEmpty
not_unicode+=:HostInventory.EveryFailureIsAnEmptyInventory
echo "left out, as their environment is not UTF-8: ${not_unicode//:/ }"
(cd "$scratch" && "$root/build/release/tests/e2e/qor-e2e-tests" --gtest_brief=1 \
  --gtest_filter="-$not_unicode")
(cd build/release/tests/interop &&
  node --test mcp_client.test.mjs mcp_client_2026.test.mjs inspector_cli.test.mjs)
unset QOR_COMPANION_BINARY QOR_COMPANION_EMULATOR

# --- arm64, where the kernel can start its binary.
binfmt=/proc/sys/fs/binfmt_misc/qemu-aarch64
if [ -r "$binfmt" ] && grep -qx enabled "$binfmt" && grep -q '^flags:.*F' "$binfmt"; then
  check_user_and_hosts "$(unpack_image arm64)"
else
  echo "arm64 image skipped: the kernel has no aarch64 interpreter that it opens itself" \
    "(binfmt_misc qemu-aarch64 with the F flag), which a container without qemu needs"
fi
