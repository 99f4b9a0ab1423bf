#!/usr/bin/env bash
# Times the workbook readers against xlsx2csv and catdoc's xls2csv on the same generated files, whole
# process against whole process (start-up included on both sides), rounds alternated so that both
# sides see the same machine load. Prints each side's median wall time and peak memory, and the ratio.
# Usage: bench/workbook_vs_tools.sh [build folder] [rounds]   (build the benchmarks first)
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
tables="$build/bench/orvanta_tables"
folder=/tmp/orvanta_workbook_bench
# The first run writes the files into $folder.
"$build/bench/orvanta_bench" --benchmark_filter='BM_Xls' --benchmark_min_time=0 >/dev/null 2>&1 || true

# Wall seconds and peak KiB of one run, its output thrown away.
run() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() { # label, file, other tool
  local label=$1 file=$2 tool=$3 ours=() theirs=() our_peak=0 their_peak=0 t m
  for ((round = 1; round <= rounds; ++round)); do
    read -r t m < <(run "$tool" "$file"); theirs+=("$t"); ((m > their_peak)) && their_peak=$m
    read -r t m < <(run "$tables" read-table "$file"); ours+=("$t"); ((m > our_peak)) && our_peak=$m
  done
  local our_median their_median
  our_median=$(printf '%s\n' "${ours[@]}" | median)
  their_median=$(printf '%s\n' "${theirs[@]}" | median)
  printf '%s\n  %-9s median %6.2f s (%s), peak %d MB\n  orvanta   median %6.2f s (%s), peak %d MB\n  ratio %.1fx\n' \
    "$label" "$tool" "$their_median" "${theirs[*]}" $((their_peak / 1024)) \
    "$our_median" "${ours[*]}" $((our_peak / 1024)) "$(awk -v a="$their_median" -v b="$our_median" 'BEGIN { print a / b }')"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $rounds rounds"
compare "mixed_100k.xlsx (100,000 x 20)" "$folder/mixed_100k.xlsx" xlsx2csv
compare "mixed_100k_styled.xlsx (100,000 x 20, styled empty rows to the sheet's end)" "$folder/mixed_100k_styled.xlsx" xlsx2csv
compare "dates_numbers_65k.xls (65,000 x 12)" "$folder/dates_numbers_65k.xls" xls2csv
