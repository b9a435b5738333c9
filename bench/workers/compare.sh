#!/usr/bin/env bash
# Side-by-side measurement of a benchmark on a revision and on the working tree.
#
#   bench/workers/compare.sh REV BENCH [ARGS...]
#   e.g. bench/workers/compare.sh 374cc56 smpp-send --rows 100000 --max-messages 0
#
# Checks REV out in a git worktree of its own under the build folder
# (<build>/compare/<commit>, kept for the next comparison), builds it there, and
# runs `scripts/bench.sh BENCH ARGS...` for REV and for the working tree in
# turn, three times each, so that both see the same load of the machine. Prints
# each run's rate (the first "messages/s" figure the benchmark prints: for
# smpp-send --connections N the aggregate) and CPU per 1,000 messages, both
# medians and the ratio working tree / REV. Stops when REV's scripts/bench.sh
# does not know BENCH or a run fails.
# QOVA_BUILD_DIR selects the working tree's build folder (default: <project>/build);
# QOVA_COMPARE_RUNS the runs per side (3).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${QOVA_BUILD_DIR:-$root/build}"
runs="${QOVA_COMPARE_RUNS:-3}"

if [[ $# -lt 2 ]]; then
  sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
rev="$1" bench="$2"
shift 2

commit="$(git -C "$root" rev-parse --verify --quiet "$rev^{commit}")" || {
  echo "compare: $rev names no commit" >&2
  exit 2
}
short="$(git -C "$root" rev-parse --short "$commit")"

# bench.sh picks the benchmark by a case label; a revision without that label
# (or without the script) has no such benchmark.
if ! git -C "$root" show "$commit:scripts/bench.sh" 2>/dev/null |
    grep -Eq "^[[:space:]]*([a-z-]+\|)*$bench(\|[a-z-]+)*\)"; then
  echo "compare: $short has no benchmark $bench (its scripts/bench.sh does not know it); nothing compared"
  exit 1
fi

other="$build/compare/$commit"
if [[ ! -e "$other/.git" ]]; then
  mkdir -p "$build/compare"
  git -C "$root" worktree prune
  git -C "$root" worktree add --detach "$other" "$commit" >/dev/null
fi
# the SMSC peer's npm package: the working tree's, shared with REV
peer_modules="testing/smscpeer/node_modules"
[[ -d "$root/$peer_modules" ]] || bash "$root/scripts/setup.sh"
if [[ ! -e "$other/$peer_modules" ]]; then
  ln -s "$root/$peer_modules" "$other/$peer_modules"
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
for tree in "$other" "$root"; do
  tree_build="$build"
  [[ "$tree" == "$other" ]] && tree_build="$other/build"
  if [[ ! -f "$tree_build/CMakeCache.txt" ]]; then
    cmake -S "$tree" -B "$tree_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  fi
done

logs="$(mktemp -d "${TMPDIR:-/tmp}/qova-compare.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

rates_rev=() rates_wt=() cpus_rev=() cpus_wt=()
figure() { # $1 log, $2 pattern before the number
  grep -m1 -Eo "[0-9]+(\.[0-9]+)? $2" "$1" | grep -Eo '^[0-9.]+' || true
}
measure() { # $1 side name, $2 tree, $3 its build folder, $4 run number; sets rate and cpu
  local log="$logs/$1.$4"
  local status=0
  QOVA_BUILD_DIR="$3" bash "$2/scripts/bench.sh" "$bench" "${args[@]}" >"$log" 2>&1 || status=$?
  rate="$(figure "$log" 'messages/s')"
  cpu="$(figure "$log" 's per 1,000 messages')"
  if [[ $status -ne 0 || -z "$rate" ]]; then
    echo "compare: run $4 of $1 gave no figure (exit $status):" >&2
    tail -20 "$log" >&2
    exit 1
  fi
}
args=("$@")

echo "compare: $bench ${args[*]}, $runs runs each, $short against the working tree"
for ((i = 1; i <= runs; i++)); do
  measure "$short" "$other" "$other/build" "$i"
  rates_rev+=("$rate") cpus_rev+=("${cpu:-0}")
  printf '  %-12s run %d: %10s messages/s  %s s CPU per 1,000\n' "$short" "$i" "$rate" "${cpu:--}"
  measure "working" "$root" "$build" "$i"
  rates_wt+=("$rate") cpus_wt+=("${cpu:-0}")
  printf '  %-12s run %d: %10s messages/s  %s s CPU per 1,000\n' "working" "$i" "$rate" "${cpu:--}"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m_rev="$(median "${rates_rev[@]}")" m_wt="$(median "${rates_wt[@]}")"
c_rev="$(median "${cpus_rev[@]}")" c_wt="$(median "${cpus_wt[@]}")"
printf 'median %-12s %10s messages/s  %s s CPU per 1,000\n' "$short" "$m_rev" "$c_rev"
printf 'median %-12s %10s messages/s  %s s CPU per 1,000\n' "working" "$m_wt" "$c_wt"
awk -v a="$m_wt" -v b="$m_rev" -v c="$c_wt" -v d="$c_rev" -v rev="$short" 'BEGIN {
  rate = "-"; cpu = "-"
  if (b > 0) rate = sprintf("%.3f", a / b)
  if (d > 0) cpu = sprintf("%.3f", c / d)
  printf "ratio working / %s: %s rate, %s CPU per 1,000\n", rev, rate, cpu
}'
