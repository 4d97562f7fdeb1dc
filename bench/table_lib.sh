# Shared by the bench scripts (sourced): reading bench_runner's key-value
# results and keeping a script's table in bench/RESULTS.md.

table_lib_results="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/RESULTS.md"

# value FILE KEY: the value of KEY in one of bench_runner's result files.
value() { awk -v key="$2" '$1 == key { print $2 }' "$1"; }

# verdict VALUE LIMIT: "met" or "not met"; "-" when there is no limit ("-").
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "-") ? "-" : (a <= b) ? "met" : "not met" }'; }

# record_table NAME HEADING TABLE: puts the table file in bench/RESULTS.md
# between the markers "<!-- NAME bench table -->" and "<!-- end of NAME
# bench table -->", in place of what stood there; the first time, at the
# end under "## HEADING".
record_table() {
  local name=$1 heading=$2 table=$3
  local results=$table_lib_results
  if grep -q "<!-- $name bench table -->" "$results"; then
    awk -v table="$table" -v start="<!-- $name bench table -->" -v end="<!-- end of $name bench table -->" '
      $0 == start { print; while ((getline line < table) > 0) print line; skipping = 1; next }
      $0 == end { skipping = 0 }
      !skipping { print }' "$results" >"$results.new"
    mv "$results.new" "$results"
  else
    { echo; echo "## $heading"; echo; echo "<!-- $name bench table -->"; cat "$table"
      echo "<!-- end of $name bench table -->"; } >>"$results"
  fi
  echo "$name bench: the table is kept in bench/RESULTS.md"
}
