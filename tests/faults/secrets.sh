# Secrets: every batch command run with a connection text that holds a
# password, against a good and a broken database (SQLite, and PostgreSQL
# when its server is there); the password never appears on either standard
# stream nor in any file the commands leave (workbooks unpacked, store files
# and their journals read as bytes).

SECRET_COMMANDS=(evaluate results transfer text ascii "${LISTINGS[@]/#/listing }" "check --out check.xlsx" demo)

# The bytes of file $1 as they are and, for a workbook, unpacked.
file_bytes() {
  cat "$1"
  if [[ $1 == *.xlsx ]]; then
    python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for n in z.namelist(): sys.stdout.buffer.write(z.read(n))' "$1" 2>/dev/null
  fi
}

# True when file $1 holds the secret $2, as single bytes or as UTF-16.
holds_secret() {
  local wide
  wide=$(printf '%s' "$2" | sed 's/./&\\x00/g')
  file_bytes "$1" | grep -aF -- "$2" >/dev/null && return 0
  file_bytes "$1" | LC_ALL=C grep -aP -- "$wide" >/dev/null
}

secret_case() {
  local name=$1 text=$2 secret=$3
  local d=$W/s/$name reg=$W/s/$name.reg c
  mkdir -p "$d"
  write_registry "$reg" "$text" || {
    fail "secrets $name: the connection text could not be encoded"
    return
  }
  printf '%s' "$text" | "$BATCH" encode-connection >"$W/s/$name.encode.out" 2>"$W/s/$name.encode.err"
  for c in "${SECRET_COMMANDS[@]}"; do
    local words
    read -r -a words <<<"$c"
    RUNS=$((RUNS + 1))
    (cd "$d" && exec "$BATCH" --registry "$reg" --go-on "${words[@]}") \
      >"$W/s/$name.${words[0]}${words[1]:-}.out" 2>"$W/s/$name.${words[0]}${words[1]:-}.err" </dev/null
  done
  # A good database must have been reached with the password.
  if [[ $name == *-good ]] && ! grep -q '^Başvuru Sayısı : [1-9]' "$W/s/$name.evaluate.out"; then
    fail "secrets $name: the evaluation did not reach the database: $(head -c 200 "$W/s/$name.evaluate.err")"
  fi
  local leaks=() f
  while IFS= read -r -d '' f; do
    holds_secret "$f" "$secret" && leaks+=("${f#"$W"/s/}")
  done < <(find "$W/s" -maxdepth 1 -type f -name "$name.*" -print0; find "$d" -type f -print0)
  if [ ${#leaks[@]} -gt 0 ]; then
    fail "secrets $name: the password shows in ${leaks[*]}" "$d"
  fi
  FIG["secrets: connection texts tried"]=$((${FIG["secrets: connection texts tried"]:-0} + 1))
  note "$name: ${#SECRET_COMMANDS[@]} commands, $(find "$d" -type f | wc -l) files left, password never seen"
}

part_secrets() {
  mkdir -p "$W/s"
  local driver secret
  driver=$(sqlite_driver)
  rnd 1073741824
  secret="Gz$(printf '%08x' "$R")Sifre"
  secret_case sqlite-good "Driver=$driver;Database=$W/db/ogr_burs.db;PWD=$secret" "$secret"
  secret_case sqlite-broken "Driver=$driver;Database=$W/s/none/ogr_burs.db;PWD=$secret" "$secret"
  if [ -z "${BURS_TEST_PG_CONN:-}" ]; then
    note "SKIPPED: secrets on PostgreSQL (no server)"
    return
  fi
  pg_database_from "$W/db/ogr_burs.db" secrets || return
  secret_case pg-good "$(pg_connection secrets)" "$(pg_password)"
  secret_case pg-broken "$(pg_connection secrets | sed "s/Pwd=[^;]*/Pwd=$secret/")" "$secret"
}
