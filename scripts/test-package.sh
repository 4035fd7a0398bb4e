#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a fresh directory tree and checks
# it: the files it holds, its dependencies, the menu entry, the manual page,
# lintian (errors fail, warnings are shown), and one run of the installed
# batch tool and desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=${BURS_BUILD_DIR:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  werror=OFF
  if [ "${CI:-}" = true ]; then werror=ON; fi
  cmake -S . -B "$build" -DBURS_WERROR=$werror >/dev/null
fi
build_abs=$(cd "$build" && pwd)
cmake --build "$build" -j"$(nproc)" >"$build_abs/package-build.log" 2>&1 || {
  cat "$build_abs/package-build.log" >&2
  exit 1
}

rm -f "$build_abs"/burs_*.deb
(cd "$build_abs" && cpack -G DEB >cpack.log 2>&1) || { cat "$build_abs/cpack.log" >&2; exit 1; }
debs=("$build_abs"/burs_*.deb)
deb=${debs[0]}
echo "Paket: $deb"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
dpkg-deb -x "$deb" "$root"

failures=0
fail() {
  echo "HATA: $*" >&2
  failures=$((failures + 1))
}

# The files, exactly: nothing missing, nothing from the build or the tests.
expected="usr/bin/burs
usr/bin/burs-batch
usr/lib/burs/modules/receipt-pdf.so
usr/share/applications/burs.desktop
usr/share/doc/burs/SETTINGS.md
usr/share/doc/burs/changelog.Debian.gz
usr/share/doc/burs/copyright
usr/share/fonts/truetype/burs/tahoma.ttf
usr/share/fonts/truetype/burs/tahomabd.ttf
usr/share/icons/hicolor/128x128/apps/burs.png
usr/share/icons/hicolor/16x16/apps/burs.png
usr/share/icons/hicolor/256x256/apps/burs.png
usr/share/icons/hicolor/32x32/apps/burs.png
usr/share/icons/hicolor/48x48/apps/burs.png
usr/share/icons/hicolor/64x64/apps/burs.png
usr/share/icons/hicolor/scalable/apps/burs.svg
usr/share/man/man1/burs-batch.1.gz
usr/share/man/man1/burs.1.gz"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  fail "paketteki dosyalar beklenenler değil:"
  diff <(echo "$expected") <(echo "$actual") >&2 || true
fi

# Each PNG is as large as the folder it sits in says.
for png in "$root"/usr/share/icons/hicolor/*x*/apps/burs.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  w=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
  h=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
  [ "${w}x${h}" = "$size" ] || fail "$png: ${w}x${h}, klasörü $size"
done

# The programs name nothing of the source or build tree and find their
# libraries among the system's.
for bin in "$root"/usr/bin/burs "$root"/usr/bin/burs-batch; do
  for path in "$top" "$build_abs"; do
    if grep -a -q -F "$path" "$bin"; then fail "$bin içinde $path geçiyor"; fi
  done
  dynamic=$(readelf -d "$bin")
  if grep -q -E 'RPATH|RUNPATH' <<<"$dynamic"; then fail "$bin bir kütüphane yolu taşıyor"; fi
  libraries=$(ldd "$bin")
  if grep -q 'not found' <<<"$libraries"; then fail "$bin: kütüphanesi bulunamadı: $(grep 'not found' <<<"$libraries")"; fi
done

# Dependencies: the package of every library the programs link, the
# programs' other needs, and nothing that only building or testing needs.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
names=" $(echo "$depends" | sed -E 's/\([^)]*\)//g; s/[,|]/ /g') "
libpackages=
known_libraries=$(ldconfig -p)
while read -r lib; do
  file=$(awk -v l="$lib" '$1 == l && !found++ { print $NF }' <<<"$known_libraries")
  pkg=
  if [ -n "$file" ]; then
    pkg=$({ dpkg -S "$(readlink -f "$file")" 2>/dev/null || dpkg -S "$file" 2>/dev/null || true; } | sed -n '1s/:.*//p')
  fi
  if [ -n "$pkg" ]; then libpackages+=" $pkg"; else fail "$lib: hangi paketten geldiği bulunamadı"; fi
done < <(for bin in "$root"/usr/bin/*; do readelf -d "$bin" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'; done | LC_ALL=C sort -u)
for p in $libpackages qt6-qpa-plugins fonts-dejavu-core xdg-utils libsqliteodbc fonts-liberation2 fonts-wine; do
  case "$names" in *" $p "*) ;; *) fail "Depends $p içermiyor: $depends" ;; esac
done
if grep -q -E -- '-dev\b|postgresql|xvfb|gtest|gmock|benchmark|cmake|lintian' <<<"$depends, $recommends"; then
  fail "Depends/Recommends yalnızca derlemenin ya da testlerin istediği bir paket içeriyor: $depends / $recommends"
fi

# The package's faces are links to faces of the packages it depends on, and
# fontconfig takes each for the face the listings name.
for link in "$root"/usr/share/fonts/truetype/burs/*; do
  placed=/${link#"$root/"}
  target=$(realpath -m "$(dirname "$placed")/$(readlink "$link")")
  owner=$(dpkg -S "$target" 2>/dev/null | sed -n '1s/:.*//p')
  case "$names" in *" $owner "*) ;; *) fail "$placed -> $target: Depends'taki bir paketin dosyası değil" ;; esac
  family=$(fc-scan --format '%{family[0]}' "$target" 2>/dev/null || true)
  [ "$family" = Tahoma ] || fail "$placed: yazı tipi ailesi \"$family\", Tahoma değil"
done

# What opens the written workbooks and the receipt's PDF page is recommended.
case "$recommends" in *libreoffice-calc*) ;; *) fail "Recommends libreoffice-calc içermiyor: $recommends" ;; esac
case "$recommends" in *evince*) ;; *) fail "Recommends bir PDF görüntüleyici içermiyor: $recommends" ;; esac

# The version is the build's (release, commits since it, commit), and the
# changelog's first entry, the one in the package, is the package's.
version=$(dpkg-deb -f "$deb" Version)
build_version=$(cmake -DSOURCE="$top" -P packaging/version.cmake | sed -n 1p)
[ "$version" = "$build_version-1" ] || fail "paket $version, derleme $build_version"
changelog_version=$(zcat "$root/usr/share/doc/burs/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version)
[ "$version" = "$changelog_version" ] || fail "paket $version, changelog.Debian.gz $changelog_version"
[ "$("$root/usr/bin/burs-batch" --version)" = "burs-batch $build_version" ] || fail "burs-batch --version: $("$root/usr/bin/burs-batch" --version)"

# The menu entry: valid, starting an installed program with an installed icon.
desktop=$root/usr/share/applications/burs.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name kurulu bir program değil"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon_name.png" ] || fail "Icon=$icon_name kurulu bir simge değil"

# The manual page names every command, argument and option that the tool's
# usage names.
page=$(zcat "$root/usr/share/man/man1/burs-batch.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
usage=$("$root/usr/bin/burs-batch" --help)
for word in $(tr -c 'A-Za-z-' '\n' <<<"$usage" | grep -x -E -- '(--)?[a-z][a-z-]+' | grep -v -x burs-batch | LC_ALL=C sort -u); do
  grep -q -w -F -- "$word" <<<"$page" || fail "burs-batch(1) \"$word\" demiyor"
done

# lintian: errors fail, warnings and notes are shown.
# initial-upload-closes-no-bugs: the package is built for the office's own
# machines, never uploaded to Debian, so there is no bug to close.
rc=0
notes=$(lintian --fail-on error --display-info --suppress-tags initial-upload-closes-no-bugs "$deb" 2>&1) || rc=$?
# (lintian run as root says so without ending the line.)
notes=${notes//running with root privileges is not recommended!/}
grep . <<<"$notes" || true
[ "$rc" = 0 ] || fail "lintian hata buldu"

# One run of the installed batch tool, away from the source tree, with a
# home and a setting of its own (the user's are left alone).
work=$tmp/work
mkdir -p "$work" "$tmp/home" "$tmp/config"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config
cd "$work"
"$root/usr/bin/burs-batch" demo --applicants 200 >demo.out 2>&1 || {
  cat demo.out >&2
  fail "burs-batch demo"
}
[ -f "$XDG_CONFIG_HOME/dorva/registry.reg" ] || fail "demo ayarı $XDG_CONFIG_HOME altına yazmadı"
if "$root/usr/bin/burs-batch" evaluate >evaluate.out 2>&1; then
  # Every active demo applicant stored, and listed once.
  count=$(sed -n 's/^Başvuru Sayısı : \([0-9]*\), kaydedilen: \1, .* kaydedilemeyen: 0$/\1/p' evaluate.out)
  listed=$({ "$root/usr/bin/burs-batch" results || true; } | wc -l)
  if [ -z "$count" ] || [ "$count" -eq 0 ] || [ "$listed" != "$count" ]; then
    cat evaluate.out >&2
    fail "evaluate: başvurular kaydedilmedi (results $listed satır)"
  fi
else
  cat evaluate.out >&2
  fail "burs-batch evaluate"
fi
# The score receipt as a PDF page, through the painter installed beside.
number=$({ "$root/usr/bin/burs-batch" results || true; } | head -1 | cut -f1 | sed 's/^0*//')
if ! "$root/usr/bin/burs-batch" explain "$number" --pdf fis.pdf >explain.out 2>&1 ||
  [ "$(head -c 5 fis.pdf 2>/dev/null)" != "%PDF-" ]; then
  cat explain.out >&2
  fail "burs-batch explain --pdf"
fi
# The desktop program starts (offscreen) and is still running when stopped.
rc=0
QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/burs" >burs.out 2>&1 || rc=$?
[ "$rc" = 124 ] || {
  cat burs.out >&2
  fail "burs başlamadı (çıkış durumu $rc)"
}
cd "$top"

if [ "$failures" -ne 0 ]; then
  echo "Paket denetimi: $failures hata" >&2
  exit 1
fi
echo "Paket denetimi: tamam ($(basename "$deb"))"
