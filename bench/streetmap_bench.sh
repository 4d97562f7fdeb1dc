#!/usr/bin/env bash
# streetmap build, dump, check and info on the largest map, each in the same
# runs as cp of its input, and the peak resident memory of each beside the
# do-nothing program. Prints a table and keeps it in bench/RESULTS.md
# between the streetmap markers. Called by bench/run.sh; on its own:
#   bench/streetmap_bench.sh BIN_DIR [PAIRS] [WARMUP]
# BIN_DIR holds streetmap, mapgen, make_bench_map, bench_runner and
# bench_idle. BENCH_RECORD=0 leaves bench/RESULTS.md alone.
set -euo pipefail
. "$(dirname "$0")/table_lib.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$1" && pwd)
pairs=${2:-41}
warmup=${3:-5}
record=${BENCH_RECORD:-1}

work=$(mktemp -d "${TMPDIR:-/tmp}/streetmapbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/make_bench_map" .
sm="$bin/streetmap"

# One run of each, checked against the dialogue programs, before anything
# is measured.
printf 'streets.txt\nmapinfo.txt\nmap.str\ny' | "$bin/mapgen" >/dev/null
"$sm" build streets.txt -i mapinfo.txt -o built.str -a 2>/dev/null
cmp -s built.str map.str || { echo "streetmap bench: build differs from mapgen" >&2; exit 1; }
"$sm" dump map.str -a -o dumped.txt
cmp -s dumped.txt streets.txt || { echo "streetmap bench: dump did not give the street text back" >&2; exit 1; }
warnings=$("$sm" check streets.txt -i mapinfo.txt 2>&1 | tail -1)
# The same map with its segments chained end to end, so that its end points
# meet (all but the two ends of the chain): the warnings of the generated
# map, one for every end point, then drop out of the figures.
awk '{ $1 = NR; $2 = 0; $3 = NR + 1; $4 = 0; print }' ORS='\r\n' streets.txt >chained.txt
chained_warnings=$("$sm" check chained.txt -i mapinfo.txt 2>&1 | tail -1)

# name | command (as bench_runner takes it) | floor | target ratio
measure() {
  local name=$1 floor=$2
  shift 2
  if [ "$floor" = text ]; then
    "$bin/bench_runner" time "$pairs" "$warmup" "$@" :: rm=copy.txt cp streets.txt copy.txt >"time.$name"
  else
    "$bin/bench_runner" time "$pairs" "$warmup" "$@" :: rm=copy.str cp map.str copy.str >"time.$name"
  fi
}
echo "streetmap bench: timing $pairs pairs after $warmup warm-up pairs, each command against cp of its input"
measure build text rm=built.str "$sm" build streets.txt -i mapinfo.txt -o built.str -a
measure dump str rm=dumped.txt "$sm" dump map.str -a -o dumped.txt
measure check text "$sm" check streets.txt -i mapinfo.txt
measure build_chained text rm=built.str "$sm" build chained.txt -i mapinfo.txt -o built.str -a
measure check_chained text "$sm" check chained.txt -i mapinfo.txt
measure info str "$sm" info map.str
measure version str "$sm" --version

echo "streetmap bench: peak resident memory and pages faulted in"
usage() { "$bin/bench_runner" usage "$@"; }  # prints: peak KiB, pages faulted in
read -r rss_idle _ < <(usage "$bin/bench_idle")
read -r rss_build faults_build < <(usage rm=built.str "$sm" build streets.txt -i mapinfo.txt -o built.str -a)
read -r rss_dump faults_dump < <(usage rm=dumped.txt "$sm" dump map.str -a -o dumped.txt)
read -r rss_check faults_check < <(usage "$sm" check streets.txt -i mapinfo.txt)
read -r rss_build_chained faults_build_chained < <(usage rm=built.str "$sm" build chained.txt -i mapinfo.txt -o built.str -a)
read -r rss_check_chained faults_check_chained < <(usage "$sm" check chained.txt -i mapinfo.txt)
read -r rss_info faults_info < <(usage "$sm" info map.str)
read -r rss_version faults_version < <(usage "$sm" --version)
read -r _ faults_cp < <(usage rm=copy.txt cp streets.txt copy.txt)
printf 'streets.txt\nmapinfo.txt\nmap2.str\ny' >answers.txt
read -r _ faults_mapgen < <(usage stdin=answers.txt rm=map2.str "$bin/mapgen")
page_us=$("$bin/bench_runner" page-cost)

row() {  # name, label, target ratio, rss, pages faulted in
  local file="time.$1"
  printf '| %s | %.2f ms | %.2f ms | **%s** (%s to %s) | ≤ %s: %s | %s KiB (+%s): %s | %s |\n' "$2" \
    "$(awk -v v="$(value "$file" a_median_us)" 'BEGIN { print v / 1000 }')" \
    "$(awk -v v="$(value "$file" b_median_us)" 'BEGIN { print v / 1000 }')" \
    "$(value "$file" ratio_median)" "$(value "$file" ratio_q1)" "$(value "$file" ratio_q3)" \
    "$3" "$(verdict "$(value "$file" ratio_median)" "$3")" "$4" "$(($4 - rss_idle))" "$(verdict $(($4 - rss_idle)) 1024)" "$5"
}

table=$work/table.md
{
  echo "| streetmap, largest map | command | cp of its input | median of paired ratios (q1 to q3) | target | peak memory (over the do-nothing program) ≤ +1024 KiB | pages faulted in (cp: $faults_cp, mapgen: $faults_mapgen) |"
  echo "|---|---:|---:|---:|---|---|---:|"
  row build "build streets.txt -i mapinfo.txt -o built.str -a" 1.5 "$rss_build" "$faults_build"
  row dump "dump map.str -a -o dumped.txt" 1.5 "$rss_dump" "$faults_dump"
  row check "check streets.txt -i mapinfo.txt" 2.0 "$rss_check" "$faults_check"
  row build_chained "build chained.txt -i mapinfo.txt -o built.str -a (end points chained)" 1.5 "$rss_build_chained" "$faults_build_chained"
  row check_chained "check chained.txt -i mapinfo.txt (end points chained)" 2.0 "$rss_check_chained" "$faults_check_chained"
  row info "info map.str" 1.5 "$rss_info" "$faults_info"
  row version "--version (start-up alone: no target, for reading the others)" "-" "$rss_version" "$faults_version"
  echo
  echo "A page of fresh memory faulted in costs $page_us µs on this machine (\`bench_runner page-cost\`)."
  echo "check's verdict on the map: \`$warnings\`; on the chained map: \`$chained_warnings\`. The do-nothing program: $rss_idle KiB."
  echo "$pairs pairs after $warmup warm-up pairs; $(nproc) cores, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Made by \`bench/streetmap_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
} >"$table"
echo
cat "$table"

if [ "$record" = "1" ]; then
  record_table streetmap "streetmap build, dump, check and info" "$table"
fi
