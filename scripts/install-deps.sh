#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# Runs as root (as CI does) or through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libre2-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  lintian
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
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
