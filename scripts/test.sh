#!/usr/bin/env bash
# Installs what is missing, builds, starts the private test database and runs
# every test. Exits with ctest's status; the database is stopped whatever
# happened. Run as root, it first checks that the database script also works
# for an ordinary account (scripts/dbserver-user-check.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QOVA_BUILD_DIR:-$root/build}"
export QOVA_DB_DIR="${QOVA_DB_DIR:-$build/testdb}"

bash "$root/scripts/setup.sh"
if [[ $(id -u) -eq 0 ]]; then
  bash "$root/scripts/dbserver-user-check.sh"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

cleanup() { bash "$root/scripts/dbserver.sh" stop >/dev/null 2>&1 || true; }
trap cleanup EXIT
# A server left behind by an interrupted run is stopped before a fresh start.
# The tests' data need not survive a crash of the machine: commits skip the
# log flush.
bash "$root/scripts/dbserver.sh" stop >/dev/null 2>&1 || true
QOVA_DB_FLUSH_AT_COMMIT=0 bash "$root/scripts/dbserver.sh" start

set -a
# shellcheck disable=SC1091
source "$QOVA_DB_DIR/connection.env"
set +a

status=0
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@") || status=$?
exit "$status"
