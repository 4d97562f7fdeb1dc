#!/usr/bin/env bash
# streetmap draw on the largest map with its labels, each format in the
# same runs as the floor it is held to: a 2000-pixel PNG against
# rsvg-convert rendering draw's own SVG of the map at that size; the SVG,
# the web page and the PDF each against cp of the file written. Also the
# sizes of the SVG and the page against those of cairo's SVG writer, which
# draw used before its own (the figures of 2027-01-02, below). Prints a
# table and keeps it in bench/RESULTS.md between the draw markers. Called
# by bench/run.sh; on its own:
#   bench/draw_bench.sh BIN_DIR [PAIRS] [WARMUP]
# BIN_DIR holds streetmap, make_bench_map and bench_runner (and label_bench,
# for the placement table).
# BENCH_RECORD=0 leaves bench/RESULTS.md alone.
set -euo pipefail
. "$(dirname "$0")/table_lib.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$1" && pwd)
pairs=${2:-21}
warmup=${3:-3}
record=${BENCH_RECORD:-1}
command -v rsvg-convert >/dev/null || { echo "draw bench: rsvg-convert (librsvg2-bin) is missing" >&2; exit 1; }
# The largest map's SVG and web page as cairo's SVG surface wrote them.
cairo_svg_bytes=4728520
cairo_html_bytes=5520930

work=$(mktemp -d "${TMPDIR:-/tmp}/drawbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/make_bench_map" .
draw=("$bin/streetmap" draw streets.txt -i mapinfo.txt --width 2000)

# One run of each, checked, before anything is measured.
for format in png svg html pdf; do "${draw[@]}" -o "map.$format"; done
rsvg-convert -w 2000 -o rsvg.png map.svg
size_of() { file "$1" | sed -n 's/.*PNG image data, \([0-9]*\) x \([0-9]*\).*/\1x\2/p'; }
[ "$(size_of map.png)" = "$(size_of rsvg.png)" ] ||
  { echo "draw bench: the two PNGs differ in size: $(size_of map.png), $(size_of rsvg.png)" >&2; exit 1; }
bytes() { wc -c <"$1"; }

echo "draw bench: timing $pairs pairs after $warmup warm-up pairs"
"$bin/bench_runner" time "$pairs" "$warmup" rm=out.png "${draw[@]}" -o out.png \
  :: rm=rsvg.png rsvg-convert -w 2000 -o rsvg.png map.svg >time.png
for format in svg html pdf; do
  "$bin/bench_runner" time "$pairs" "$warmup" rm=out.$format "${draw[@]}" -o out.$format \
    :: rm=copy.$format cp map.$format copy.$format >time.$format
done

row() {  # FORMAT WHAT TARGET
  printf '| %s | %.1f ms | %.1f ms | **%s** (%s to %s) | ≤ %s: %s |\n' "$2" \
    "$(awk -v v="$(value "time.$1" a_median_us)" 'BEGIN { print v / 1000 }')" \
    "$(awk -v v="$(value "time.$1" b_median_us)" 'BEGIN { print v / 1000 }')" \
    "$(value "time.$1" ratio_median)" "$(value "time.$1" ratio_q1)" "$(value "time.$1" ratio_q3)" \
    "$3" "$(verdict "$(value "time.$1" ratio_median)" "$3")"
}
share() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

table=$work/table.md
{
  echo "| streetmap draw, largest map, labels, 2000 px wide | draw | floor | median of paired ratios (q1 to q3) | target |"
  echo "|---|---:|---:|---:|---|"
  row png "PNG ($(bytes map.png) bytes) against rsvg-convert of the SVG" 0.6
  row svg "SVG ($(bytes map.svg) bytes) against cp of the SVG" 3.0
  row html "web page ($(bytes map.html) bytes) against cp of the page" 3.0
  row pdf "PDF ($(bytes map.pdf) bytes) against cp of the PDF" 10.0
  echo
  echo "| size against cairo's SVG writer | bytes | cairo's | share | target |"
  echo "|---|---:|---:|---:|---|"
  printf '| SVG | %s | %s | **%s** | ≤ 0.25: %s |\n' "$(bytes map.svg)" "$cairo_svg_bytes" \
    "$(share "$(bytes map.svg)" "$cairo_svg_bytes")" "$(verdict "$(share "$(bytes map.svg)" "$cairo_svg_bytes")" 0.25)"
  printf '| web page | %s | %s | **%s** | ≤ 0.25: %s |\n' "$(bytes map.html)" "$cairo_html_bytes" \
    "$(share "$(bytes map.html)" "$cairo_html_bytes")" "$(verdict "$(share "$(bytes map.html)" "$cairo_html_bytes")" 0.25)"
  echo
  echo "$pairs pairs after $warmup warm-up pairs; $(nproc) cores, shared with other work: load average at the end $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Made by \`bench/draw_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
} >"$table"
echo
cat "$table"

if [ "$record" = "1" ]; then
  record_table draw "streetmap draw" "$table"
fi

# The label placer alone against the number of streets (bench/label_bench.cc):
# near linear when the time per label stays the same.
if [ -x "$bin/label_bench" ]; then
  "$bin/label_bench" 11 >labels.kv
  label_table=$work/labels.md
  {
    echo "| label placement in memory, N winding streets of 30 segments | labels placed | median time | per label | per label against 1000 streets |"
    echo "|---|---:|---:|---:|---:|"
    base=$(awk -v t="$(value labels.kv median_us_1000)" -v p="$(value labels.kv placed_1000)" 'BEGIN { print t / p }')
    for n in 1000 2000 4000; do
      awk -v n="$n" -v p="$(value labels.kv "placed_$n")" -v t="$(value labels.kv "median_us_$n")" -v base="$base" \
        'BEGIN { printf "| %d streets | %d | %.1f ms | %.1f us | %.2f |\n", n, p, t / 1000, t / p, (t / p) / base }'
    done
    echo
    echo "Medians of 11 runs; $(nproc) cores, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo "Made by \`bench/draw_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
  } >"$label_table"
  echo
  cat "$label_table"
  if [ "$record" = "1" ]; then
    record_table labels "streetmap draw: label placement against the number of streets" "$label_table"
  fi
fi
