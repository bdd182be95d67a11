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

./scripts/ctest-with-server.sh build --output-on-failure -j "$(nproc)" "$@"
