#!/usr/bin/env bash
# Builds the server and runs it on stdio. Build output goes to stderr so that
# standard output carries nothing but the protocol.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  bash scripts/install-deps.sh
  cmake --preset server
  cmake --build --preset server
} >&2
exec build/server/qor-companion
