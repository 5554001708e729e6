#!/usr/bin/env bash
# A bounded random campaign over texmap-render's command line: random
# options, values, coordinates and output targets of every kind (new and
# existing files, links, folders, FIFOs, devices, standard output, long and
# Latin-1 names). Each run must end with 0, 1 or 2, with no crash and no
# sanitizer report; a failed run changes no file, and no run leaves a
# temporary file. Usage: cli_campaign.sh TEXMAP_RENDER [SECONDS]
set -uo pipefail
render="$(realpath "$1")"
seconds="${2:-40}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
end=$((SECONDS + seconds))
runs=0
failures=0
declare -A statuses=()

pick() { local -n list=$1; printf '%s' "${list[RANDOM % ${#list[@]}]}"; }
# Mostly a good value, so that runs get past the option checks.
choose() { if [ $((RANDOM % 3)) -ne 0 ]; then pick "$1"; else pick "$2"; fi; }
good_modes=(affine perspective)
good_counts=(1 2 3 8)
# 100000 passes are valid but take minutes under the sanitizers: not a hang.
bad_passes=(0 -1 two '' $'3\n' 100001 2147483648)
good_sizes=(400x289 40x30 1x1 16x1024 7x3)

numbers=(0 1 -1 5 20 80 -80 100 -100 1000 2147483647 -2147483648 2147483648 '$7FFFFFFF' '$80000000' '$50'
         ' 12' '12 ' abc '' '+3' '--' '-0' 99999999999 $'3\n')
modes=(affine perspective linear '' AFFINE)
counts=(1 2 3 8 0 9 -1 two '' $'3\n' 100000 100001)
sizes=(400x289 40x30 1x1 16x1024 0x5 5x0 4x4 400 x 40x28$'\n' 16385x1 100x1025)

fresh_folder() {
  local dir="$work/run"
  rm -rf "$dir"
  mkdir -p "$dir/folder.png" "$dir/locked"
  printf 'old picture' > "$dir/old.png"
  printf 'old table' > "$dir/old.txt"
  printf 'read-only' > "$dir/ro.ppm"; chmod 0444 "$dir/ro.ppm"
  ln -s old.png "$dir/link.png"
  ln -s loop.png "$dir/loop.png"
  ln -s /dev/null "$dir/null.png"
  ln -s /dev/full "$dir/full.bmp"
  ln -s missing/none.png "$dir/dangling.png"
  mkfifo "$dir/fifo.png"
  printf 'latin' > "$dir/fr"$'\xe9'".png"
  printf 'long' > "$dir/$(printf 'n%.0s' $(seq 251)).png"
  chmod 0555 "$dir/locked"
  printf '%s\n' "$dir"
}

targets=(new.png new.ppm new.bmp new.jpg old.png old.txt ro.ppm link.png loop.png null.png full.bmp dangling.png
         fifo.png folder.png locked/x.png missing/x.png fr$'\xe9'.png new$'\xe8'.ppm - /dev/stdout /dev/stderr
         frame.xyz frame.ico "$(printf 'n%.0s' $(seq 251)).png" "$(printf 'm%.0s' $(seq 260)).png")
textures=(old.png fifo.png folder.png /dev/zero none.png ':/texmap/texture.bmp' fr$'\xe9'.png)

snapshot() {
  (cd "$1" && find . -mindepth 1 -not -path './locked/*' -printf '%p %y %m %l\n' | LC_ALL=C sort &&
   find . -type f -not -name '*.fifo' -readable -exec md5sum {} + 2>/dev/null | LC_ALL=C sort)
}

while [ "$SECONDS" -lt "$end" ]; do
  dir="$(fresh_folder)"
  args=()
  for _ in $(seq $((RANDOM % 5))); do
    case $((RANDOM % 9)) in
      0) args+=(--mode "$(choose good_modes modes)") ;;
      1) args+=(--repeat "$(choose good_counts counts)") ;;
      2) args+=(--size "$(choose good_sizes sizes)") ;;
      3) args+=(--texture "$(pick textures)") ;;
      4) args+=(--output "$(pick targets)") ;;
      5) args+=(--scanlines "$(pick targets)") ;;
      6) args+=(--compare "$(pick targets)") ;;
      7) args+=(--passes "$(choose good_counts bad_passes)") ;;
      8) [ $((RANDOM % 4)) -eq 0 ] && args+=("$(pick numbers)") ;;
    esac
  done
  # Mostly the window's corners with one text changed, so that many runs
  # get as far as writing; now and then any twelve texts, or a wrong count.
  corners=(-80 80 5 80 80 20 80 -80 20 -80 -80 5)
  if [ $((RANDOM % 3)) -eq 0 ]; then
    corners=()
    count=$((RANDOM % 8 == 0 ? RANDOM % 14 : 12))
    for _ in $(seq "$count"); do corners+=("$(pick numbers)"); done
  elif [ $((RANDOM % 2)) -eq 0 ]; then
    corners[RANDOM % 12]="$(pick numbers)"
  fi
  [ $((RANDOM % 20)) -eq 0 ] || args+=(--)
  before="$(snapshot "$dir")"
  (cd "$dir" && timeout 60 "$render" "${args[@]}" "${corners[@]}" > "$work/out" 2> "$work/err")
  status=$?
  after="$(snapshot "$dir")"
  runs=$((runs + 1))
  statuses[$status]=$((${statuses[$status]:-0} + 1))
  problem=""
  case $status in 0 | 1 | 2) ;; *) problem="exit status $status" ;; esac
  if grep -qE 'Sanitizer|runtime error:' "$work/err"; then problem="sanitizer report"; fi
  if [ "$status" -ne 0 ] && [ "$before" != "$after" ]; then problem="a failed run changed files"; fi
  if find "$dir" -name '.texmap-*' | grep -q .; then problem="a temporary file stayed"; fi
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    printf '== %s: texmap-render' "$problem"; printf ' %q' "${args[@]}" "${corners[@]}"; printf '\n'
    head -c 2000 "$work/err"
  fi
  chmod 0755 "$dir/locked"
done
echo "== texmap-render command-line campaign: $runs runs (exit 0: ${statuses[0]:-0}, 1: ${statuses[1]:-0}," \
     "2: ${statuses[2]:-0}), $failures failures"
[ "$failures" -eq 0 ]
