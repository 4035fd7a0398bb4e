# What the test servers' scripts (test-postgres.sh, test-mariadb.sh) share.
# Meant to be sourced.

# The library FILE of an ODBC driver, found where its Debian package PKG put
# it, else in the usual library folders; prints nothing when there is none.
_burs_odbc_driver() {
  local pkg=$1 file=$2 lib
  lib=$(dpkg -L "$pkg" 2>/dev/null | grep "/${file//./\\.}\$" | head -n1 || true)
  if [ -z "$lib" ]; then
    lib=$(find /usr/lib /usr/lib64 /usr/local/lib -name "$file" 2>/dev/null | head -n1 || true)
  fi
  printf '%s' "$lib"
}

# True when nothing listens on port $1 of the loopback address.
_burs_port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
