#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only what is missing is installed; run as root or with sudo at hand.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev libqt6svg6 qt6-qpa-plugins
  libsqlite3-dev sqlite3
  libssl-dev # the journal's hashes (libcrypto)
  unixodbc-dev unixodbc odbcinst
  libxlsxwriter-dev zlib1g-dev # xlsxwriter.pc names -lz; its package does not bring it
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
  clang libclang-rt-dev strace unzip gdb
  # benchmarks: the workbook's yardstick in Python
  python3-xlsxwriter
  # the Debian package: building it and checking it
  dpkg-dev desktop-file-utils lintian
  # the listings on paper: the faces of their widths, and LibreOffice to
  # print them (scripts/test-print.sh)
  fonts-liberation2 fonts-wine libreoffice-calc
  # benchmarks: the harness and the plain peer (through ODBC: pyodbc)
  python3 python3-pyodbc
  # CI: the clean root the tests run in
  debootstrap
)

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
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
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
