#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only what is missing is installed; run as root or with sudo at hand.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev libqt6svg6 qt6-qpa-plugins
  libsqlite3-dev sqlite3
  unixodbc-dev unixodbc odbcinst
  libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # formatting check
  clang-format git
  # run: fonts with every Turkish letter, icon theme, opening spreadsheets
  fonts-dejavu-core adwaita-icon-theme xdg-utils
  # the demo database over ODBC
  libsqliteodbc
  # tests: a real database server with its ODBC driver, a display, an
  # independent reader of the written workbooks, one of the printed pages
  postgresql odbc-postgresql xvfb xauth python3-openpyxl poppler-utils
  # tests: a second real database server, MariaDB, with its ODBC driver
  mariadb-server odbc-mariadb
  # the fault campaign: fuzzing with libFuzzer, kills at chosen system
  # calls, looking into the written workbooks
  clang libclang-rt-dev strace unzip
  # benchmarks: the workbook's yardstick in Python
  python3-xlsxwriter
  # the Debian package: building it and checking it
  dpkg-dev desktop-file-utils lintian
  # benchmarks: the harness and the plain peer
  python3
)

if [ "${BURS_WITH_TOOLS:-0}" = 1 ]; then
  # for looking at listings by hand; drawing the icon's PNGs anew
  packages+=(libreoffice-calc librsvg2-bin)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Kuruluyor: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
