#!/usr/bin/env bash
# Starts the window program when there is a display to show it on; otherwise
# renders the default picture with texmap-render and says where it is.
# `make run` builds first, so both programs are in build/bin when they exist.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TEXMAP_BUILD_DIR:-$root/build}"  # another build directory may be named
window="$build/bin/texmap"
render="$build/bin/texmap-render"

if [ -x "$window" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$window" "$@"
fi

if [ -x "$window" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
else
  echo "The window program is not built yet ($window is missing)."
fi

if [ ! -x "$render" ]; then
  echo "texmap-render is missing too ($render); run 'make build' first." >&2
  exit 1
fi

picture="$build/texmap.png"
# The window's initial corners: a square whose left side is near and right side far.
"$render" --output "$picture" -- -80 80 5 80 80 20 80 -80 20 -80 -80 5
echo "Rendered the default picture with texmap-render instead: $picture"
echo "Try for example: $render --mode perspective --compare $build/compare.png -- -80 80 5 80 80 20 80 -80 20 -80 -80 5"
