#!/usr/bin/env bash
# streetmap locate on the largest map: a batch of 100,000 addresses (each
# segment's first or second address in turn, its name spelt as the map has
# it or in lower case), as CSV and as JSON Lines, and 100,000 points, each
# in the same runs as `streetmap info` of the same map, the floor of reading
# it. Prints a table and keeps it in bench/RESULTS.md between the locate
# markers. Called by bench/run.sh; on its own:
#   bench/locate_bench.sh BIN_DIR [PAIRS] [WARMUP]
# BIN_DIR holds streetmap, make_bench_map and bench_runner.
# BENCH_RECORD=0 leaves bench/RESULTS.md alone.
set -euo pipefail
. "$(dirname "$0")/table_lib.sh"
bin=$(cd "$1" && pwd)
pairs=${2:-11}
warmup=${3:-2}
record=${BENCH_RECORD:-1}
lookups=100000

work=$(mktemp -d "${TMPDIR:-/tmp}/locatebench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/make_bench_map" .
sm="$bin/streetmap"
"$sm" build streets.txt -i mapinfo.txt -o map.str -a 2>/dev/null

# The addresses: each line's name (the one before it for a ditto mark) and
# a number of its range that is not below zero (the generated map spreads
# its numbers over the whole range of 32 bits).
awk -v lookups="$lookups" '
  { sub(/\r$/, "") }
  {
    bar = index($0, " | ")
    left = substr($0, 1, bar - 1); right = substr($0, bar + 3)
    split(left, w, " ")
    name = left
    for (i = 1; i <= 5; ++i) { sub(/^ *[^ ]+/, "", name) }
    sub(/^ +/, "", name); sub(/ +$/, "", name)
    if (name == "\"") name = last; else last = name
    split(right, a, " ")
    if (a[1] >= 0) { queries[n++] = a[1] " " name }
    if (a[3] >= 0) { queries[n++] = a[3] " " tolower(name) }
    points[p++] = ((w[1] + w[3]) / 2 + 1.5) "," ((w[2] + w[4]) / 2 - 2.5)
  }
  END {
    for (k = 0; k < lookups; ++k) print queries[k % n] > "queries.txt"
    for (k = 0; k < lookups; ++k) print points[k % p] > "points.txt"
  }' streets.txt

# One run of each, checked, before anything is measured: a row for every
# query, and every one found.
"$sm" locate map.str --batch queries.txt >rows.csv
rows=$(($(wc -l <rows.csv) - 1))
found=$(grep -c '^[^"]*,found,\|^"[^"]*",found,' rows.csv || true)
[ "$rows" -eq "$lookups" ] && [ "$found" -eq "$lookups" ] ||
  { echo "locate bench: $found of $rows rows found, of $lookups queries" >&2; exit 1; }
"$sm" locate map.str --batch queries.txt --json >rows.jsonl
[ "$(wc -l <rows.jsonl)" -eq "$lookups" ] || { echo "locate bench: JSON Lines rows missing" >&2; exit 1; }
"$sm" locate map.str --at - <points.txt >points.csv
[ "$(grep -c ',found,' points.csv)" -eq "$lookups" ] || { echo "locate bench: points not all found" >&2; exit 1; }

echo "locate bench: timing $pairs pairs after $warmup warm-up pairs, each batch against info of the map"
"$bin/bench_runner" time "$pairs" "$warmup" "$sm" locate map.str --batch queries.txt :: "$sm" info map.str >time.csv
"$bin/bench_runner" time "$pairs" "$warmup" "$sm" locate map.str --batch queries.txt --json :: "$sm" info map.str >time.json
"$bin/bench_runner" time "$pairs" "$warmup" stdin=points.txt "$sm" locate map.str --at - :: "$sm" info map.str >time.points
rss_locate=$("$bin/bench_runner" rss "$sm" locate map.str --batch queries.txt)
rss_info=$("$bin/bench_runner" rss "$sm" info map.str)

row() {  # file, label
  local a b
  a=$(value "$1" a_median_us)
  b=$(value "$1" b_median_us)
  printf '| %s | %.1f ms | %.2f µs | %.2f ms | **%s** | < 1000 ms: %s |\n' "$2" \
    "$(awk -v v="$a" 'BEGIN { print v / 1000 }')" "$(awk -v v="$a" -v b="$b" -v n="$lookups" 'BEGIN { print (v - b) / n }')" \
    "$(awk -v v="$b" 'BEGIN { print v / 1000 }')" "$(value "$1" ratio_median)" "$(verdict "$a" 1000000)"
}

table=$work/table.md
{
  echo "| streetmap locate, largest map, $lookups lookups | whole run | per lookup (over info) | info map.str | ratio to info | target |"
  echo "|---|---:|---:|---:|---:|---|"
  row time.csv "--batch queries.txt (CSV)"
  row time.json "--batch queries.txt --json (JSON Lines)"
  row time.points "--at - < points.txt (nearest segment, CSV)"
  echo
  echo "Peak memory: locate --batch $rss_locate KiB, info $rss_info KiB. Every one of the $lookups queries found."
  echo "Medians of $pairs pairs after $warmup warm-up pairs; one core each; $(nproc) cores, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Made by \`bench/locate_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
} >"$table"
echo
cat "$table"

if [ "$record" = "1" ]; then
  record_table locate "streetmap locate" "$table"
fi
