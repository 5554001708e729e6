#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time on its seed corpus.
# New inputs go to build-fuzz/corpus/<target>, crashes to build-fuzz/artifacts;
# the seeds in fuzz/corpus are only read. FUZZ_SECONDS sets the time per target.
# Then a bounded random campaign over texmap-render's command line
# (fuzz/cli_campaign.sh, CLI_FUZZ_SECONDS), on the sanitizer build's program
# when make test-sanitize has built it, else on the plain build's.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"

cmake --preset fuzz
cmake --build --preset fuzz -j "${JOBS:-2}"

mkdir -p build-fuzz/artifacts
for target in int_conversion quoted_text render_pass soft_extended; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "== ${target}_fuzz for ${seconds} s"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/bin/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/${target}-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done

render=""
for candidate in build-sanitize/bin/texmap-render build/bin/texmap-render; do
  if [ -x "$candidate" ]; then render="$candidate"; break; fi
done
if [ -n "$render" ]; then
  echo "== texmap-render command lines for ${CLI_FUZZ_SECONDS:-40} s ($render)"
  bash fuzz/cli_campaign.sh "$render" "${CLI_FUZZ_SECONDS:-40}"
else
  echo "== texmap-render command lines: no texmap-render built (make build or make test-sanitize first)"
fi
