#!/usr/bin/env bash
# Times the workbook readers against xlsx2csv and catdoc's xls2csv on the same generated files,
# side by side in one run (both sides see the same machine load). Peak memory from /usr/bin/time.
# Usage: bench/workbook_vs_tools.sh [build folder]   (build the benchmarks first)
set -euo pipefail
build=${1:-build}
bench="$build/bench/orvanta_bench"
folder=/tmp/orvanta_workbook_bench
# The first run writes the files into $folder.
"$bench" --benchmark_filter='BM_Xls' --benchmark_min_time=0 >/dev/null 2>&1 || true

wall() { /usr/bin/time -f "%e s, peak %M KiB" "$@" 2>&1 >/dev/null | tail -1; }

for round in 1 2 3; do
  echo "round $round"
  echo "  xlsx2csv mixed_100k.xlsx:             $(wall xlsx2csv "$folder/mixed_100k.xlsx")"
  echo "  orvanta  mixed_100k.xlsx:             $("$bench" --benchmark_filter='BM_XlsxMixed100k' 2>/dev/null | grep BM_ | awk '{print $2, $3}')"
  echo "  xlsx2csv mixed_100k_styled.xlsx:      $(wall xlsx2csv "$folder/mixed_100k_styled.xlsx")"
  echo "  orvanta  mixed_100k_styled.xlsx:      $("$bench" --benchmark_filter='BM_XlsxStyledRows' 2>/dev/null | grep BM_ | awk '{print $2, $3}')"
  echo "  xls2csv  dates_65k.xls:               $(wall xls2csv "$folder/dates_65k.xls")"
  echo "  orvanta  dates_65k.xls:               $("$bench" --benchmark_filter='BM_XlsDates' 2>/dev/null | grep BM_ | awk '{print $2, $3}')"
done
echo "peak memory of the readers (whole benchmark process, one file each):"
for filter in BM_XlsxMixed100k BM_XlsxStyledRows BM_XlsDates; do
  echo "  $filter: $(/usr/bin/time -f 'peak %M KiB' "$bench" --benchmark_filter=$filter 2>&1 >/dev/null | tail -1)"
done
