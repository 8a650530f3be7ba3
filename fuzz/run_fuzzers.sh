#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for a bounded time, starting from
# the seed corpus and the past findings. Inputs may grow to 2 MiB, so that a
# third image and whole 1.2 MB and 1.44 MB volumes are fuzzed. Fails on the first finding and shows
# the input that caused it; that input then belongs in fuzz/regressions/.
# No single allocation may pass 1 GiB; the process as a whole may hold 2 GiB,
# since under the sanitizers what inputs of 2 MiB free is held back for a
# while (a run of 300 s grows to 600 MB to 1 GB with a live heap of 40 MB).
# One process fuzzes each target, so nothing else adds to its corpus:
# -reload=0 spares it reading and hashing its whole corpus again every
# second (what it finds it keeps as before).
# The targets that run whole programs weigh each input's share of the
# mutations by how fast it runs (-entropic_scale_per_exec_time): a few
# inputs that take a tenth of a second each, often the past findings, would
# otherwise take most of the time. Over 60 s from the seeds that ran them
# 2 to 15 times as many inputs and reached as many edges or more. The reader
# target, whose inputs all run fast, found fewer edges so and keeps the plain
# schedule.
#
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for target in reader unpack pack files; do
  corpus="$work/$target"
  mkdir -p "$corpus" "$work/artifacts"
  cp "$build"/fuzz-seeds/* "$corpus"/
  if [ -d "$here/regressions/$target" ]; then
    find "$here/regressions/$target" -type f ! -name README.md -exec cp {} "$corpus"/ \;
  fi
  schedule=(-entropic_scale_per_exec_time=1)
  if [ "$target" = reader ]; then schedule=(); fi
  echo "== fuzzing $target for ${seconds}s"
  if ! "$build/${target}_fuzzer" "$corpus" -max_total_time="$seconds" \
      -max_len=2097152 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -reload=0 \
      "${schedule[@]}" -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/$target-" 2>"$work/$target.log"; then
    tail -n 60 "$work/$target.log"
    for artifact in "$work"/artifacts/*; do
      echo "== finding $(basename "$artifact"), $(stat -c %s "$artifact") bytes (base64):"
      base64 -w 76 "$artifact" | head -n 200
    done
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/$target.log" || true
done
