#!/usr/bin/env bash
# A long run of one libFuzzer target: JOBS processes on one shared corpus,
# each with its own seed, together TOTAL executions, from the committed seed
# corpus. Prints one row for the table in docs/robustness.md and fails on
# any finding, which is left in WORK/findings/.
# Usage: long_run.sh BIN_DIR TARGET TOTAL JOBS WORK
set -uo pipefail
bin=$1 target=$2 total=$3 jobs=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/corpus" "$work/findings"
each=$(( (total + jobs - 1) / jobs ))
start=$(date +%s)
pids=()
for ((j = 1; j <= jobs; j++)); do
  "$bin/${target}_fuzzer" -runs="$each" -seed="$j" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "$here/corpus/$target" >"$work/log.$j" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
seconds=$(( $(date +%s) - start ))
executed=$(grep -h '^stat::number_of_executed_units' "$work"/log.* | awk '{s += $2} END {print s}')
last=$(grep -h -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE)' "$work/log.1" | tail -1)
echo "| $target | $(git -C "$here" rev-parse --short HEAD), $jobs jobs | $seconds | $executed | $(( executed / (seconds > 0 ? seconds : 1) )) | $(echo "$last" | grep -oE 'cov: [0-9]+' | cut -d' ' -f2) / $(echo "$last" | grep -oE 'ft: [0-9]+' | cut -d' ' -f2) | $(ls "$work/corpus" | wc -l) | $( [ $status -eq 0 ] && [ -z "$(ls -A "$work/findings")" ] && echo none || echo FOUND) |"
[ $status -eq 0 ] && [ -z "$(ls -A "$work/findings")" ]
