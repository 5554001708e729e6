#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; does nothing
# when they are all present.
set -euo pipefail

packages=(
  build-essential cmake make pkg-config
  # Highway, the portable vectors of the span loops
  libhwy-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth fonts-liberation2
  # the window's captions with only a wider face than the layout's
  fonts-dejavu-core
  # the window's X11 tests: a window manager, xprop, and the X client
  # library's headers for mapping windows directly
  openbox x11-utils libxcb1-dev
  # a font with the symbols for control characters that error reports show
  fonts-symbola
  # texmap-render's messages in a locale of another encoding: localedef
  # and the locales' sources build one for its test
  locales libc-l10n
  # texmap-render on damaged textures under memcheck (make test-valgrind)
  valgrind
  # the builds of make test-platforms: GoogleTest's sources for the cross
  # compilers, and each target's compiler with what runs its programs here
  googletest
  g++-aarch64-linux-gnu qemu-user
  g++-mingw-w64-x86-64 wine64
  emscripten nodejs node-acorn
  # make package: texmap-render's manual page from its --help, and the
  # libraries the programs need (dpkg-shlibdeps); make test-package checks
  # the package with lintian, the AppStream validator and the desktop entry's
  # validator
  help2man dpkg-dev lintian appstream desktop-file-utils
  # the web page's tests: Playwright from npm drives Debian's browser
  chromium
  # binaryen's wasm-dis: the page's tests read the module's instructions
  binaryen
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
