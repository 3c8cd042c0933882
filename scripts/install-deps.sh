#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# Runs as root (as CI does) or through sudo.
set -euo pipefail

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
need_update=false

# The linux-aarch64 build links Debian's arm64 libraries, installed beside
# the build machine's own through multiarch.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
  need_update=true
fi

# scripts/build-third-party.sh builds RE2 from Debian's source package, which
# needs a deb-src entry for the archive that the binary packages come from.
source_indexes=$(apt-get indextargets --no-release-info --format '$(FILENAME)' \
  'Created-By: Sources' 2>/dev/null || true)
if [ -z "$source_indexes" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # Each stanza of the main archive again, for source packages.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*\/debian[ \n]/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    sed -n 's|^deb \([^ ]*/debian \)|deb-src \1|p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  need_update=true
else
  for index in $source_indexes; do
    compgen -G "$index*" >/dev/null || need_update=true
  done
fi

packages=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libre2-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  lintian
  # The libc++ build: LLVM's C++ library, and header-only fast_float.
  libc++-dev libc++abi-dev libfast-float-dev
  # The linux-aarch64 build: the cross compiler, arm64 libraries, and qemu,
  # which runs its tests with the arm64 C and C++ runtime.
  g++-aarch64-linux-gnu qemu-user-static
  libre2-dev:arm64 libicu-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
  libc6:arm64 libstdc++6:arm64
  # The windows-x86_64 build: MinGW-w64 in its POSIX thread model, and wine,
  # which runs its tests.
  g++-mingw-w64-x86-64-posix wine64
  # scripts/build-third-party.sh: apt-get source, and what RE2's tables are
  # generated with and from.
  dpkg-dev perl python3 python3-six unicode-data
  # The Windows archive that scripts/package.sh builds.
  zip
  # The container image: built without a daemon by umoci, converted for
  # `docker load` by skopeo, and run by runc in the tests.
  umoci skopeo runc
  # The wasm32-wasi build: clang's WebAssembly target with wasi-libc, LLVM's
  # C++ library and builtins for wasm32, and wasm-ld.
  clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
  libclang-rt-14-dev-wasm32
)
# lintian checks the Debian package that scripts/package.sh builds; CPack
# and dpkg, which build and install it, come with cmake and the system.
# Node.js and npm run the MCP client tests and the npm and bundle packaging,
# whose npm packages come from lock files through `npm ci`. A Node.js already
# on PATH, possibly newer than Debian's, is kept as it is.
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && ! $need_update && exit 0

$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
