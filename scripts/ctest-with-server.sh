#!/usr/bin/env bash
# Runs CTest in a build folder with a throwaway PostgreSQL cluster started
# for the tests that run a second time on a server (127.0.0.1, a free port),
# and stops it at the end, also when a test fails or the run is interrupted.
#
#   scripts/ctest-with-server.sh BUILD-FOLDER [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift

pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/tq-pgtest.XXXXXX")
# The trap runs after the cd into the build folder: the script is named in full.
stop_cluster() { "$root/scripts/pg-test-cluster.sh" stop "$pg_dir"; }
trap stop_cluster EXIT
trap 'exit 130' INT TERM
"$root/scripts/pg-test-cluster.sh" start "$pg_dir"
# shellcheck disable=SC1091
. "$pg_dir/env"

export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest "$@"
