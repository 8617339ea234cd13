#!/usr/bin/env bash
# Many more runs of the window and connection losses than the test command makes, spread over
# parallel workers, each with X servers of its own; every cycle runs, and the hangs, crashes
# and other failures of each kind are added up at the end.
#   tests/e2e/soak_exit.sh BUILD_DIR [RUNS_PER_WORKER] [WORKERS] [KINDS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: soak_exit.sh BUILD_DIR [RUNS_PER_WORKER] [WORKERS] [KINDS...]}" && pwd)
runs=${2:-100}
workers=${3:-4}
shift $(($# < 3 ? $# : 3))
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(windowkill windowdestroy serverkill)
log=$(mktemp -d)
pids=()
for loss in "${kinds[@]}"; do
  for ((w = 1; w <= workers; ++w)); do
    ZARVIK_E2E_SOAK=1 python3 "$here/exit_e2e.py" "$loss" "$runs" "$build/bin/x11probe" "$build/bin/zarvik-reader" \
      >"$log/$loss.$w" 2>&1 &
    pids+=($!)
  done
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
# A failing worker's whole log: the stacks of a viewer that hung are in it.
[ "$failed" -eq 0 ] || for file in "$log"/*; do grep -q FAILED "$file" && cat "$file"; done
for loss in "${kinds[@]}"; do
  cat "$log/$loss".* | awk -v loss="$loss" '
    $1 == "soak" { for (i = 3; i <= NF; ++i) { split($i, f, "="); if (f[1] == "slowest") { if (f[2] > slowest) slowest = f[2] } else sum[f[1]] += f[2] } ++done }
    END { printf "%s: %d cycles, %d hangs, %d crashes, %d other failures, slowest end %.3f s, %d over 1 s (%d workers reported)\n",
                 loss, sum["cycles"], sum["hangs"], sum["crashes"], sum["other"], slowest, sum["over1s"], done }'
done
rm -rf "$log"
exit "$failed"
