#!/usr/bin/env bash
# make bench: builds the release preset, writes the largest map and measures
# mapgen (street text to street file) and mapdump (that street file back to
# text), both with address information, against the floor of copying the
# same input with cp and of a program that does nothing. Prints one table
# and keeps it in bench/RESULTS.md.
#
# Environment: BENCH_PAIRS (default 41), BENCH_WARMUP (5),
# BENCH_RECORD=0 to leave bench/RESULTS.md alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
pairs=${BENCH_PAIRS:-41}
warmup=${BENCH_WARMUP:-5}
record=${BENCH_RECORD:-1}

# The packages of tools/packages.txt for building and benchmarking: as root
# the missing ones are installed, otherwise named.
bash "$root/tools/setup.sh" build bench

echo "bench: building the release preset"
cmake --preset release >/dev/null
cmake --build --preset release --target mapgen mapdump streetmap streetmap_gis ogr_StreetFile make_bench_map make_bench_roads bench_runner bench_idle phase_bench label_bench \
  -- -j2 >/dev/null
bin="$root/build-release/bin"

work="$root/build-release/bench-run"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$bin/make_bench_map" .
printf 'streets.txt\nmapinfo.txt\nmap.str\ny' >mapgen.answers
printf 'map.str\nstreets.out\nmapinfo.out\ny' >mapdump.answers

# One run of each, checked, before anything is measured.
"$bin/mapgen" <mapgen.answers >mapgen.console
"$bin/mapdump" <mapdump.answers >mapdump.console
grep -q 'Unique Street Names: 1501' mapgen.console || { echo "bench: mapgen did not take the whole map" >&2; exit 1; }
[ "$(wc -c <map.str)" -eq 173366 ] || { echo "bench: map.str has the wrong size" >&2; exit 1; }
cmp -s streets.out streets.txt || { echo "bench: the street text did not come back unchanged" >&2; exit 1; }
text_bytes=$(wc -c <streets.txt)
street_bytes=$(wc -c <map.str)

echo "bench: timing $pairs pairs after $warmup warm-up pairs, each program against cp of its input"
"$bin/bench_runner" time "$pairs" "$warmup" stdin=mapgen.answers rm=map.str "$bin/mapgen" \
  :: rm=copy.txt cp streets.txt copy.txt >time.mapgen
"$bin/bench_runner" time "$pairs" "$warmup" stdin=mapdump.answers rm=streets.out rm=mapinfo.out "$bin/mapdump" \
  :: rm=copy.str cp map.str copy.str >time.mapdump
value() { awk -v key="$2" '$1 == key { print $2 }' "$1"; }

echo "bench: counting system calls"
syscalls() {  # summary file; prints the total and the data calls (read, write, seeks)
  awk '$NF == "total" { total = $4 }
       $NF ~ /^(read|write|lseek|pread64|pwrite64|readv|writev|copy_file_range|sendfile)$/ { data += $4 }
       END { printf "%d %d\n", total, data }' "$1"
}
rm -f map.str streets.out mapinfo.out copy.txt copy.str
traced() {  # summary file, command...; a system that forbids tracing stops the run with the reason
  local summary=$1
  shift
  if ! strace -f -c -o "$summary" "$@" >/dev/null; then
    echo "bench: strace could not trace $1 (is ptrace allowed here?)" >&2
    exit 1
  fi
}
traced strace.mapgen "$bin/mapgen" <mapgen.answers
traced strace.mapdump "$bin/mapdump" <mapdump.answers
traced strace.cp.txt cp streets.txt copy.txt
traced strace.cp.str cp map.str copy.str
read -r sys_mapgen data_mapgen < <(syscalls strace.mapgen)
read -r sys_mapdump data_mapdump < <(syscalls strace.mapdump)
read -r sys_cp_txt data_cp_txt < <(syscalls strace.cp.txt)
read -r sys_cp_str data_cp_str < <(syscalls strace.cp.str)

echo "bench: peak resident memory"
rss_mapgen=$("$bin/bench_runner" rss stdin=mapgen.answers rm=map.str "$bin/mapgen")
rss_mapdump=$("$bin/bench_runner" rss stdin=mapdump.answers rm=streets.out rm=mapinfo.out "$bin/mapdump")
rss_idle=$("$bin/bench_runner" rss "$bin/bench_idle")

echo "bench: phases in process (Google Benchmark)"
"$bin/phase_bench" --benchmark_out=phases.csv --benchmark_out_format=csv >phases.console 2>&1

verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "met" : "missed" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

table="$work/table.md"
{
  echo "| Measure | mapgen | mapdump | Floor | Target |"
  echo "|---|---|---|---|---|"
  printf '| Wall time, median of %d runs | %s µs | %s µs | cp: %s µs / %s µs | |\n' "$pairs" \
    "$(value time.mapgen a_median_us)" "$(value time.mapdump a_median_us)" \
    "$(value time.mapgen b_median_us)" "$(value time.mapdump b_median_us)"
  printf '| Wall time / cp, median of pairwise ratios | **%s** (IQR %s–%s, range %s–%s) | **%s** (IQR %s–%s, range %s–%s) | 1 | ≤ 1.5: %s / %s |\n' \
    "$(value time.mapgen ratio_median)" "$(value time.mapgen ratio_q1)" "$(value time.mapgen ratio_q3)" \
    "$(value time.mapgen ratio_min)" "$(value time.mapgen ratio_max)" \
    "$(value time.mapdump ratio_median)" "$(value time.mapdump ratio_q1)" "$(value time.mapdump ratio_q3)" \
    "$(value time.mapdump ratio_min)" "$(value time.mapdump ratio_max)" \
    "$(verdict "$(value time.mapgen ratio_median)" 1.5)" "$(verdict "$(value time.mapdump ratio_median)" 1.5)"
  printf '| System calls, whole run | **%s** (%s reads, writes, seeks) | **%s** (%s) | cp: %s (%s) / %s (%s) | ≤ 3 × cp: %s / %s |\n' \
    "$sys_mapgen" "$data_mapgen" "$sys_mapdump" "$data_mapdump" \
    "$sys_cp_txt" "$data_cp_txt" "$sys_cp_str" "$data_cp_str" \
    "$(verdict "$sys_mapgen" $((3 * sys_cp_txt)))" "$(verdict "$sys_mapdump" $((3 * sys_cp_str)))"
  printf '| Peak resident memory | **%s KiB** (+%s) | **%s KiB** (+%s) | do-nothing program: %s KiB | ≤ +1024 KiB: %s / %s |\n' \
    "$rss_mapgen" "$((rss_mapgen - rss_idle))" "$rss_mapdump" "$((rss_mapdump - rss_idle))" "$rss_idle" \
    "$(verdict $((rss_mapgen - rss_idle)) 1024)" "$(verdict $((rss_mapdump - rss_idle)) 1024)"
  awk -F, -v segments=4001 '
    NR > 1 && $1 ~ /^"Street/ {
      name = $1; gsub(/"/, "", name)
      scale = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
      ns = $3 * scale
      program = (name == "StreetTextParsing" || name == "StreetFileEncoding") ? "mapgen" : "mapdump"
      label = (name == "StreetTextParsing") ? "street text parsing" : \
              (name == "StreetFileEncoding") ? "street file encoding" : \
              (name == "StreetFileDecoding") ? "street file decoding" : "street text formatting"
      if (program == "mapgen") printf "| Phase in process: %s | %.1f µs (%.1f ns per segment) | | | |\n", label, ns / 1e3, ns / segments
      else printf "| Phase in process: %s | | %.1f µs (%.1f ns per segment) | | |\n", label, ns / 1e3, ns / segments
    }' phases.csv
} >"$table"

machine="$(nproc) cores ($(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)), $(c++ --version | head -1), $(uname -sr)"
{
  echo
  echo "Largest map: street text $text_bytes bytes (4001 lines), street file $street_bytes bytes."
  echo "Machine: $machine; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Made by \`make bench\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
} >>"$table"

echo
cat "$table"

if [ "$record" = "1" ]; then
  results="$root/bench/RESULTS.md"
  if [ -f "$results" ] && grep -q '<!-- bench table -->' "$results"; then
    awk -v table="$table" '
      /<!-- bench table -->/ { print; while ((getline line < table) > 0) print line; skipping = 1; next }
      /<!-- end of bench table -->/ { skipping = 0 }
      !skipping { print }' "$results" >"$results.new"
    mv "$results.new" "$results"
  else
    { echo "# Benchmark results"; echo; echo "<!-- bench table -->"; cat "$table"; echo "<!-- end of bench table -->"; } >"$results"
  fi
  echo
  echo "bench: the table is kept in bench/RESULTS.md"
fi

# The GIS side: export and import against ogr2ogr, in a table of its own.
bash "$root/bench/gis_bench.sh"

# The GDAL driver StreetFile against export and a GeoPackage.
BENCH_BIN="$bin" bash "$root/bench/driver_bench.sh"

# streetmap import of a real-size road layer against ogr2ogr.
bash "$root/bench/import_bench.sh" "$bin" 21 3
bash "$root/bench/split_bench.sh" "$bin" 15 2

# streetmap draw against its own floors, in a section of its own.
bash "$root/bench/draw_bench.sh" "$bin" "$pairs" "$warmup"

# streetmap build, dump, check and info against cp, in a section of its own.
bash "$root/bench/streetmap_bench.sh" "$bin" "$pairs" "$warmup"

# streetmap locate: 100,000 lookups against info of the same map.
bash "$root/bench/locate_bench.sh" "$bin" 11 2
