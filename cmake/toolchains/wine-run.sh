#!/usr/bin/env bash
# wine-run.sh WINE64 PREFIX [PROGRAM [ARGUMENT...]]
#
# Runs a Windows console program under WINE64 in the wine prefix PREFIX,
# without a display and without wine's own messages, and exits with the
# program's status. The first run creates the prefix (slow; wineboot's output
# goes to PREFIX.log), and runs that start meanwhile wait for it. Without a
# program it only makes sure that the prefix exists.
set -euo pipefail
wine=$1
export WINEPREFIX=$2
shift 2

export WINEDEBUG=-all
# No Mono or Gecko installer when the prefix is made, no menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    if ! "$wine" wineboot --init >"$WINEPREFIX.log" 2>&1 </dev/null; then
      cat "$WINEPREFIX.log" >&2
      exit 1
    fi
  fi
  flock -u 9
  exec 9>&-
fi

[ $# -eq 0 ] && exit 0
exec "$wine" "$@"
