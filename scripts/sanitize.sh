#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, in build-sanitize/, apart from build/),
# runs the whole suite there (the store tests a second time on a throwaway
# PostgreSQL cluster, as test.sh does), then runs each of the three fuzz
# targets (tests/fuzz, built in the same folder) for a while on the
# fixtures. Any report of a sanitizer, a crash or a failed test fails the
# run.
#
#   scripts/sanitize.sh [seconds per fuzz target] [ctest arguments...]
#
# The default is 60 seconds per fuzz target; 0 skips fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true

./scripts/install-deps.sh
# clang and its sanitizer libraries, installed the way install-deps.sh
# installs the rest: only what is missing.
missing=()
for p in clang libclang-rt-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build="$root/build-sanitize"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTQ_FUZZ=ON -DTQ_UNITY_BUILD=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# A report stops the program that made it (with a stack and a non-zero
# exit); leaks are reported at its end. Leaks inside the system's font and
# D-Bus libraries, which the program cannot free, are left out
# (scripts/lsan-suppressions.txt).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"

# Sanitized programs run a few times slower: more time for each test.
./scripts/ctest-with-server.sh "$build" --output-on-failure -j "$(nproc)" --timeout 1800 "$@"

if [ "$seconds" = "0" ]; then
  exit 0
fi

# Each fuzz target on the fixtures, for the seconds given, on one core; a
# finding is kept in the work folder named at the end.
work=$(mktemp -d "${TMPDIR:-/tmp}/tq-sanfuzz.XXXXXX")
mkdir -p "$work/workbook" "$work/fr3" "$work/expression" "$work/seeds-workbook" "$work/seeds-fr3"
"$build/tests/fuzz/tq_fuzz_seeds" "$work/seeds-workbook"
cp tests/fixtures/xls/*.xls tests/fixtures/xls-damaged/*.xls "$work/seeds-workbook/"
cp Data/Template/*.fr3 Data/Report/*.fr3 bench/report/receipt.fr3 "$work/seeds-fr3/"
if [ -d ../shared/fixtures/fr3 ]; then
  cp ../shared/fixtures/fr3/* "$work/seeds-fr3/"
fi
cp tests/fuzz/corpus/expression/* "$work/expression/"
echo "fuzzing in $work (a finding stays there)"
fuzz() {
  local target=$1
  shift
  echo "== $target, ${seconds} s"
  (cd "$work" && "$build/tests/fuzz/$target" -jobs=1 -workers=1 -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@")
}
fuzz fuzz_workbook -max_len=300000 "$work/workbook" "$work/seeds-workbook"
fuzz fuzz_reportreader -max_len=400000 "$work/fr3" "$work/seeds-fr3"
fuzz fuzz_expression "$work/expression"
rm -rf "$work"
echo "No sanitizer reports."
