#!/usr/bin/env bash
# Runs a Windows program under Debian's wine64, as the emulator of the
# windows-x86_64 build's tests:
#
#   scripts/wine-run.sh <program.exe> [args...]
#   scripts/wine-run.sh                  only prepares the prefix and server
#
# Standard input, output and error are the program's own and its exit status
# is this script's. Creating the prefix takes some seconds, more than a
# caller with a short time limit (test discovery) allows: the second form
# pays for it beforehand. The wine prefix is the project's own,
# ${WINEPREFIX:-<checkout>/build/wine-prefix}, created quietly on first use,
# with no desktop integration. The wine server is kept running for five
# minutes after the last program ends, since starting it again costs more
# than most programs.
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

# Programs started at once (ctest -j) take turns to create the prefix and to
# start the server.
ready=$WINEPREFIX/.created
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [[ ! -f $ready ]]; then
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
    "$wineserver" --wait </dev/null >/dev/null 2>&1 9>&-
    touch "$ready"
  fi
  # A server already running makes this one exit at once. A new one starts
  # its session (services.exe and the like) with the first program, which
  # would pass it its standard error to hold open until the server ends: a
  # no-op program with none starts the session first.
  if "$wineserver" --persistent=300 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX.lock"

[ $# -eq 0 ] && exit 0
exec "$wine" "$@"
