#!/usr/bin/env bash
# Runs the server on the local installation: installs what is missing,
# builds QOVA and the sample keyword processor plug-in (Release, incremental),
# starts the installation's MariaDB, and runs QOVA in the foreground until it
# ends (Ctrl-C or SIGTERM stop it in order); then stops the database again if
# this script started it.
#
#   scripts/run.sh report   runs the message report program instead, on the
#                           same database; it needs a display
#
#   QOVA_HOME      program folder: logs and the system's files
#                  (default: ~/.local/share/qova)
#   QOVA_REGISTRY  registry file (default: $QOVA_HOME/registry.reg)
#   QOVA_BUILD_DIR build folder (default: <project>/build-release)
#   QOVA_PLUGIN_DIR
#                  plug-in folder of the keyword processors (default: bin/plugins
#                  in the build folder, where the build puts the sample
#                  plug-in libDemo.so)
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
export QOVA_PLUGIN_DIR="${QOVA_PLUGIN_DIR:-$build/bin/plugins}"
mkdir -p "$QOVA_HOME"

program=QOVA
if [[ "${1:-}" == report ]]; then
  program=QOVAMessageReport
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: the report program needs a display (X11, Wayland or Xvfb); neither DISPLAY nor WAYLAND_DISPLAY is set" >&2
    exit 1
  fi
elif [[ $# -gt 0 ]]; then
  echo "usage: scripts/run.sh [report]" >&2
  exit 2
fi

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target QOVA QOVAMessageReport qova-settings Demo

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

if [[ "$program" == QOVAMessageReport ]]; then
  # The report reads the server key, which QOVA's first run writes; before
  # that, it is written here from the installation's database settings.
  # (awk -v would read the backslashes as escapes, hence the environment)
  if ! server_key='[hkey_local_machine\software\tkv\orvante kvs]' awk '
      /^\[/ { inside = (tolower($0) == ENVIRON["server_key"]); next }
      inside && tolower($0) ~ /^"conparam"=/ { found = 1 }
      END { exit !found }' "$QOVA_REGISTRY" 2>/dev/null; then
    printf 'Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=%s;UID=%s;PWD=%s;PORT=%s;OPTION=3\n' \
      "$QOVA_DB_NAME" "$QOVA_DB_USER" "$QOVA_DB_PASSWORD" "$QOVA_DB_PORT" |
      "$settings" server MYSQL
  fi
  status=0
  "$build/bin/QOVAMessageReport" || status=$?
  exit "$status"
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
