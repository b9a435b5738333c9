#!/usr/bin/env bash
# A private MariaDB server for the tests and the default local installation.
#
#   scripts/dbserver.sh start|stop|status
#
# QOVA_DB_DIR   folder for the data, socket, pid file and settings
#               (default: <project>/build/testdb)
# QOVA_DB_NAME  server database to (re)load with the schema (default: qova)
# QOVA_DB_LISTEN_PORT  port to listen on (default: a free random one)
# QOVA_DB_KEEP  1: keep the database of an existing data folder instead of
#               reloading the schema into it (an installation's data)
# QOVA_DB_FLUSH_AT_COMMIT  innodb_flush_log_at_trx_commit of the server
#               (default 1: a commit is on disk when it returns; 0 lets a
#               crash of the machine lose about the last second of commits)
#
# The server runs as the user who starts it. That user is the data folder's
# administrator, through the socket only (root when root starts it).
#
# start writes <dir>/connection.env (mode 0600) with QOVA_DB_HOST, QOVA_DB_PORT,
# QOVA_DB_NAME, QOVA_DB_USER, QOVA_DB_PASSWORD and QOVA_TEST_DB, the connection
# string in the form the system stores. The password is never printed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${QOVA_DB_DIR:-$root/build/testdb}"
dbname="${QOVA_DB_NAME:-qova}"
data="$dir/data"
sock="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"
env_file="$dir/connection.env"
log="$dir/mysqld.err"
user="$(id -un)"
flush="${QOVA_DB_FLUSH_AT_COMMIT:-1}"

running() {
  [[ -f "$pidfile" ]] || return 1
  local pid; pid="$(cat "$pidfile" 2>/dev/null || true)"
  [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null
}

client() { mariadb --no-defaults --socket="$sock" -u"$user" "$@"; }
alive() { mariadb-admin --no-defaults --socket="$sock" -u"$user" ping >/dev/null 2>&1; }

# Debian puts the server in /usr/sbin, which is not on an ordinary user's PATH.
server_program() {
  local p
  for p in "$(command -v mariadbd 2>/dev/null || true)" /usr/sbin/mariadbd; do
    if [[ -n "$p" && -x "$p" ]]; then echo "$p"; return 0; fi
  done
  echo "dbserver: mariadbd not found (package mariadb-server)" >&2
  return 1
}

free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"; return 0
    fi
  done
  echo "dbserver: no free loopback port found" >&2
  return 1
}

load_schema() {
  local files=("$root/db/mysql/schema.sql" "$root/db/mysql/erp.sql")
  {
    echo "DROP DATABASE IF EXISTS \`$dbname\`;"
    echo "CREATE DATABASE \`$dbname\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;"
    echo "USE \`$dbname\`;"
    for f in "${files[@]}"; do
      if [[ -f "$f" ]]; then cat "$f"; fi
    done
  } | client --default-character-set=utf8mb4
}

start() {
  case "$flush" in
    0|1|2) ;;
    *) echo "dbserver: QOVA_DB_FLUSH_AT_COMMIT must be 0, 1 or 2" >&2; return 2 ;;
  esac
  local server; server="$(server_program)" || return 1
  # --user is for root only; an ordinary user's server runs as that user anyway.
  local as_user=()
  [[ $(id -u) -ne 0 ]] || as_user=(--user="$user")
  mkdir -p "$dir"
  if running; then
    echo "dbserver: already running (pid $(cat "$pidfile"))"
    return 0
  fi
  rm -f "$sock" "$pidfile"
  local fresh=1
  [[ -d "$data/mysql" ]] && fresh=0
  # A starting server deletes the "#sql" files in its temporary folder, so
  # every server gets its own, the installing one too: in a shared /tmp it
  # would take the temporary tables from under the servers (and installs)
  # already running.
  mkdir -p "$dir/tmp"
  if ((fresh)); then
    rm -rf "$data"
    mariadb-install-db --no-defaults --datadir="$data" --tmpdir="$dir/tmp" "${as_user[@]}" \
      --auth-root-authentication-method=socket --auth-root-socket-user="$user" --skip-test-db \
      --skip-name-resolve >"$dir/install.log" 2>&1 \
      || { echo "dbserver: mariadb-install-db failed, see $dir/install.log" >&2; return 1; }
  fi
  local port="${QOVA_DB_LISTEN_PORT:-}"
  [[ -n "$port" ]] || port="$(free_port)"
  "$server" --no-defaults --datadir="$data" --socket="$sock" --pid-file="$pidfile" \
    --port="$port" --bind-address=127.0.0.1 "${as_user[@]}" --skip-name-resolve --tmpdir="$dir/tmp" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit="$flush" \
    --skip-log-bin --max-connections=500 --log-error="$log" \
    </dev/null >/dev/null 2>&1 &
  disown || true
  for _ in $(seq 1 300); do
    if [[ -S "$sock" ]] && alive; then
      break
    fi
    sleep 0.1
  done
  if ! alive; then
    echo "dbserver: server did not start, see $log" >&2
    stop >/dev/null 2>&1 || true
    return 1
  fi

  # One password per data folder, kept beside it and readable by its owner only.
  local pwfile="$dir/password"
  if [[ ! -s "$pwfile" ]]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=\n' >"$pwfile")
  fi
  local password; password="$(cat "$pwfile")"
  client <<SQL
CREATE USER IF NOT EXISTS 'qova'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS 'qova'@'localhost' IDENTIFIED BY '$password';
ALTER USER 'qova'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'qova'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'qova'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'qova'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  if ((fresh)) || [[ "${QOVA_DB_KEEP:-0}" != 1 ]]; then
    load_schema || { echo "dbserver: loading the schema failed" >&2; return 1; }
  fi

  (umask 077; cat >"$env_file" <<ENV
QOVA_DB_HOST=127.0.0.1
QOVA_DB_PORT=$port
QOVA_DB_NAME=$dbname
QOVA_DB_USER=qova
QOVA_DB_PASSWORD=$password
QOVA_DB_SOCKET=$sock
QOVA_TEST_DB='Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=$dbname;UID=qova;PWD=$password;PORT=$port;OPTION=3'
ENV
  )
  echo "dbserver: ready on 127.0.0.1:$port (database $dbname, user qova, password in $pwfile); settings in $env_file"
}

stop() {
  if ! running; then
    rm -f "$pidfile"
    echo "dbserver: not running"
    return 0
  fi
  local pid; pid="$(cat "$pidfile")"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
  echo "dbserver: stopped"
}

status() {
  if running; then
    echo "dbserver: running (pid $(cat "$pidfile")), settings in $env_file"
  else
    echo "dbserver: not running"
    return 3
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  reload) running || { echo "dbserver: not running" >&2; exit 1; }; load_schema ;;
  *) echo "usage: $0 start|stop|status|reload" >&2; exit 2 ;;
esac
