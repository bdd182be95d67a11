#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it on one core.
#   tests/fuzz/run.sh [seconds]      (default 600)
# Seeds: the real and damaged .xls fixtures and small workbooks of our own
# writers. New inputs go to /tmp/tq-fuzz/corpus, findings to /tmp/tq-fuzz/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
work=/tmp/tq-fuzz
mkdir -p "$work/corpus" "$work/seeds"

cmake --build "$root/build" --target tq_fuzz_seeds -j2
"$root/build/tests/fuzz/tq_fuzz_seeds" "$work/seeds"
cp "$root"/tests/fixtures/xls/*.xls "$root"/tests/fixtures/xls-damaged/*.xls "$work/seeds/"

cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DTQ_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$root/build-fuzz" --target fuzz_workbook -j2

cd "$work"
"$root/build-fuzz/tests/fuzz/fuzz_workbook" -jobs=1 -workers=1 -max_total_time="$seconds" \
  -rss_limit_mb=2048 -timeout=10 -max_len=300000 -print_final_stats=1 \
  "$work/corpus" "$work/seeds"
