#!/usr/bin/env bash
# Builds the benchmarks, makes the benchmark database once and runs every
# benchmark program on a fresh copy of it (benchmarks may write to it).
#
#   bench/run.sh [receipts]        default 200000 receipts
#
# The database lives in /tmp/tq-bench-<receipts>/Data/Data.db and is reused by
# later runs; delete that folder to make it again.
set -euo pipefail
cd "$(dirname "$0")/.."
RECEIPTS="${1:-200000}"
FOLDER="/tmp/tq-bench-${RECEIPTS}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
mapfile -t TARGETS < <(ninja -C build -t targets all |
  sed -n 's/^\(bench_[A-Za-z0-9_]*\): .*/\1/p' | grep -v '_autogen' | sort -u)
cmake --build build -j "$(nproc)" --target tq_datagen "${TARGETS[@]}"

if [ ! -f "${FOLDER}/Data/Data.db" ]; then
  echo "== tq_datagen ${FOLDER} --receipts ${RECEIPTS}"
  ./build/bench/tq_datagen "${FOLDER}" --receipts "${RECEIPTS}"
fi

export QT_QPA_PLATFORM=offscreen
for target in "${TARGETS[@]}"; do
  program="$(find build/bench -type f -executable -name "${target}" | head -n 1)"
  [ -n "${program}" ] || continue
  if [ "${target}" = "bench_upgrade" ]; then
    # The upgrade starts from a database of version 1, made once like the
    # other; the benchmark works on copies and leaves it as it is.
    V1="/tmp/tq-bench-v1-${RECEIPTS}"
    if [ ! -f "${V1}/Data/Data.db" ]; then
      echo "== tq_datagen ${V1} --receipts ${RECEIPTS} --version 1"
      ./build/bench/tq_datagen "${V1}" --receipts "${RECEIPTS}" --version 1
    fi
    echo "== ${target} (${V1})"
    "${program}" "${V1}" || echo "${target} failed with exit code $?"
    continue
  fi
  work="$(mktemp -d /tmp/tq-bench-run-XXXXXX)"
  cp -r "${FOLDER}/Data" "${work}/"
  echo "== ${target} (copy of ${FOLDER})"
  if [ "${target}" = "bench_startup" ] && [ -z "${DISPLAY:-}" ]; then
    # It watches real windows appear: an X display of its own.
    xvfb-run -a "${program}" "${work}" || echo "${target} failed with exit code $?"
  else
    "${program}" "${work}" || echo "${target} failed with exit code $?"
  fi
  rm -rf "${work}"
done
