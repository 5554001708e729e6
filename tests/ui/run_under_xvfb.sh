#!/usr/bin/env bash
# Runs a command in a fresh virtual X server of 1280 x 1024 pixels; exit code
# 77 (a skipped test) where Debian's xvfb, or openbox when asked for, is not
# installed.
#   run_under_xvfb.sh [--depth BITS] [--openbox] COMMAND...
# --depth sets the server's bits a pixel (24 unless given); --openbox runs
# the openbox window manager on it first and sets TEXMAP_WINDOW_MANAGER.
set -u
depth=24
manager=""
while [ $# -gt 0 ]; do
  case "$1" in
    --depth) depth="$2"; shift 2 ;;
    --openbox) manager=openbox; shift ;;
    *) break ;;
  esac
done

if [ "${1:-}" = "--inside" ]; then
  shift
  if [ -n "$manager" ]; then
    openbox --sm-disable >"$TEXMAP_OPENBOX_LOG" 2>&1 &
    manager_pid=$!
    # Ready once it has announced itself on the root window.
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    export TEXMAP_WINDOW_MANAGER="$manager"
    "$@"
    status=$?
    # A failed test shows whether the window manager was still there, and what it said.
    if [ "$status" -ne 0 ]; then
      kill -0 "$manager_pid" 2>/dev/null || echo "openbox had ended before the test did"
      [ -s "$TEXMAP_OPENBOX_LOG" ] && { echo "openbox printed:"; cat "$TEXMAP_OPENBOX_LOG"; }
    fi
    kill "$manager_pid" 2>/dev/null
    wait "$manager_pid" 2>/dev/null
    exit $status
  fi
  exec "$@"
fi

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not found (install the Debian package xvfb): skipping the X11 test"
  exit 77
fi
if [ -n "$manager" ] && ! { command -v openbox && command -v xprop; } >/dev/null 2>&1; then
  echo "openbox or xprop not found (install the Debian packages openbox and x11-utils): skipping the X11 test"
  exit 77
fi

# The server chooses its own display number (-displayfd) and writes it once
# it accepts connections. Choosing a free number beforehand, as xvfb-run -a
# does, races with every other test run on the machine: two servers started
# together can both be handed the same number.
scratch=$(mktemp -d) || exit 1
mkfifo "$scratch/display" || { rm -rf "$scratch"; exit 1; }
Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -nolisten tcp -noreset \
  3>"$scratch/display" >"$scratch/server.log" 2>&1 &
server_pid=$!
# The server and the test go with this script, however it ends (ctest's
# timeout sends TERM); the test runs in the background so that the trap runs
# at once rather than after it.
test_pid=""
trap 'kill $test_pid "$server_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT
trap 'exit 143' TERM INT
# The read ends with the number, or empty when the server ends without one.
read -r display <"$scratch/display"
if [ -z "$display" ]; then
  echo "Xvfb did not start:"
  cat "$scratch/server.log"
  exit 1
fi
DISPLAY=":$display" TEXMAP_OPENBOX_LOG="$scratch/openbox.log" bash "${BASH_SOURCE[0]}" --depth "$depth" ${manager:+--openbox} --inside "$@" &
test_pid=$!
wait "$test_pid"
