#!/usr/bin/env bash
# Runs the already-built fuzzers: each first over its kept finds (regressions/NAME/), then for
# SECONDS over a scratch corpus of its seeds (the real modules or documents of the shared corpus,
# the made seeds in seeds/, its kept finds). Fails on any finding, and says where its input is.
#   tests/fuzz/run.sh [-j JOBS] [-w] [-o OUT_DIR] BUILD_DIR [SECONDS [NAME...]]
# SECONDS is per target (default 60); NAME limits the run to those targets (loader, play, ...).
# -j runs that many targets at once, one process each (default 1). -w makes SECONDS the wall time
# of the whole run instead: a machine that fuzzes the targets in rounds gives each round its share
# (at least 15 s a target), so a small machine is not kept four times as long as a large one.
# -o keeps every log, corpus and finding under OUT_DIR (default: a scratch folder, removed unless
# something was found).
# An hour per target, seven at once, kept:
#   tests/fuzz/run.sh -j 7 -o /some/folder build/fuzz 3600
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shared="$here/../../../shared/corpus"  # the shared folder beside the repository

jobs=1
out=
wall=
while getopts "j:o:w" option; do
  case $option in
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    w) wall=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:?usage: run.sh [-j JOBS] [-w] [-o OUT_DIR] BUILD_DIR [SECONDS [NAME...]]}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))

shopt -s nullglob
if [ $# -gt 0 ]; then
  fuzzers=()
  for name in "$@"; do fuzzers+=("$build/bin/fuzz_$name"); done
else
  fuzzers=("$build"/bin/fuzz_*)
fi
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "run.sh: no fuzzers in $build/bin (build the fuzz_targets target with -DZARVIK_FUZZ=ON)" >&2
  exit 1
fi
for fuzzer in "${fuzzers[@]}"; do
  [ -x "$fuzzer" ] || { echo "run.sh: $fuzzer is not built" >&2; exit 1; }
done
if [ -n "$wall" ]; then
  rounds=$(( (${#fuzzers[@]} + jobs - 1) / jobs ))
  seconds=$(( seconds / rounds ))
  [ "$seconds" -ge 15 ] || seconds=15
fi

if [ -n "$out" ]; then
  mkdir -p "$out"
  work=$(cd "$out" && pwd)
else
  work=$(mktemp -d)
  trap '[ -e "$work/found" ] || rm -rf "$work"' EXIT
fi

# The seeds of a target from the shared corpus and the made ones, into the folder $2.
seed() {
  local name=$1 into=$2 file
  case $name in
    loader|play|module_check)
      cp "$shared"/xm/*.xm "$here"/seeds/*.xm "$into/" ;;
    document)
      cp "$shared"/nfo/* "$here"/seeds/document/* "$into/" ;;
    nfo_render)
      cp "$here"/seeds/nfo_render/* "$into/"
      # The real documents behind a few choices of options (the first 8 bytes, nfo_render_fuzz.cpp).
      for file in "$shared"/nfo/*; do
        { printf '\0\0\0\0\377\377\0\1'; cat "$file"; } >"$into/reader-$(basename "$file")"
        { printf '\3\2\4\0\20\0\0\0'; cat "$file"; } >"$into/plain-utf8-scaled-$(basename "$file")"
      done ;;
    *)
      cp "$here/seeds/$name"/* "$into/" ;;
  esac
  local kept=("$here/regressions/$name"/*)
  [ ${#kept[@]} -eq 0 ] || cp "${kept[@]}" "$into/"
}

# The longest input to try: the largest seed (a real module, whole) rounded up to a power of
# two, and at least 64 KiB.
longest() {
  local largest
  largest=$(find "$1" -type f -printf '%s\n' | sort -n | tail -1)
  local length=65536
  while [ "$length" -le "${largest:-0}" ]; do length=$((length * 2)); done
  echo "$length"
}

# One target: its kept finds, then fuzzing. Its log is $work/NAME.log; "found" marks a finding.
fuzz() {
  local fuzzer=$1 name
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  local corpus="$work/$name.corpus" findings="$work/$name.findings" log="$work/$name.log"
  rm -rf "$corpus" "$findings"
  mkdir -p "$corpus" "$findings" "$work/$name.tmp"
  seed "$name" "$corpus"
  local options=(-rss_limit_mb=2048 -timeout=30 -max_len="$(longest "$corpus")" -print_final_stats=1)
  # Whatever a target leaves in its scratch folder goes with the work folder.
  export TMPDIR="$work/$name.tmp"
  local kept=("$here/regressions/$name"/*)
  if [ ${#kept[@]} -gt 0 ] && ! "$fuzzer" "${options[@]}" "${kept[@]}" >"$log" 2>&1; then
    touch "$work/found"
    echo "run.sh: $name fails on a kept find (see $log)" >&2
    return 1
  fi
  if ! "$fuzzer" "${options[@]}" -max_total_time="$seconds" -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1; then
    touch "$work/found"
    tail -60 "$log" >&2
    echo "run.sh: $name found a failing input, kept in $findings (add it to tests/fuzz/regressions/$name/)" >&2
    return 1
  fi
}

# The figures of a finished target: executions, their rate, edge coverage, features, corpus.
figures() {
  local log="$work/$1.log"
  local runs rate done
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  done=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9A-Za-z]+' || true)
  printf '%-14s %12s executions %8s/s  %s\n' "$1" "${runs:-?}" "${rate:-?}" "${done:-no coverage line}"
}

echo "run.sh: ${#fuzzers[@]} targets, $seconds s each, $jobs at once, in $work"
failed=0
running=0
for fuzzer in "${fuzzers[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz "$fuzzer" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done

for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  figures "${name#fuzz_}"
done | tee "$work/figures.txt"
if [ "$failed" -ne 0 ]; then
  echo "run.sh: findings; everything is kept in $work" >&2
  exit 1
fi
echo "run.sh: no findings"
