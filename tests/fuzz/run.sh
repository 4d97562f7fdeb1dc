#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time, starting from its committed
# seed corpus, and fails on any finding (a failed property, a sanitizer
# report, a hang or running out of memory).
# Usage: [FUZZ_TIME=SECONDS_PER_TARGET] run.sh BIN_DIR TARGET...
# (the build target `fuzz` runs it with every target of CMakeLists.txt).
set -uo pipefail
bin=$1
shift
seconds=${FUZZ_TIME:-30}
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  echo "usage: [FUZZ_TIME=SECONDS] $0 BIN_DIR TARGET..." >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/streetfuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  echo "== $target: ${seconds} s"
  # New inputs go to the scratch corpus; the committed one is only read.
  "$bin/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/$target/findings/" \
    "$work/$target/corpus" "$here/corpus/$target" >"$work/$target/log" 2>&1
  status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ +DONE' "$work/$target/log" | tail -3
  if [ $status -ne 0 ] || [ -n "$(ls -A "$work/$target/findings")" ]; then
    failed+=("$target")
    tail -40 "$work/$target/log"
    mkdir -p "$bin/../findings"
    cp "$work/$target/findings/"* "$bin/../findings/" 2>"$work/$target/cp.log" && echo "   the input is in $bin/../findings/"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "fuzzing found nothing"
