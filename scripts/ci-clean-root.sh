#!/usr/bin/env bash
# Runs the README's test command inside a clean Debian minimal root, as a
# new machine would: the root is made with debootstrap from the package
# source this machine is configured with, gets nothing but git, the
# committed checkout is cloned into it, and everything else must come from
# the project's own install step. A package missing from
# scripts/install-deps.sh fails here even when this machine has it.
#
#   bash scripts/ci-clean-root.sh            (as root; CI runs it)
#   bash scripts/ci-clean-root.sh 'COMMAND'  another command, run in the checkout
#
# The fresh root is kept as a tarball in BURS_CI_CACHE (default
# /var/tmp/burs-ci) and unpacked anew for every run; downloaded packages are
# kept there too, so that a second run does not fetch them again. Nothing
# the run installs survives it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "Temiz kök dizin denemesi yönetici (root) yetkisiyle çalışır." >&2
  exit 1
fi
for tool in debootstrap chroot mount; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "Eksik program: $tool (debootstrap paketini kurun)" >&2
    exit 1
  fi
done

. /etc/os-release
suite=${VERSION_CODENAME:?}
arch=$(dpkg --print-architecture)

# The first Debian source this machine's apt is configured with.
mirror=$(
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '$1 == "URIs:" {print $2}'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -nE 's/^deb (\[[^]]*\] )?([^ ]+).*/\2/p'
  } | grep -v -- '-security' | head -n1 || true
)
mirror=${mirror:-http://deb.debian.org/debian}

cache=${BURS_CI_CACHE:-/var/tmp/burs-ci}
mkdir -p "$cache/archives/partial"
tarball=$cache/root-$suite-$arch.tar
started=$(date +%s)

if [ ! -f "$tarball" ]; then
  echo "Temiz kök dizin yapılıyor: debootstrap $suite ($mirror)" >&2
  fresh=$(mktemp -d "$cache/fresh.XXXXXX")
  if ! debootstrap --variant=minbase --include=git "$suite" "$fresh/root" "$mirror" >"$fresh/debootstrap.log" 2>&1; then
    tail -n 20 "$fresh/debootstrap.log" >&2
    rm -rf "$fresh"
    exit 1
  fi
  tar -C "$fresh/root" -cf "$tarball.tmp" .
  mv "$tarball.tmp" "$tarball"
  rm -rf "$fresh"
fi

# A run that was killed outright (SIGKILL) may have left its root mounted:
# take those down first.
unmount_below() {
  local m
  findmnt -rn -o TARGET | grep "^$1/" | sort -r | while IFS= read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
}
for old in "$cache"/run.*; do
  [ -d "$old" ] || continue
  unmount_below "$old"
  if ! findmnt -rn -o TARGET | grep "^$old/" >/dev/null; then rm -rf "$old"; fi
done

work=$(mktemp -d "$cache/run.XXXXXX")
root=$work/root

cleanup() {
  local rc=$?
  unmount_below "$root"
  # Remove the root only when nothing is mounted inside it any more: a
  # bind-mounted /dev must never be deleted through it.
  if findmnt -rn -o TARGET | grep "^$root/" >/dev/null; then
    echo "Temiz kök dizinde bağlı dosya sistemleri kaldı; silinmedi: $work" >&2
  else
    rm -rf "$work"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

mkdir "$root"
tar -C "$root" -xf "$tarball"

# The package sources and the name service of this machine; services that
# packages would start stay stopped inside the root.
rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  if [ -f "$f" ]; then cp "$f" "$root$f"; fi
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

git clone --quiet --no-hardlinks "$top" "$root/src"

mount_in() { # type source target-inside-the-root [options]
  mount -t "$1" ${4:+-o "$4"} "$2" "$root$3"
}
mount_in proc proc /proc
mount_in sysfs sysfs /sys
# Bind mounts made private, so that what is mounted below them in the root
# never shows on this machine's own /dev.
mount --bind /dev "$root/dev"
mount --make-private "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --make-private "$root/dev/pts"
mount_in tmpfs tmpfs /dev/shm mode=1777
mount --bind "$cache/archives" "$root/var/cache/apt/archives"

command=${1:-bash scripts/test.sh}
echo "Temiz kök dizinde: $command" >&2
set +e
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI=true \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "cd /src && $command"
rc=$?
set -e
echo "Temiz kök dizin denemesi: çıkış durumu $rc, $(($(date +%s) - started)) s" >&2
exit "$rc"
