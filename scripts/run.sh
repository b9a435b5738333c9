#!/usr/bin/env bash
# Runs the server on the local installation: installs what is missing,
# builds QOVA (Release, incremental), starts the installation's MariaDB, and
# runs QOVA in the foreground until it ends (Ctrl-C or SIGTERM stop it in
# order); then stops the database again if this script started it.
#
#   QOVA_HOME      program folder: logs and the system's files
#                  (default: ~/.local/share/qova)
#   QOVA_REGISTRY  registry file (default: $QOVA_HOME/registry.reg)
#   QOVA_BUILD_DIR build folder (default: <project>/build-release)
#
# The first run (no ERP key in the registry file yet) writes the ERP key
# (MySQL on the local database) and the ERP stand-in's installation row, so
# that QOVA's own first run builds the server key. Later runs reuse the data,
# the port and the registry file.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QOVA_BUILD_DIR:-$root/build-release}"
export QOVA_HOME="${QOVA_HOME:-$HOME/.local/share/qova}"
export QOVA_REGISTRY="${QOVA_REGISTRY:-$QOVA_HOME/registry.reg}"
export QOVA_DB_DIR="$QOVA_HOME/db"
mkdir -p "$QOVA_HOME"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target QOVA qova-settings

# The database keeps its data and its port from run to run: the schema and
# the ERP stand-in go only into a new data folder, and the registry file
# names the port.
started_db=0
if ! bash "$root/scripts/dbserver.sh" status >/dev/null 2>&1; then
  if [[ -f "$QOVA_DB_DIR/connection.env" ]]; then
    export QOVA_DB_LISTEN_PORT="$(sed -n 's/^QOVA_DB_PORT=//p' "$QOVA_DB_DIR/connection.env")"
  fi
  [[ -d "$QOVA_DB_DIR/data/mysql" ]] && export QOVA_DB_KEEP=1
  # The installation keeps every commit through a crash of the machine.
  QOVA_DB_FLUSH_AT_COMMIT=1 bash "$root/scripts/dbserver.sh" start
  started_db=1
fi
stop_db() {
  if ((started_db)); then bash "$root/scripts/dbserver.sh" stop || true; fi
}
trap stop_db EXIT

# shellcheck disable=SC1091
source "$QOVA_DB_DIR/connection.env"
settings="$build/bin/qova-settings"
# The registry file may exist before: it can hold the SYSTEM user's first
# password (qova-settings system-password).
erp_key='[HKEY_LOCAL_MACHINE\SOFTWARE\TKV\ORVANTE11]'
if ! grep -qiF "$erp_key" "$QOVA_REGISTRY" 2>/dev/null; then
  if [[ ! "$QOVA_DB_PASSWORD" =~ ^[A-Za-z0-9]+$ ]]; then
    echo "run: the database password holds characters the ERP key cannot store" >&2
    exit 1
  fi
  printf '%s\n' "$QOVA_DB_PASSWORD" |
    "$settings" erp "$QOVA_DB_USER" "127.0.0.1:$QOVA_DB_PORT/$QOVA_DB_NAME" MYSQL
  stored="$(printf '%s\n' "$QOVA_DB_PASSWORD" | "$settings" encode)"
  stored="${stored//\\/\\\\}" # a backslash is an escape in SQL text
  # The data folder's administrator is the user who started its server. The
  # statement goes through standard input so the stored password never shows
  # on a command line.
  printf "UPDATE GATEWAY.INSTALLATION SET DB_USERNAME = '%s', DB_PASSWORD = '%s';\n" \
    "$QOVA_DB_USER" "$stored" |
    mariadb --no-defaults --socket="$QOVA_DB_SOCKET" -u"$(id -un)"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi

# QOVA stops in order on SIGINT and SIGTERM; pass them on and wait for it.
"$build/bin/QOVA" &
qova=$!
trap 'kill -TERM "$qova" 2>/dev/null || true' INT TERM
status=0
while kill -0 "$qova" 2>/dev/null; do
  wait "$qova" && status=0 || status=$?
done
exit "$status"
