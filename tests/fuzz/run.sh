#!/usr/bin/env bash
# Runs the already-built fuzzers: first over the kept regression inputs, then for N seconds each
# over a scratch copy of the seeds (the real modules, the generated ones in seeds/ and the
# regressions). Fails on any finding.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
seeds="$here/../../../shared/corpus/xm"  # the shared folder beside the repository

shopt -s nullglob
fuzzers=("$build"/bin/fuzz_*)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "run.sh: no fuzzers in $build/bin (build the fuzz_targets target with -DZARVIK_FUZZ=ON)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
options=(-rss_limit_mb=3072 -timeout=30 -max_len=65536 -print_final_stats=1)

for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  regressions=("$here"/regressions/*.bin)
  if [ ${#regressions[@]} -gt 0 ]; then
    echo "== $name: ${#regressions[@]} regression inputs"
    "$fuzzer" "${options[@]}" "${regressions[@]}" >"$work/$name.regressions.log" 2>&1 || {
      cat "$work/$name.regressions.log"; echo "run.sh: $name fails on a regression input" >&2; exit 1; }
  fi
  mkdir -p "$work/$name.corpus" "$work/$name.findings"
  cp "$seeds"/*.xm "$work/$name.corpus/"
  generated=("$here"/seeds/*.xm)
  [ ${#generated[@]} -gt 0 ] && cp "${generated[@]}" "$work/$name.corpus/"
  [ ${#regressions[@]} -gt 0 ] && cp "${regressions[@]}" "$work/$name.corpus/"
  echo "== $name: fuzzing for $seconds s"
  if ! "$fuzzer" "${options[@]}" -max_total_time="$seconds" -artifact_prefix="$work/$name.findings/" \
       "$work/$name.corpus" >"$work/$name.log" 2>&1; then
    tail -60 "$work/$name.log"
    kept=$(mktemp -d /tmp/fuzz-findings.XXXXXX)
    cp "$work/$name.findings"/* "$kept/" 2>/dev/null || true
    echo "run.sh: $name found a failing input; copies in $kept (add it to tests/fuzz/regressions/ as NAME.bin)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$work/$name.log" || true
done
echo "run.sh: no findings"
