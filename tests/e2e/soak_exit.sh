#!/usr/bin/env bash
# Many more runs of the window and connection losses than the test command makes, spread over
# parallel workers, each with X servers of its own.
#   tests/e2e/soak_exit.sh BUILD_DIR [RUNS_PER_WORKER] [WORKERS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: soak_exit.sh BUILD_DIR [RUNS_PER_WORKER] [WORKERS]}" && pwd)
runs=${2:-100}
workers=${3:-4}
log=$(mktemp -d)
pids=()
for loss in windowkill windowdestroy serverkill; do
  for ((w = 1; w <= workers; ++w)); do
    python3 "$here/exit_e2e.py" "$loss" "$runs" "$build/bin/x11probe" "$build/bin/zarvik-reader" \
      >"$log/$loss.$w" 2>&1 &
    pids+=($!)
  done
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
for file in "$log"/*; do printf '%s: %s\n' "$(basename "$file")" "$(tail -n 1 "$file")"; done
# A failing worker's whole log: the stacks of a viewer that hung are in it.
[ "$failed" -eq 0 ] || for file in "$log"/*; do grep -q FAILED "$file" && cat "$file"; done
rm -rf "$log"
exit "$failed"
