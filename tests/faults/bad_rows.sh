# Bad rows: applicant rows that break the table's rules, written straight
# into the database (SQLite, and PostgreSQL when its server is there): NULL
# in every column, texts longer than their fields, numbers with letters,
# dates out of range, characters outside Windows-1254, HDUR out of range, a
# table without some columns. The evaluation and the full export never
# crash, end with their report, and leave a sound result file.

# Each variant: a name and the SQL that makes it, for SQLite ("s") and for
# PostgreSQL ("p"); the table is first loosened (no key, no NOT NULL, texts
# without a length) so that the database takes the rows.
declare -A BAD_S BAD_P
BAD_S[nulls]="INSERT INTO BURS (HDUR) VALUES (1); INSERT INTO BURS (OGRNO, HDUR) VALUES ('20209999999', 1);"
BAD_P[nulls]=${BAD_S[nulls]}
# Long texts are made from each row's number and the campaign's seed, so that
# a run with the same seed writes the same rows.
LONG_HEX="substr(replace(hex(zeroblob(%d)), '00', printf('%%04X', (rowid * 7919 + ${SEED:-0}) %% 65536)), 1, %d)"
# shellcheck disable=SC2059
BAD_S[long-texts]="UPDATE BURS SET OGRADI = substr(OGRADI || $(printf "$LONG_HEX" 60 120), 1, 90),
  MEMADR = $(printf "$LONG_HEX" 400 800), ISAD = $(printf "$LONG_HEX" 900 1800), K1YAS = '123456', GEL1 = 'EVET', BASTAR = '2024-01-01 10:11:12.123456789'
  WHERE rowid % 3 = 0;
  UPDATE BURS SET OGRNO = OGRNO || '123' WHERE rowid % 11 = 0;"
BAD_P[long-texts]="UPDATE BURS SET OGRADI = substr(OGRADI || md5(OGRNO) || md5(OGRNO), 1, 90),
  MEMADR = repeat(md5(OGRNO), 25), ISAD = repeat(md5(OGRNO), 60), K1YAS = '123456', GEL1 = 'EVET'
  WHERE ctid IN (SELECT ctid FROM BURS TABLESAMPLE SYSTEM (40) REPEATABLE (${SEED:-0}));
  UPDATE BURS SET OGRNO = OGRNO || '123' WHERE OGRNO LIKE '%7';"
BAD_S[letters]="UPDATE BURS SET K1YAS = 'x9', GELIR = 'ab', KARDES = '?1', AYLIK = '1O', DGID = '-5'
  WHERE rowid % 2 = 0; UPDATE BURS SET OGRNO = '20A' || substr(OGRNO, 4) WHERE rowid % 7 = 0;"
BAD_P[letters]="UPDATE BURS SET K1YAS = 'x9', GELIR = 'ab', KARDES = '?1', AYLIK = '1O', DGID = '-5'
  WHERE OGRNO LIKE '%2'; UPDATE BURS SET OGRNO = '20A' || substr(OGRNO, 4) WHERE OGRNO LIKE '%3';"
BAD_S[dates]="UPDATE BURS SET BASTAR = '9999-99-99' WHERE rowid % 5 = 0; UPDATE BURS SET BASTAR = '0000-00-00' WHERE rowid % 5 = 1;
  UPDATE BURS SET BASTAR = 'dün' WHERE rowid % 5 = 2; UPDATE BURS SET BASTAR = '1800-12-27' WHERE rowid % 5 = 3;
  UPDATE BURS SET BASTAR = 99999999, DOGTAR = '31/02/2001' WHERE rowid % 5 = 4;"
BAD_P[dates]="UPDATE BURS SET BASTAR = '0001-01-01' WHERE OGRNO LIKE '%1'; UPDATE BURS SET BASTAR = '5874897-12-31' WHERE OGRNO LIKE '%2';
  UPDATE BURS SET BASTAR = '4713-01-01 BC' WHERE OGRNO LIKE '%3'; UPDATE BURS SET BASTAR = '1800-12-27', DOGTAR = '31/02/2001' WHERE OGRNO LIKE '%4';"
BAD_S[code-page]="UPDATE BURS SET OGRADI = '日本語', OGRSOY = '😀😀', BIRADI = 'Ωμέγα Fakültesi', BOLADI = 'Ж' || BOLADI
  WHERE rowid % 2 = 0; UPDATE BURS SET MEMADR = CAST(x'fffec328a0a1e282' AS TEXT) WHERE rowid % 3 = 0;"
BAD_P[code-page]="UPDATE BURS SET OGRADI = '日本語', OGRSOY = '😀😀', BIRADI = 'Ωμέγα Fakültesi', BOLADI = 'Ж' || BOLADI
  WHERE OGRNO LIKE '%2' OR OGRNO LIKE '%5';"
BAD_S[hdur]="UPDATE BURS SET HDUR = 70000 WHERE rowid % 4 = 0; UPDATE BURS SET HDUR = -32769 WHERE rowid % 4 = 1;
  UPDATE BURS SET HDUR = 1.0 WHERE rowid % 4 = 2; UPDATE BURS SET HDUR = 1e300 WHERE rowid % 8 = 3;"
BAD_P[hdur]="ALTER TABLE BURS ALTER COLUMN HDUR TYPE bigint; UPDATE BURS SET HDUR = 70000 WHERE OGRNO LIKE '%1';
  UPDATE BURS SET HDUR = -9000000000 WHERE OGRNO LIKE '%2';"
BAD_S[columns]="ALTER TABLE BURS DROP COLUMN GELIR; ALTER TABLE BURS DROP COLUMN KARDES; ALTER TABLE BURS DROP COLUMN BASTAR;
  ALTER TABLE BURS DROP COLUMN OGRSOY; ALTER TABLE BURS DROP COLUMN BABADUR1;"
BAD_P[columns]=${BAD_S[columns]}
BAD_S[no-number]="ALTER TABLE BURS DROP COLUMN OGRNO;"
BAD_P[no-number]=${BAD_S[no-number]}
BAD_VARIANTS=(nulls long-texts letters dates code-page hdur columns no-number)

# The demo table without its key and limits, in a new SQLite file.
loose_sqlite_db() {
  cp "$W/bad/base.db" "$1"
  sqlite3 "$1" "CREATE TABLE LOOSE AS SELECT * FROM BURS; DROP TABLE BURS; ALTER TABLE LOOSE RENAME TO BURS;"
}

# Runs the evaluation and the full export against registry $2 in folder $1.
bad_rows_runs() {
  local d=$1 reg=$2 what=$3 rc
  mkdir -p "$d"
  run_job evaluate-tool "$d" "$d.evaluate" "$reg"
  rc=$?
  if crashed "$rc" "$d.evaluate.err"; then
    fail "$what: the evaluation crashed (exit $rc): $(head -c 300 "$d.evaluate.err")" "$d"
  elif ! grep -q '^Başvuru Sayısı : ' "$d.evaluate.out"; then
    fail "$what: the evaluation ended without its report (exit $rc): $(head -c 300 "$d.evaluate.err")" "$d"
  fi
  local ev
  ev=$(head -n1 "$d.evaluate.out")
  run_job ascii "$d" "$d.ascii" "$reg"
  rc=$?
  if crashed "$rc" "$d.ascii.err"; then
    fail "$what: the full export crashed (exit $rc): $(head -c 300 "$d.ascii.err")" "$d"
  elif ! grep -q 'satır yazıldı' "$d.ascii.out" "$d.ascii.err"; then
    fail "$what: the full export ended without its report (exit $rc): $(head -c 300 "$d.ascii.err")" "$d"
  fi
  check_stores "$d" "$what"
  note "$what: ${ev:-no report}; export: $(cat "$d.ascii.out" | head -n1)"
  FIG["bad rows: variants run"]=$((${FIG["bad rows: variants run"]:-0} + 1))
}

part_bad_rows() {
  mkdir -p "$W/bad"
  local driver v
  driver=$(sqlite_driver)
  "$BATCH" --dir "$W/bad" --registry "$W/bad/demo.reg" demo --applicants 300 >/dev/null
  mv "$W/bad/ogr_burs.db" "$W/bad/base.db"
  for v in "${BAD_VARIANTS[@]}" all; do
    local db=$W/bad/$v.db sql
    loose_sqlite_db "$db"
    if [ "$v" = all ]; then
      sql=""
      local x
      for x in "${BAD_VARIANTS[@]}"; do [ "$x" = no-number ] || sql+="${BAD_S[$x]} "; done
    else
      sql=${BAD_S[$v]}
    fi
    if ! sqlite3 "$db" "$sql" 2>"$W/bad/$v.sql.err"; then
      fail "bad rows $v: the SQLite rows could not be written: $(head -c 200 "$W/bad/$v.sql.err")"
      continue
    fi
    write_registry "$W/bad/$v.reg" "Driver=$driver;Database=$db"
    bad_rows_runs "$W/bad/sqlite-$v" "$W/bad/$v.reg" "SQLite, $v"
  done

  if [ -z "${BURS_TEST_PG_CONN:-}" ]; then
    note "SKIPPED: bad rows on PostgreSQL (no server)"
    return
  fi
  for v in "${BAD_VARIANTS[@]}"; do
    local name=bad_${v//-/_}
    pg_database_from "$W/bad/base.db" "$name" || continue
    if ! pg_sql "$name" "$(pg_loosen) ${BAD_P[$v]}" 2>"$W/bad/pg-$v.sql.err"; then
      fail "bad rows $v: the PostgreSQL rows could not be written: $(head -c 300 "$W/bad/pg-$v.sql.err")"
      continue
    fi
    write_registry "$W/bad/pg-$v.reg" "$(pg_connection "$name")"
    bad_rows_runs "$W/bad/pg-$v" "$W/bad/pg-$v.reg" "PostgreSQL, $v"
  done
}
