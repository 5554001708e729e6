#!/usr/bin/env bash
# Checks the Debian package that `make package` builds: exactly the files
# below, each in its standard place with Debian's owner and mode; the control
# fields; lintian without errors; programs without a library search path; the
# desktop entry and the AppStream metainfo valid, the metainfo with the
# desktop entry it launches; and a packaged, stripped program that still draws.
#
# Usage: check_package.sh DIRECTORY   (the folder holding the one .deb)
set -euo pipefail

# Every file of the package, with its mode. Directories are all drwxr-xr-x,
# and everything belongs to root. cmake/TexmapPackage.cmake and the install()
# lines in ui/ and tools/ put them there; change this table with them.
expected_files="\
-rwxr-xr-x ./usr/bin/texmap
-rwxr-xr-x ./usr/bin/texmap-render
-rw-r--r-- ./usr/share/applications/texmap.desktop
-rw-r--r-- ./usr/share/doc/texmap/changelog.gz
-rw-r--r-- ./usr/share/doc/texmap/copyright
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/texmap.png
-rw-r--r-- ./usr/share/man/man1/texmap-render.1.gz
-rw-r--r-- ./usr/share/man/man1/texmap.1.gz
-rw-r--r-- ./usr/share/metainfo/texmap.metainfo.xml"

fail() {
  echo "check_package: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: check_package.sh DIRECTORY"
shopt -s nullglob
debs=("$1"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb in '$1', found ${#debs[@]}"
deb=${debs[0]}
echo "Checking $deb ($(stat -c %s "$deb") bytes)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dpkg-deb lists mode, owner/group, size, date, time and path.
dpkg-deb --contents "$deb" > "$work/contents"
awk '$2 != "root/root" { print "not owned by root: " $0 }' "$work/contents" > "$work/wrong"
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print "directory mode: " $0 }' "$work/contents" >> "$work/wrong"
if [ -s "$work/wrong" ]; then cat "$work/wrong" >&2; fail "wrong owner or mode"; fi
awk '$1 !~ /^d/ { print $1, $6 }' "$work/contents" | sort > "$work/files"
if ! diff -u <(sort <<< "$expected_files") "$work/files" >&2; then
  fail "the package's files differ from the expected ones (- expected, + in the package)"
fi

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = texmap ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# dpkg-shlibdeps found the libraries the programs link; the window's layout
# is measured with Liberation Sans.
for dependency in libc6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation2; do
  field Depends | grep -Eq "(^|, )$dependency( |,|$)" || fail "Depends lacks $dependency: $(field Depends)"
done

lintian --fail-on error --display-info "$deb"

dpkg-deb --extract "$deb" "$work/root"
# The programs find their libraries where the system keeps them: no search
# path of their own (lintian does not object to one made of $ORIGIN).
for program in "$work"/root/usr/bin/*; do
  if readelf --dynamic "$program" | grep -E '\((RPATH|RUNPATH)\)' >&2; then
    fail "${program#"$work/root"} carries a library search path"
  fi
done
# The desktop entry without errors, warnings or hints (one main category).
desktop_entry="$work/root/usr/share/applications/texmap.desktop"
desktop_report=$(desktop-file-validate "$desktop_entry" 2>&1) || true
[ -z "$desktop_report" ] || fail "desktop-file-validate: $desktop_report"
metainfo="$work/root/usr/share/metainfo/texmap.metainfo.xml"
# The id cannot be a reverse domain name: the project owns no domain. Every
# other warning fails, as an error does. --no-net checks the structure, the
# licences and that the screenshot's address is a web URL, not that it answers.
appstream_tolerated=(--override=cid-desktopapp-is-not-rdns=info)
appstreamcli validate --no-net "${appstream_tolerated[@]}" "$metainfo"
# The same for the installed tree, which also finds the desktop entry named
# as the metainfo's launchable.
appstreamcli validate-tree --no-net "${appstream_tolerated[@]}" "$work/root"

# The stripped program still runs and has its built-in texture.
render="$work/root/usr/bin/texmap-render"
[ "$("$render" --version)" = "texmap-render $(field Version)" ] || fail "texmap-render --version: $("$render" --version)"
"$render" --output "$work/frame.png" -- -80 80 5 80 80 20 80 -80 20 -80 -80 5
[ -s "$work/frame.png" ] || fail "the packaged texmap-render wrote no frame"

echo "check_package: $deb is complete"
