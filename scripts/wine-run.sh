#!/usr/bin/env bash
# Runs a Windows program under Debian's wine64, as the emulator of the
# windows-x86_64 build's tests:
#
#   scripts/wine-run.sh <program.exe> [args...]
#
# Standard input, output and error are the program's own and its exit status
# is this script's. The wine prefix is the project's own,
# ${WINEPREFIX:-<checkout>/build/wine-prefix}, created quietly on first use,
# with no desktop integration. The wine server is kept running a while after
# the last program ends, since starting it again costs more than the program.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$checkout/build/wine-prefix}
export WINEARCH=win64
# Wine's own diagnostics would land in the program's standard error.
export WINEDEBUG=-all
# No prompts to install Mono or Gecko, no menu entries or file associations.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

# Programs started at once (ctest -j) wait for one of them to create it.
ready=$WINEPREFIX/.created
if [[ ! -f $ready ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [[ ! -f $ready ]]; then
      "$wine" wineboot --init </dev/null >/dev/null 2>&1
      "$wineserver" --wait </dev/null >/dev/null 2>&1
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Started apart from the program, with no standard streams of its own, so
# that it holds no pipe of the caller's open once the program has ended.
# A server already running for the prefix makes this one exit at once.
"$wineserver" --persistent=60 </dev/null >/dev/null 2>&1 || true

exec "$wine" "$@"
