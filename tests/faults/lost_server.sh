# A lost server: the PostgreSQL server stopped (fast shutdown) or killed
# (immediate shutdown) at a random moment of an evaluation and of a full
# export. The job reports it once and exits non-zero, the result file is
# sound, and the export leaves no partial BILGI.TXT.
#
# PostgreSQL's ODBC driver of Debian 12 (psqlodbc 13) can itself crash in
# SQLFetch when the server is lost while it fetches in batches
# (UseDeclareFetch); seen with psqlodbc 13.02. Those trials run under gdb,
# and a crash whose innermost frame is in the driver is counted and shown
# as the driver's, not as the program's; any other crash is a finding.

lost_trial() {
  local job=$1 i=$2 how=$3 d=$W/lost/$1-$2 log=$W/lost/$1-$2 rc delay
  if [ "$job" = ascii ]; then clone "$W/lost/base" "$d"; else mkdir -p "$d"; fi
  rnd_delay "${T[pg-$job]}"
  delay=$DELAY
  local reg=$W/lost/pg.reg
  [ $((i % 2)) -eq 1 ] && reg=$W/lost/pg-batches.reg
  local under=()
  if [ "$reg" = "$W/lost/pg-batches.reg" ] && [ -n "${GDB_START:-}" ]; then
    under=(gdb -q -batch -nx -return-child-result -x "$W/lost/stack.gdb" --args)
    # The job's own moment: past gdb's start.
    delay=$(awk -v a="$delay" -v b="$GDB_START" 'BEGIN { printf "%.3f", a + b }')
  fi
  local past=stopped
  [ "$how" = kill ] && past=killed
  local what="$job, server $past after $delay s"
  # Odd trials fetch the rows in small batches (psqlodbc's declare/fetch),
  # so that the loss can come in the middle of reading them.
  job_cmd "$job" "$reg"
  RUNS=$((RUNS + 1))
  (cd "$d" && exec timeout -s KILL 300 "${under[@]}" "${CMD[@]}") >"$log.out" 2>"$log.err" </dev/null &
  local pid=$!
  sleep "$delay"
  local mode=fast
  [ "$how" = kill ] && mode=immediate
  _burs_pg_as_owner "$BURS_PG_BIN/pg_ctl" -D "$BURS_PG_DIR/data" -m "$mode" -w stop >/dev/null 2>&1
  wait "$pid" 2>/dev/null
  rc=$?
  # The job's own lines go with its folder, should a finding keep it.
  cp "$log.out" "$d/job.out" 2>/dev/null
  cp "$log.err" "$d/job.err" 2>/dev/null
  pg_restart || {
    fail "lost server: the server did not start again"
    return
  }
  # gdb says "Program received signal" for the main thread, "Thread N
  # "name" received signal" for another (the evaluation reads its table on
  # a thread of its own).
  local stopped='^(Program|Thread [0-9]+ .*) received signal'
  if [ ${#under[@]} -gt 0 ] && grep -qE "$stopped" "$log.out"; then
    # The innermost frame of the stack decides whose crash it is.
    if grep -m1 '^#0 ' "$log.out" | grep 'psqlodbc' >/dev/null; then
      note "$what: the PostgreSQL ODBC driver crashed inside SQLFetch ($(dpkg-query -W -f='${Version}' odbc-postgresql 2>/dev/null))"
      FIG["lost server: crashes inside the PostgreSQL ODBC driver"]=$((${FIG["lost server: crashes inside the PostgreSQL ODBC driver"]:-0} + 1))
      check_stores "$d" "$what"
      rm -rf "$d"
      return
    fi
    fail "$what: crashed: $(grep -A12 -E "$stopped" "$log.out" | tr '\n' ';' | head -c 600)" "$d"
    return
  fi
  if crashed "$rc" "$log.err"; then
    fail "$what: crashed or hung (exit $rc): $(head -c 300 "$log.err")" "$d"
    return
  fi
  # One report: the database's error text may run over several lines.
  local n
  n=$(grep -c -e 'OKUNAMADI' -e 'ACILAMADI' "$log.err")
  if [ "$rc" -eq 0 ]; then
    FIG["lost server: runs that ended before the server went"]=$((${FIG["lost server: runs that ended before the server went"]:-0} + 1))
  elif [ "$n" -ne 1 ]; then
    fail "$what: $n reports instead of one: $(head -n3 "$log.err" | tr '\n' ';')" "$d"
  fi
  check_stores "$d" "$what"
  case $job in
    evaluate-tool)
      [ "$(count_results "$d")" -le "$TOTAL" ] || fail "$what: more results than applicants" "$d"
      # Gone before the connection was made, the table does not open: the
      # stop prompt ends the run before any applicant is read, so nothing is
      # stored and there is no report line. Gone later, the run reports
      # what it did.
      if [ "$rc" -ne 0 ] && grep -q 'ACILAMADI' "$log.err"; then
        [ "$(count_results "$d")" -eq 0 ] || fail "$what: the table did not open, yet results were stored" "$d"
        ! grep -q '^Başvuru Sayısı : ' "$log.out" || fail "$what: a report line for a run that never started" "$d"
        FIG["lost server: runs where the server went before the connection"]=$((${FIG["lost server: runs where the server went before the connection"]:-0} + 1))
      elif [ "$rc" -ne 0 ]; then
        grep -q '^Başvuru Sayısı : ' "$log.out" || fail "$what: no report line" "$d"
      fi ;;
    ascii)
      local f
      f=$(fp "$d/BILGI.TXT")
      if [ "$rc" -eq 0 ]; then
        [ "$f" = "${FP_PG_ASCII}" ] || fail "$what: exit 0, but BILGI.TXT is not complete" "$d"
      elif [ "$f" != absent ]; then
        # Past the loss the export writes each line from the stored result
        # alone (as for a student the table no longer has): a whole file,
        # one line per result under the header, or none.
        [ "$(wc -l <"$d/BILGI.TXT")" -eq $((TOTAL + 1)) ] && [ "$(tail -c1 "$d/BILGI.TXT" | od -An -c | tr -d ' ')" = '\n' ] ||
          fail "$what: BILGI.TXT was left behind incomplete" "$d"
      fi ;;
  esac
  note "$what: exit $rc: $(head -n1 "$log.err" | cut -c1-110)"
  FIG["lost server: runs"]=$((${FIG["lost server: runs"]:-0} + 1))
  rm -rf "$d"
}

part_lost_server() {
  if [ -z "${BURS_TEST_PG_CONN:-}" ]; then
    note "SKIPPED: no PostgreSQL server"
    return
  fi
  mkdir -p "$W/lost/base"
  pg_database_from "$W/db/ogr_burs.db" lost || return
  write_registry "$W/lost/pg.reg" "$(pg_connection lost)"
  write_registry "$W/lost/pg-batches.reg" "$(pg_connection lost);UseDeclareFetch=1;Fetch=40"
  GDB_START=
  if command -v gdb >/dev/null; then
    # The stack only when the job stopped on a signal: gdb then ends with
    # the job's own exit status otherwise.
    printf 'run\nif $_isvoid($_exitcode)\n  bt\nend\n' >"$W/lost/stack.gdb"
    local g0
    g0=$(now)
    gdb -q -batch -nx -return-child-result -x "$W/lost/stack.gdb" --args "$BATCH" --help >/dev/null 2>&1
    GDB_START=$(elapsed "$g0")
  fi
  local t0
  t0=$(now)
  run_job evaluate-tool "$W/lost/base" "$W/lost/base-evaluate" "$W/lost/pg.reg" || {
    fail "lost server: the evaluation on PostgreSQL failed: $(head -c 300 "$W/lost/base-evaluate.err")"
    return
  }
  T[pg-evaluate-tool]=$(elapsed "$t0")
  t0=$(now)
  clone "$W/lost/base" "$W/lost/ascii-ref"
  run_job ascii "$W/lost/ascii-ref" "$W/lost/ascii-ref" "$W/lost/pg.reg" || {
    fail "lost server: the export on PostgreSQL failed"
    return
  }
  T[pg-ascii]=$(elapsed "$t0")
  FP_PG_ASCII=$(fp "$W/lost/ascii-ref/BILGI.TXT")
  local job i
  for job in evaluate-tool ascii; do
    for i in $(seq "$LOST_SERVER_TRIALS"); do
      if [ $(((i + 1) / 2 % 2)) -eq 1 ]; then lost_trial "$job" "$i" stop; else lost_trial "$job" "$i" kill; fi
    done
  done
}
