#!/usr/bin/env bash
# Benchmarks that need servers of their own.
#
#   scripts/bench.sh smpp-send [--rows N] [--connections N] [--write-connections N]
#                              [--max-messages N] [--poll S] [--capacity N]
#                              [--window N] [--no-durable] [--receipts S]
#   scripts/bench.sh smpp-send --faults [--rows N] [--write-connections N] [--no-durable]
#   scripts/bench.sh smpp-receive [--rows N] [--window N] [--long] [--no-durable]
#
# smpp-send: builds bench_workers_smpp_send, starts a MariaDB server of its
# own (scripts/dbserver.sh with a temporary data folder) and runs the
# benchmark against it; the benchmark starts the SMSC peers itself. The server
# is stopped and its folder removed whatever happened. --connections N (1)
# splits the rows over N accounts, each with its worker in the one benchmark
# process and its own peer. Prints end-to-end messages/s (over all
# connections first, then each worker's), CPU seconds per 1,000 messages and
# peak memory of the workers' process, the accepted submits at each peer, the
# peer's own capacity and the ratio. --receipts S: every row asks for a
# receipt that the peer never sends, the session waiting S seconds for each
# (the memory a worker holds for them). --faults runs the worker's fault
# scenarios instead (SMSC drop, database restart on a server the benchmark
# starts itself, poison rows, connection killed; 20,000 rows each,
# MAX_MESSAGES 0, DATAPOLL_INTERVAL 1): one line per scenario with its figures
# and PASS or FAIL; exit 1 on a FAIL.
# smpp-receive: the same for bench_workers_smpp_receive: the peer delivers N
# messages (20,000) as deliver_sm, at most --window (100) unanswered, --long
# every third in three parts; prints received messages/s, CPU per 1,000 and
# peak memory; exit 1 unless every message was stored once and answered after
# its commit.
# QOVA_BUILD_DIR selects the build folder (default: <project>/build).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QOVA_BUILD_DIR:-$root/build}"

usage() { sed -n '2,29p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }

case "${1:-}" in
  smpp-send) target=bench_workers_smpp_send ;;
  smpp-receive) target=bench_workers_smpp_receive ;;
  *) usage ;;
esac
shift

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! out="$(cmake --build "$build" --target "$target" 2>&1)"; then
  printf '%s\n' "$out" | tail -20 >&2
  echo "bench: the build failed" >&2
  exit 1
fi

dbdir="$(mktemp -d "${TMPDIR:-/tmp}/qova-bench-db.XXXXXX")"
cleanup() {
  QOVA_DB_DIR="$dbdir" bash "$root/scripts/dbserver.sh" stop >/dev/null 2>&1 || true
  rm -rf "$dbdir"
}
trap cleanup EXIT

# The benchmark makes this server's commits durable itself; --no-durable
# keeps this faster setting.
QOVA_DB_DIR="$dbdir" QOVA_DB_FLUSH_AT_COMMIT=0 bash "$root/scripts/dbserver.sh" start >/dev/null
set -a
# shellcheck disable=SC1091
source "$dbdir/connection.env"
set +a

"$build/bin/$target" "$@"
