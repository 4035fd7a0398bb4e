#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need
# (with --demo only those that building and running need).
# Only what is missing is installed; run as root or with sudo at hand.
#
#   bash scripts/install-deps.sh [--demo] [--list]
set -euo pipefail

# What builds the programs and runs them: the demo (scripts/run-demo.sh)
# needs these alone.
demo_packages=(
  cmake g++ make pkg-config
  qt6-base-dev libqt6svg6 qt6-qpa-plugins
  qt6-charts-dev libqt6opengl6-dev # the distribution's chart (its CMake files need OpenGL's)
  libsqlite3-dev
  libssl-dev # the journal's hashes (libcrypto)
  unixodbc-dev unixodbc odbcinst
  libxlsxwriter-dev zlib1g-dev # xlsxwriter.pc names -lz; its package does not bring it
  # run: fonts with every Turkish letter, the listings' faces, icon theme,
  # opening the written files
  fonts-dejavu-core fonts-liberation2 fonts-wine adwaita-icon-theme xdg-utils
  # the demo database over ODBC
  libsqliteodbc
)

# What the tests, CI, the fault campaign, the benchmarks and the package
# check need besides.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3
  # formatting check; the version counts the commits
  clang-format git
  # tests: a real database server with its ODBC driver, a display, an
  # independent reader of the written workbooks, one of the printed pages
  postgresql odbc-postgresql xvfb xauth python3-openpyxl poppler-utils
  # tests: a second real database server, MariaDB, with its ODBC driver
  mariadb-server odbc-mariadb
  # the fault campaign: fuzzing with libFuzzer, kills at chosen system
  # calls, looking into the written workbooks
  clang libclang-rt-dev strace unzip gdb
  # benchmarks: the workbook's yardstick in Python
  python3-xlsxwriter
  # the Debian package: building it and checking it
  dpkg-dev desktop-file-utils lintian
  # the listings on paper: LibreOffice prints them (scripts/test-print.sh)
  libreoffice-calc
  # benchmarks: the harness and the plain peer (through ODBC: pyodbc)
  python3 python3-pyodbc
  # CI: the clean root the tests run in
  debootstrap
)

# --demo: only what builds and runs the programs; otherwise everything.
packages=("${demo_packages[@]}")
if [ "${1:-}" = --demo ]; then
  shift
else
  packages+=("${test_packages[@]}")
fi

if [ "${BURS_WITH_TOOLS:-0}" = 1 ]; then
  # for looking at listings by hand; drawing the icon's PNGs anew
  packages+=(libreoffice-calc librsvg2-bin)
fi

# --list prints the packages, one a line, and installs nothing.
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Eksik paketler: ${missing[*]}" >&2
    echo "Bunları kurmak için yönetici (root) yetkisi gerekir: root olarak 'bash scripts/install-deps.sh' çalıştırın ya da sudo kurun." >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Kuruluyor: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
