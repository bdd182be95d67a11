#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# The store tests run twice, the second time on a throwaway PostgreSQL
# cluster started here (127.0.0.1, a free port) and stopped at the end,
# also when a test fails or the run is interrupted.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/tq-pgtest.XXXXXX")
# The tests run from build/: the cluster is stopped by the script's full path.
root=$(pwd)
stop_cluster() { "$root/scripts/pg-test-cluster.sh" stop "$pg_dir"; }
trap stop_cluster EXIT
trap 'exit 130' INT TERM
./scripts/pg-test-cluster.sh start "$pg_dir"
# shellcheck disable=SC1091
. "$pg_dir/env"

export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
