#!/usr/bin/env bash
# Checks, as root, that scripts/dbserver.sh works for an ordinary account:
#
#   scripts/dbserver-user-check.sh [ACCOUNT]     (default: nobody)
#
# As ACCOUNT, with an ordinary user's PATH and a data folder it owns: starts
# a fresh server (durable commits by default), loads the schema, connects as
# the application user over TCP and through the socket as its administrator,
# stops it, starts it again on the kept data with another commit setting, as
# scripts/run.sh does, and stops it. The account gets its own copy of the
# script and the schema, since it may not be able to read the project folder.
# Exits 1 with the failing step; nothing secret is printed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
account="${1:-nobody}"

if [[ $(id -u) -ne 0 ]]; then
  echo "dbserver-user-check: run it as root" >&2
  exit 2
fi
uid="$(id -u "$account")" || { echo "dbserver-user-check: no account $account" >&2; exit 1; }
gid="$(id -g "$account")"

work="$(mktemp -d /tmp/qova-user-check.XXXXXX)"
as_account() {
  setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    env -i HOME="$work" USER="$account" LOGNAME="$account" PATH=/usr/local/bin:/usr/bin:/bin \
    QOVA_DB_DIR="$work/db" "$@"
}
cleanup() {
  as_account bash "$work/project/scripts/dbserver.sh" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/project/scripts" "$work/project/db"
cp "$root/scripts/dbserver.sh" "$work/project/scripts/"
cp -r "$root/db/mysql" "$work/project/db/"
chown -R "$uid:$gid" "$work"

# shellcheck disable=SC2016 # expanded by the account's shell
if ! as_account bash -c '
  set -euo pipefail
  script="$HOME/project/scripts/dbserver.sh"
  step() { echo "dbserver-user-check: $1 failed" >&2; exit 1; }
  query() { # as the application user, with the password in a 0600 file
    (umask 077; printf "[client]\npassword=%s\n" "$QOVA_DB_PASSWORD" >"$HOME/client.cnf")
    mariadb --defaults-file="$HOME/client.cnf" --protocol=TCP -h "$QOVA_DB_HOST" -P "$QOVA_DB_PORT" \
      -u "$QOVA_DB_USER" -N -B -e "$1" "$QOVA_DB_NAME"
  }

  bash "$script" start >/dev/null || step "the first start"
  source "$QOVA_DB_DIR/connection.env"
  [[ "$(query "SELECT COUNT(*) FROM SMS_ACCOUNT")" == 0 ]] || step "reading the loaded schema as $QOVA_DB_USER"
  [[ "$(query "SELECT @@innodb_flush_log_at_trx_commit")" == 1 ]] || step "the default commit setting (1)"
  [[ "$(mariadb --no-defaults --socket="$QOVA_DB_SOCKET" -u "$USER" -N -B -e "SELECT CURRENT_USER()")" \
      == "$USER@localhost" ]] || step "the administrator login through the socket"
  bash "$script" stop >/dev/null || step "the first stop"

  QOVA_DB_KEEP=1 QOVA_DB_LISTEN_PORT="$QOVA_DB_PORT" QOVA_DB_FLUSH_AT_COMMIT=0 \
    bash "$script" start >/dev/null || step "the start on the kept data"
  [[ "$(query "SELECT @@innodb_flush_log_at_trx_commit")" == 0 ]] || step "the commit setting of the next start (0)"
  bash "$script" stop >/dev/null || step "the second stop"
  if bash "$script" status >/dev/null; then step "stopping"; fi
'; then
  [[ -f "$work/db/mysqld.err" ]] && tail -n 20 "$work/db/mysqld.err" >&2
  exit 1
fi
echo "dbserver-user-check: the database script works for $account"
