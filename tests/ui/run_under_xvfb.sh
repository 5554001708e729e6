#!/usr/bin/env bash
# Runs a command in a fresh virtual X server; exit code 77 (a skipped test)
# where Debian's xvfb is not installed.
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found (install the Debian package xvfb): skipping the X11 test"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
