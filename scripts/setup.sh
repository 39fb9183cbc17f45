# Shared set-up of ./run and ./test: packages, build, the local Firebird server and the
# credentials. Sourced, not run. Never prints a password.

VELTO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VELTO_BUILD="$VELTO_ROOT/build"
FB_ETC=/etc/firebird/3.0
FB_DATA=/var/lib/firebird/3.0/data
FB_RUN=/var/run/firebird3.0
VELTO_DB_FILE="$FB_DATA/velto.fdb"
VELTO_TEST_DBDIR="$FB_DATA/velto-tests"

VELTO_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird3.0-server firebird3.0-utils firebird-dev
  libcurl4-openssl-dev libssl-dev zlib1g-dev
  fonts-liberation2 xvfb xauth
  poppler-utils
  qt6-translations-l10n
)

say() { printf '%s\n' "$*" >&2; }

# Package installs and the server need root; re-run the calling script through sudo.
velto_need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { say "Run as root or install sudo."; exit 1; }
    exec sudo -E "$@"
  fi
}

# Only the set-up needs root: a script started by a user through sudo runs its program as
# that user (own home, settings and display), not as root.
velto_exec_as_user() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    exec runuser -u "$SUDO_USER" -- "$@"
  fi
  exec "$@"
}

velto_install_packages() {
  local missing=() pkg
  for pkg in "${VELTO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Builds the targets named (every target when none is named): ./run builds only the program.
velto_build() {
  local jobs; jobs=$(nproc)
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  if [ ! -f "$VELTO_BUILD/CMakeCache.txt" ]; then
    cmake -S "$VELTO_ROOT" -B "$VELTO_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  # After a merge brings new Q_OBJECT headers into an old build, moc output can go stale;
  # one retry with fresh moc output mends it.
  if ! cmake --build "$VELTO_BUILD" -j "$jobs" "${targets[@]}"; then
    say "Build failed: retrying with fresh moc output."
    find "$VELTO_BUILD" -type d -name '*_autogen' -prune -exec rm -rf {} +
    cmake --build "$VELTO_BUILD" -j "$jobs" "${targets[@]}"
  fi
}

# The suites that feed outside bytes or raw rows through our own parsers and row store, built
# again with the address and undefined-behaviour sanitizers in a build folder of their own.
VELTO_SANITIZED_SUITES=(stock_tst_distributor_fuzz data_tst_dataset data_tst_datapacket)
VELTO_ASAN_BUILD="$VELTO_ROOT/build-asan"

velto_build_sanitized() {
  if [ ! -f "$VELTO_ASAN_BUILD/CMakeCache.txt" ]; then
    cmake -S "$VELTO_ROOT" -B "$VELTO_ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELTO_SANITIZE=ON >/dev/null
  fi
  cmake --build "$VELTO_ASAN_BUILD" -j "$(nproc)" --target "${VELTO_SANITIZED_SUITES[@]}"
}

velto_server_listening() {
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

# The installer's root-only file holds the administrator credentials it generated.
velto_load_credentials() {
  local file="$FB_ETC/SYSDBA.password"
  [ -r "$file" ] || { say "Cannot read $file: the Firebird administrator password is unknown."; exit 1; }
  ISC_USER=$(sed -n 's/^ISC_USER=//p' "$file" | tr -d '"')
  ISC_PASSWORD=$(sed -n 's/^ISC_PASSWORD=//p' "$file" | tr -d '"')
  [ -n "$ISC_PASSWORD" ] || { say "$file holds no ISC_PASSWORD."; exit 1; }
  ISC_USER=${ISC_USER:-SYSDBA}
  export ISC_USER ISC_PASSWORD
}

velto_start_server() {
  velto_server_listening && return 0
  say "Starting the Firebird server on 127.0.0.1:3050"
  mkdir -p "$FB_RUN"
  chown firebird:firebird "$FB_RUN"
  chmod 0770 "$FB_RUN"
  rm -f "$FB_RUN/firebird.pid"
  runuser -u firebird -- /usr/sbin/fbguard -daemon -forever -pidfile "$FB_RUN/firebird.pid"
  local i
  for i in $(seq 1 60); do
    velto_server_listening && return 0
    sleep 0.5
  done
  say "The Firebird server did not start listening on 127.0.0.1:3050."
  exit 1
}

# The suites copy each new database from a template made once per text of the schema; templates
# of older schemas go after a day.
velto_prepare_test_dir() {
  install -d -o firebird -g firebird -m 0770 "$VELTO_TEST_DBDIR"
  find "$VELTO_TEST_DBDIR" -maxdepth 1 -name 'schema-*' -mmin +1440 -delete
}

# Alias VELTO in databases.conf, and the database created from the schema scripts when missing.
velto_ensure_database() {
  local conf="$FB_ETC/databases.conf"
  if ! grep -qE '^[[:space:]]*VELTO[[:space:]]*=' "$conf"; then
    printf '\nVELTO = %s\n' "$VELTO_DB_FILE" >>"$conf"
  fi
  if [ ! -f "$VELTO_DB_FILE" ]; then
    say "Creating the database VELTO"
    "$VELTO_ROOT/scripts/create-database" "127.0.0.1/3050:VELTO"
  fi
}
