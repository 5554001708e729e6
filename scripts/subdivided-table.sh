#!/bin/bash
# Regenerates the README's table of the subdivided mode: runs
# texmap-subdivided-table (built by the bench preset, optimised as the
# benchmarks are) and puts its output between the two marker lines of
# README.md, leaving the rest of the file as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
table=$(./build-bench/bin/texmap-subdivided-table)
begin='<!-- subdivided-table: make subdivided-table writes the lines up to the end marker -->'
end='<!-- end of subdivided-table -->'
grep -qxF "$begin" README.md && grep -qxF "$end" README.md || {
    echo "subdivided-table.sh: README.md lacks the table's marker lines" >&2
    exit 1
}
new=$(mktemp README.md.XXXXXX)
trap 'rm -f "$new"' EXIT
TABLE="$table" awk -v begin="$begin" -v end="$end" '
    $0 == begin { print; print ENVIRON["TABLE"]; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }' README.md > "$new"
chmod --reference=README.md "$new"
mv "$new" README.md
trap - EXIT
echo "$table"
