#!/usr/bin/env bash
# Prints the five listings as the office's machine prints them and checks the
# pages: LibreOffice (soffice --headless --convert-to pdf) with only the faces
# that the Debian package brings (its own font folder and those of the font
# packages it depends on, through a fontconfig of the test's own), a profile
# of its own, on demo applicants some of whom have unit texts that just fit
# their column. tests/print/check_print.py reads the pages back
# (pdftotext -layout) against each workbook.
#
#   scripts/test-print.sh [--keep DIR]
#
# --keep DIR keeps the workbooks and their PDF pages in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=${BURS_BUILD_DIR:-build}
keep=
if [ "${1:-}" = --keep ] && [ -n "${2:-}" ]; then
  mkdir -p "$2"
  keep=$(cd "$2" && pwd)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  werror=OFF
  if [ "${CI:-}" = true ]; then werror=ON; fi
  cmake -S . -B "$build" -DBURS_WERROR=$werror >/dev/null
fi
cmake --build "$build" -j6 --target burs-batch >/dev/null
batch=$(cd "$build" && pwd)/bin/burs-batch

for tool in soffice pdftotext pdffonts sqlite3; do
  command -v "$tool" >/dev/null || {
    echo "HATA: $tool yok (bash scripts/install-deps.sh kurar)" >&2
    exit 1
  }
done
python=
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import openpyxl' 2>/dev/null; then
    python=$p
    break
  fi
done
[ -n "$python" ] || {
  echo "HATA: openpyxl ile bir python3 yok (python3-openpyxl)" >&2
  exit 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$tmp/fonts" "$tmp/work" "$tmp/pages"

# The package's faces: its own font folder as installed (links into the
# system's folders, followed from where they will stand), and the font
# folders of the font packages it depends on. The package installs under
# BURS_PACKAGE_PREFIX (CPack's prefix for a .deb); staged into $tmp/root,
# each file stands at its path without that.
prefix=${BURS_PACKAGE_PREFIX:-/usr}
fonts=$prefix/share/fonts
staged=$tmp/root
DESTDIR=$staged cmake --install "$build" --prefix "$prefix" >/dev/null
dirs=("$tmp/fonts")
while IFS= read -r link; do
  placed=${link#"$staged"}
  target=$(readlink "$link")
  case "$target" in /*) ;; *) target=$(dirname "$placed")/$target ;; esac
  target=$(realpath -m "$target")
  [ -f "$target" ] || {
    echo "HATA: paketin yazı tipi $placed -> $target yok" >&2
    exit 1
  }
  ln -s "$target" "$tmp/fonts/$(basename "$link")"
done < <(find "$staged$fonts" \( -type l -o -type f \) 2>/dev/null)
depends=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
for pkg in $(tr ',|' '  ' <<<"$depends" | sed -E 's/\([^)]*\)//g' | tr ' ' '\n' | grep '^fonts-'); do
  files=$(dpkg -L "$pkg" 2>/dev/null) || {
    echo "HATA: paketin bağımlılığı $pkg kurulu değil (bash scripts/install-deps.sh kurar)" >&2
    exit 1
  }
  while IFS= read -r d; do dirs+=("$d"); done < <(grep -E "^$fonts/.*\\.(ttf|otf)\$" <<<"$files" | xargs -r -n1 dirname | sort -u)
done
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  for d in "${dirs[@]}"; do echo "  <dir>$d</dir>"; done
  echo "  <cachedir>$tmp/fontcache</cachedir>"
  # The system's rules (the metric aliases among them), none of its folders.
  echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
  echo '</fontconfig>'
} >"$tmp/fonts.conf"
export FONTCONFIG_FILE=$tmp/fonts.conf

# 1800 demo applicants; every tenth has a unit text of 71 characters, as long
# as fits its column on one line.
cd "$tmp/work"
"$batch" demo --applicants 1800 >/dev/null
sqlite3 ogr_burs.db "UPDATE BURS SET BIRADI = 'Sağlık Hizmetleri Meslek Yüksekokulu',
                     BOLADI = 'Tıbbi Dokümantasyon ve Sekreterlik' WHERE rowid % 10 = 3"
"$batch" evaluate >evaluate.out 2>&1 || {
  cat evaluate.out >&2
  exit 1
}
listings=(general department surname parttime full)
for l in "${listings[@]}"; do "$batch" listing "$l" --out "$l.xlsx" >/dev/null; done

soffice --headless "-env:UserInstallation=file://$tmp/profile" --convert-to pdf --outdir "$tmp/pages" \
  "${listings[@]/%/.xlsx}" >soffice.out 2>&1 || {
  cat soffice.out >&2
  exit 1
}

failures=0
for l in "${listings[@]}"; do
  "$python" "$top/tests/print/check_print.py" "$l.xlsx" "$tmp/pages/$l.pdf" || failures=$((failures + 1))
done
if [ -n "$keep" ]; then cp "${listings[@]/%/.xlsx}" "$tmp/pages/"*.pdf "$keep/"; fi
if [ "$failures" -ne 0 ]; then
  echo "Baskı denetimi: $failures dökümde hata" >&2
  exit 1
fi
echo "Baskı denetimi: tamam"
