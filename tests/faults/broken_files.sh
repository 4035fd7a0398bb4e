# Broken files: the result file and the ranking file truncated at random
# lengths, random bytes over random pages, replaced by a text file, by
# another SQLite database, by a directory, made unreadable or read-only.
# Every job that meets one reports it (non-zero exit, a message), never
# changes it (checksums before and after) and never crashes. A job may only
# succeed when the damage cannot be seen (the file still passes SQLite's
# integrity check), for the transfer by putting a complete new ranking file
# in place of a damaged one, or when the damage lies where the job does not
# read (an open checks nothing that grows with the file, each record is
# checked as it is read): then what the job gives is what the sound file
# gives, and `verify` still finds the damage.

# Makes the broken version `kind` of file $1 (in place).
break_file() {
  local f=$1 kind=$2 size
  size=$(stat -c %s "$f")
  case $kind in
    truncated)
      rnd "$size"
      truncate -s "$R" "$f" ;;
    truncated-page)
      rnd $((size / 4096))
      truncate -s $((4096 * R)) "$f" ;;
    scrambled)
      local pages=$((size / 4096)) k n
      rnd 3
      n=$((1 + R))
      for ((k = 0; k < n; k++)); do
        local page len at
        rnd "$pages"
        page=$R
        rnd 4096
        len=$((1 + R))
        rnd $((4097 - len))
        at=$((page * 4096 + R))
        rnd 1073741824
        bytes_from "$len" "$R" | dd of="$f" bs=1 seek="$at" conv=notrunc 2>/dev/null
      done ;;
    text)
      rm -f "$f" && printf 'Bu bir metin dosyasıdır.\nSONUC\n' >"$f" ;;
    other-db)
      rm -f "$f" && sqlite3 "$f" "CREATE TABLE records(seq INTEGER PRIMARY KEY, OGRNO TEXT); INSERT INTO records VALUES(1, '20200000001');" ;;
    directory)
      rm -f "$f" && mkdir "$f" && printf x >"$f/inside" ;;
    unreadable)
      chmod 000 "$f" ;;
    read-only)
      chmod 444 "$f" ;;
  esac
}

# Whether a job that succeeded on the damaged file $3 (damage of kind $1)
# gave what the sound file gives (its output, or for `results` its lines in
# $4) and left the damage for `verify` to find. A writer's own records are
# checked as every record is when read; the damage it did not read stays
# for verify, or went with the pages it reused.
unseen_by_job() {
  local kind=$1 job=$2 d=$3 out=$4
  case $kind in truncated | truncated-page | scrambled) ;; *) return 1 ;; esac
  case $job in
    results) [ "$(sha256sum <"$out" | cut -c1-16)" = "$RESULTS_B" ] || return 1 ;;
    evaluate-tool | correct) return 0 ;;
    *)
      job_cmd "$job"
      [ -n "$OUTPUT" ] && [ "$(fp "$d/$OUTPUT")" = "${FP_B[$job]}" ] || return 1 ;;
  esac
  ! (cd "$d" && "$BATCH" --registry "$REG" verify) >/dev/null 2>&1
}

# The jobs that meet each file.
broken_jobs() {
  case $1 in
    Sonuc.tps) echo results evaluate-tool correct transfer ascii "${BROKEN_LISTINGS[@]}" ;;
    SSONUC.tps) echo text transfer ;;
  esac
}

broken_trial() {
  local target=$1 kind=$2 job=$3 n=$4
  local d=$W/b/$n log=$W/b/$n what="$job on $target $kind"
  INPUTS=$((INPUTS + 1))
  mkdir -p "$d"
  cp -a "$W/ref/B/Sonuc.tps" "$W/ref/B/SSONUC.tps" "$d/"
  break_file "$d/$target" "$kind"
  local as=()
  if [ "$kind" = unreadable ] || [ "$kind" = read-only ]; then
    # Permissions do not stop root: these run as the user nobody.
    [ ${#AS_NOBODY[@]} -gt 0 ] || return 0
    chmod 755 "$d" "$W/b"
    chown -R 65534:65534 "$d"
    as=("${AS_NOBODY[@]}")
  fi
  local before
  before=$(fp "$d/$target")
  job_cmd "$job"
  RUNS=$((RUNS + 1))
  (cd "$d" && exec "${as[@]}" "${CMD[@]}") >"$log.out" 2>"$log.err" </dev/null
  local rc=$?
  local after
  after=$(fp "$d/$target")

  if crashed "$rc" "$log.err"; then
    fail "$what: crashed (exit $rc): $(head -c 300 "$log.err")" "$d"
    return
  fi
  local damaged=1
  case $kind in
    truncated | truncated-page | scrambled) [ "$(sound "$d/$target")" = ok ] && damaged=0 ;;
    read-only) damaged=0 ;;
  esac
  if [ "$rc" -eq 0 ]; then
    if [ "$job" = transfer ] && [ "$target" = SSONUC.tps ]; then
      if [ "$kind" != directory ] && [ "$kind" != other-db ] && [ "$kind" != text ] &&
        [ "$(fp "$d/SSONUC.tps")" = "${FP_B[transfer]}" ]; then
        FIG["broken files: damaged ranking files replaced by the transfer"]=$((${FIG["broken files: damaged ranking files replaced by the transfer"]:-0} + 1))
        rm -rf "$d"
        return
      fi
      fail "$what: exit 0, and the ranking file is not a complete new one" "$d"
      return
    fi
    if [ "$damaged" = 1 ] && unseen_by_job "$kind" "$job" "$d" "$log.out"; then
      FIG["broken files: damage where the job does not read, found by verify"]=$((${FIG["broken files: damage where the job does not read, found by verify"]:-0} + 1))
      damaged=unseen
    fi
    if [ "$damaged" = 1 ]; then
      fail "$what: exit 0 on a broken file: $(head -c 200 "$log.err")" "$d"
      return
    fi
    if [ "$kind" = read-only ] && { [ "$job" = evaluate-tool ] || [ "$job" = correct ]; } && [ "$target" = Sonuc.tps ]; then
      fail "$what: exit 0 writing into a read-only file" "$d"
      return
    fi
  elif [ "$(lines_of "$log.err")" -eq 0 ]; then
    fail "$what: exit $rc without a message" "$d"
  fi
  # A writer may work on a file whose damage the integrity check cannot see:
  # to the program it is a sound file.
  local may_change=0
  if [ "$rc" -eq 0 ] && [ "$damaged" != 1 ] && [ "$kind" != read-only ] &&
    [ "$target" = Sonuc.tps ] && { [ "$job" = evaluate-tool ] || [ "$job" = correct ]; }; then
    may_change=1
  fi
  # A writer that meets damage half-way (the open no longer reads the whole
  # file) keeps what it committed before: each of its changes is whole, and
  # the damage it met is said and stays for verify.
  if [ "$rc" -ne 0 ] && [ "$target" = Sonuc.tps ] && { [ "$job" = evaluate-tool ] || [ "$job" = correct ]; }; then
    case $kind in truncated | truncated-page | scrambled) may_change=1 ;; esac
  fi
  if [ "$before" != "$after" ] && [ "$may_change" = 0 ]; then
    fail "$what: the file was changed ($before, now $after)" "$d"
    return
  fi
  FIG["broken files: runs"]=$((${FIG["broken files: runs"]:-0} + 1))
  rm -rf "$d"
}

part_broken_files() {
  mkdir -p "$W/b"
  if [ "$MODE" = long ]; then BROKEN_LISTINGS=("${LISTINGS[@]/#/listing-}"); else BROKEN_LISTINGS=(listing-general listing-full); fi
  [ ${#AS_NOBODY[@]} -gt 0 ] || note "SKIPPED: unreadable and read-only files (need root and setpriv to run as nobody)"
  local target kind job n=0 i kinds
  for target in Sonuc.tps SSONUC.tps; do
    kinds=()
    for i in $(seq "$TRUNCATIONS"); do kinds+=(truncated truncated-page); done
    for i in $(seq "$SCRAMBLES"); do kinds+=(scrambled); done
    kinds+=(text other-db directory unreadable read-only)
    for kind in "${kinds[@]}"; do
      for job in $(broken_jobs "$target"); do
        n=$((n + 1))
        broken_trial "$target" "$kind" "$job" "$n"
      done
    done
  done
  note "$n runs, each on a file broken anew"
}
