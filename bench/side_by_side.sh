#!/usr/bin/env bash
# Whole process against whole process, in pairs run back to back so both sides of a pair see the
# same machine load; prints the median of each column over the rounds and the load before and after.
#   reading the 176,001 x 20 shop table: ours (read_table) against Python's csv.reader, in UTF-8
#   and in Windows-1255, and ours held to one core (taskset -c 0); the 100,000 x 20 workbook: ours against xlsx2csv;
#   the 65,000 x 12 .xls of dates and numbers: ours against catdoc's xls2csv; opening a project bound to
#   the UTF-8 shop table in the real window (offscreen) until it is painted (ours alone);
#   the 1,000-label price roll, CSV to a two-column TSPL file, at 203 and 300 dpi: on every core,
#   on one core (taskset -c 0), and painted one label at a time on the main thread.
# Usage: bench/side_by_side.sh [--csv-only] [build folder] [rounds]
#   (build orvanta_tables, orvanta_open, orvanta_jobs and orvanta_bench first; --csv-only measures the CSV rows alone)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
csv_only=0
if [ "${1:-}" = "--csv-only" ]; then
  csv_only=1
  shift
fi
build=${1:-build}
rounds=${2:-5}
jobs="$build/bench/orvanta_jobs"
tables="$build/bench/orvanta_tables"
folder=/tmp/orvanta_side_by_side
python=/usr/bin/python3
[ -x "$python" ] || python=python3

mkdir -p "$folder"
[ -s "$folder/shop_cp1255.csv" ] || "$python" "$here/make_shop_tables.py" "$folder"
workbook=/tmp/orvanta_workbook_bench/mixed_100k.xlsx
old_workbook=/tmp/orvanta_workbook_bench/dates_numbers_65k.xls
# The workbook benchmarks write their files on their first run.
[ -s "$workbook" ] || [ "$csv_only" = 1 ] || "$build/bench/orvanta_bench" --benchmark_filter='BM_XlsxMixed100k' >/dev/null 2>&1 || true
[ -s "$old_workbook" ] || [ "$csv_only" = 1 ] || "$build/bench/orvanta_bench" --benchmark_filter='BM_XlsDatesNumbers65k' >/dev/null 2>&1 || true

cat >"$folder/python_csv.py" <<'EOF'
import csv, sys
with open(sys.argv[1], encoding=sys.argv[2], newline="") as f:
    rows = sum(1 for _ in csv.reader(f))
print(rows)
EOF

# "seconds peak_MB" of one whole process.
measure() {
  /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.2f %.0f", $1, $2 / 1024 }'
}

declare -A results
record() { results[$1]+="$2"$'\n'; }
median() { printf '%s' "${results[$1]:-}" | awk 'NF' | sort -n -k1 | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }'; }

echo "load before: $(uptime)"
for round in $(seq "$rounds"); do
  record ours_utf8 "$(measure "$tables" read-table "$folder/shop_utf8.csv")"
  record python_utf8 "$(measure "$python" "$folder/python_csv.py" "$folder/shop_utf8.csv" utf-8)"
  record ours_cp1255 "$(measure "$tables" read-table "$folder/shop_cp1255.csv")"
  record python_cp1255 "$(measure "$python" "$folder/python_csv.py" "$folder/shop_cp1255.csv" cp1255)"
  record ours_utf8_one_core "$(measure taskset -c 0 "$tables" read-table "$folder/shop_utf8.csv")"
  [ "$csv_only" = 1 ] && continue
  if [ -s "$workbook" ] && command -v xlsx2csv >/dev/null; then
    record ours_xlsx "$(measure "$tables" read-table "$workbook")"
    record xlsx2csv "$(measure xlsx2csv "$workbook")"
  fi
  if [ -s "$old_workbook" ] && command -v xls2csv >/dev/null; then
    record ours_xls "$(measure "$tables" read-table "$old_workbook")"
    record xls2csv "$(measure xls2csv "$old_workbook")"
  fi
  [ -x "$build/bench/orvanta_open" ] && record ours_open "$(measure env QT_QPA_PLATFORM=offscreen "$build/bench/orvanta_open" "$folder/shop_utf8.csv")"
  for dpi in 203 300; do
    record "roll_all_$dpi" "$(measure "$jobs" price-roll "$folder/price_1000.csv" "$dpi" "$folder/roll.tspl")"
    record "roll_one_core_$dpi" "$(measure taskset -c 0 "$jobs" price-roll "$folder/price_1000.csv" "$dpi" "$folder/roll.tspl")"
    record "roll_main_thread_$dpi" "$(measure "$jobs" price-roll "$folder/price_1000.csv" "$dpi" "$folder/roll.tspl" here)"
  done
done
echo "load after:  $(uptime)"

row() {
  local ours theirs
  ours=$(median "$2")
  theirs=$(median "$3")
  [ -n "$ours" ] && [ -n "$theirs" ] || return 0
  awk -v job="$1" -v o="$ours" -v t="$theirs" 'BEGIN {
    split(o, a, " "); split(t, b, " ");
    printf "| %s | %.2f s, %d MB | %.2f s, %d MB | %.2fx |\n", job, a[1], a[2], b[1], b[2], b[1] / a[1] }'
}
echo
echo "medians of $rounds rounds, $(nproc) processors"
echo "| job | ours | other | other / ours |"
echo "|---|---|---|---|"
row "CSV 176,001 x 20, UTF-8 (vs Python csv)" ours_utf8 python_utf8
row "CSV 176,001 x 20, Windows-1255 (vs Python csv, cp1255)" ours_cp1255 python_cp1255
row "CSV 176,001 x 20, UTF-8, ours on one core (vs Python csv)" ours_utf8_one_core python_utf8
row "xlsx 100,000 x 20 (vs xlsx2csv)" ours_xlsx xlsx2csv
row "xls 65,000 x 12 (vs catdoc's xls2csv)" ours_xls xls2csv
if [ -n "$(median ours_open)" ]; then
  echo "| open a project bound to the UTF-8 shop table, window painted (whole process) | $(median ours_open | awk '{ printf "%.2f s, %d MB", $1, $2 }') | | |"
fi
for dpi in 203 300; do
  row "1,000 price labels at $dpi dpi: every core (vs one core)" "roll_all_$dpi" "roll_one_core_$dpi"
  row "1,000 price labels at $dpi dpi: every core (vs main thread, one label at a time)" "roll_all_$dpi" "roll_main_thread_$dpi"
done
