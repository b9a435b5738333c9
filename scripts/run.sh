#!/usr/bin/env bash
# Runs the server on the default local database: installs what is missing,
# builds, and starts the private MariaDB server with the schema loaded.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QOVA_BUILD_DIR:-$root/build}"
export QOVA_DB_DIR="${QOVA_DB_DIR:-$HOME/.local/share/qova/db}"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
bash "$root/scripts/dbserver.sh" status >/dev/null 2>&1 || bash "$root/scripts/dbserver.sh" start
