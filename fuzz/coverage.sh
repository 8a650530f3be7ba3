#!/usr/bin/env bash
# The line coverage that the seed corpus and the past findings reach through
# each fuzz target, per folder of the sources (d88/, fs/, tool/), and through
# all four together: builds the targets' replay programs with clang's
# source-based coverage, replays every input through each, and prints what
# llvm-cov counts. Needs clang++, llvm-profdata and llvm-cov. With CORPORA,
# each target also replays CORPORA/<target>/ where it exists: the corpus a
# fuzzing run grew (what fuzz/run_fuzzers.sh leaves is removed; run a
# target by hand into such a folder).
#
#   fuzz/coverage.sh [BUILD_DIR [CORPORA]]   (default: build-coverage)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
build=${1:-build-coverage}
corpora=${2:-}
targets="reader unpack pack files"
flags="-fprofile-instr-generate -fcoverage-mapping"

CXX=clang++ cmake -S "$source" -B "$build" -DD88UNPACK_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j 4 --target fuzz_seeds $(for t in $targets; do echo "${t}_replay"; done) \
  >/dev/null

profiles="$build/coverage-profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
for target in $targets; do
  inputs=("$build/fuzz-seeds")
  [ -d "$here/regressions/$target" ] && inputs+=("$here/regressions/$target")
  [ -n "$corpora" ] && [ -d "$corpora/$target" ] && inputs+=("$corpora/$target")
  LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" "$build/${target}_replay" "${inputs[@]}" \
    >/dev/null
  llvm-profdata merge -sparse "$profiles/$target"-*.profraw -o "$profiles/$target.profdata"
done
llvm-profdata merge -sparse "$profiles"/*.profdata -o "$profiles/all.profdata" \
  2> >(grep -v 'mismatched data' >&2)

# The line coverage of each folder as llvm-cov counts the lines of its files
# (fs/ with its public headers in fs/include/): "covered/lines percent".
# The same function in two programs (each target's own, of one name) is
# kept apart, which llvm-cov warns of.
folder_lines() {
  local profile=$1
  shift
  llvm-cov report "$@" -instr-profile "$profile" 2> >(grep -v 'mismatched data' >&2) |
    awk '$1 ~ /^(d88|fs|tool)\// {
           split($1, part, "/"); lines[part[1]] += $8; missed[part[1]] += $9
         }
         END {
           for (f in lines) printf "%s %d/%d %.1f%%\n", f, lines[f] - missed[f], lines[f],
                                   100 * (lines[f] - missed[f]) / lines[f]
         }'
}

printf '%-8s %-20s %-20s %-20s\n' target d88/ fs/ tool/
for target in $targets all; do
  if [ "$target" = all ]; then
    objects=("$build/reader_replay")
    for t in unpack pack files; do objects+=(-object "$build/${t}_replay"); done
  else
    objects=("$build/${target}_replay")
  fi
  counts=$(folder_lines "$profiles/$target.profdata" "${objects[@]}")
  row=()
  for folder in d88 fs tool; do
    row+=("$(echo "$counts" | awk -v f="$folder" '$1 == f { print $2 " " $3 }')")
    [ -n "${row[-1]}" ] || row[-1]="-"
  done
  printf '%-8s %-20s %-20s %-20s\n' "$target" "${row[@]}"
done
