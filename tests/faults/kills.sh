# Kills: each job killed with SIGKILL at a random moment of its run, and (with
# strace) at the Nth call of a system call that writes, syncs or renames.
# After each kill every store file opens and is sound, every add and every
# correction that had returned success is there, every result the evaluation
# stored is covered by the journal entries of its batches, every output is
# the earlier complete one or the new complete one, and a rerun completes
# the work.

KILL_SYSCALLS=pwrite64,write,fsync,fdatasync,rename,renameat,renameat2,unlink,ftruncate

# Where a trial of the job starts: evaluate in an empty folder, the
# corrections on A's results, an output job with S's results and the
# earlier output.
kill_start() {
  case $1 in
    evaluate | evaluate-tool) mkdir -p "$2" ;;
    correct) mkdir -p "$2" && cp -a "$W/ref/A"/Sonuc.tps* "$2/" ;;
    *) mkdir -p "$2" && job_cmd "$1" && cp -a "$W/ref/S"/Sonuc.tps* "$W/ref/S/$OUTPUT" "$2/" ;;
  esac
}

# The system calls a job makes: "name count" lines, into SYSCALLS[job].
declare -A SYSCALLS
count_syscalls() {
  local job=$1 d=$W/k/count-$1
  kill_start "$job" "$d"
  job_cmd "$job"
  (cd "$d" && strace -f -qq -c -o "$W/k/count-$job.txt" -e trace=$KILL_SYSCALLS "${CMD[@]}") \
    >/dev/null 2>&1 </dev/null
  SYSCALLS[$job]=$(awk '$NF != "total" && $NF != "syscall" && $4 ~ /^[0-9]+$/ { print $NF, $4 }' \
    "$W/k/count-$job.txt")
  rm -rf "$d"
}

# One trial; `how` is "time" or "syscall". Sets KILLED=1 when the job died.
kill_trial() {
  local job=$1 how=$2 d=$W/k/$1-$3 log=$W/k/$1-$3 rc what
  kill_start "$job" "$d"
  job_cmd "$job"
  KILLED=0
  RUNS=$((RUNS + 1))
  if [ "$how" = time ]; then
    local delay
    rnd_delay "${T[${job%-tool}]}"
    delay=$DELAY
    what="$job killed after $delay s"
    (cd "$d" && exec "${CMD[@]}") >"$log.out" 2>"$log.err" </dev/null &
    local pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rc=$?
  else
    local pick name count n lines
    mapfile -t lines <<<"${SYSCALLS[$job]}"
    rnd "${#lines[@]}"
    pick=${lines[R]}
    name=${pick% *}
    count=${pick#* }
    # strace counts injections up to 65535 only: later calls are reached by
    # the kills at random moments.
    [ "$count" -le 65535 ] || count=65535
    rnd "$count"
    n=$((1 + R))
    what="$job killed at $name call $n of $count"
    { (cd "$d" && exec strace -f -qq -o /dev/null -e trace="$name" -e inject="$name:signal=KILL:when=$n" \
      "${CMD[@]}") >"$log.out" 2>"$log.err" </dev/null; } 2>/dev/null
    rc=$?
  fi
  if [ "$rc" -eq 137 ]; then
    KILLED=1
  elif [ "$rc" -ne 0 ]; then
    fail "$what: ended with $rc before the kill: $(head -c 300 "$log.err")" "$d"
    return
  fi

  # The state the kill left.
  check_stores "$d" "$what"
  local stored
  case $job in
    evaluate | evaluate-tool)
      stored=$(sed -n 's/^stored //p' "$log.out" | tail -n1)
      local have
      have=$(count_results "$d")
      [ "$have" -ge "${stored:-0}" ] || fail "$what: $have results stored, but $stored adds had succeeded" "$d"
      [ ! -e "$d/Sonuc.tps" ] || (cd "$d" && "$DRIVER" covered >/dev/null 2>"$log.covered" </dev/null) ||
        fail "$what: results outside the journal: $(head -n3 "$log.covered" | tr '\n' ' ')" "$d"
      ;;
    correct)
      (cd "$d" && "$DRIVER" verify "$log.out" >/dev/null 2>"$log.verify" </dev/null) ||
        fail "$what: corrections that had succeeded are lost: $(head -n3 "$log.verify" | tr '\n' ' ')" "$d"
      ;;
    *)
      local now_fp
      now_fp=$(fp "$d/$OUTPUT")
      [ "$now_fp" = "${FP_A[$job]}" ] || [ "$now_fp" = "${FP_B[$job]}" ] ||
        fail "$what: $OUTPUT is neither the earlier nor the new complete file ($now_fp)" "$d"
      [ "$(results_of "$d")" = "$RESULTS_B" ] || fail "$what: the results changed" "$d"
      ;;
  esac

  # A rerun completes the work.
  local rerun=$job
  [[ $job == evaluate* ]] && rerun=evaluate-tool
  if ! run_job "$rerun" "$d" "$log.rerun"; then
    fail "$what: the rerun failed: $(head -c 300 "$log.rerun.err")" "$d"
    return
  fi
  case $job in
    evaluate | evaluate-tool)
      [ "$(count_results "$d")" -eq "$TOTAL" ] ||
        fail "$what: after the rerun $(count_results "$d") results, not $TOTAL" "$d"
      (cd "$d" && "$DRIVER" covered >/dev/null 2>"$log.covered" </dev/null) ||
        fail "$what: after the rerun, results outside the journal: $(head -n3 "$log.covered" | tr '\n' ' ')" "$d"
      ;;
    correct)
      [ "$(results_of "$d")" = "$RESULTS_B" ] || fail "$what: after the rerun the results are not the corrected ones" "$d"
      ;;
    *)
      [ "$(fp "$d/$OUTPUT")" = "${FP_B[$job]}" ] || fail "$what: after the rerun $OUTPUT is not the new file" "$d"
      ;;
  esac
  check_stores "$d" "$what, rerun"
  rm -rf "$d"
}

part_kills() {
  mkdir -p "$W/k"
  # BURS_FAULTS_KILL_JOBS names the jobs to kill (all of them unless set).
  local jobs=(evaluate evaluate-tool correct "${OUTPUT_JOBS[@]}") job
  [ -z "${BURS_FAULTS_KILL_JOBS:-}" ] || read -r -a jobs <<<"$BURS_FAULTS_KILL_JOBS"
  [ "$HAVE_STRACE" = 1 ] || note "strace is not installed: every kill is at a random moment"
  for job in "${jobs[@]}"; do
    [ "$HAVE_STRACE" = 1 ] && count_syscalls "$job"
    local want_time=$((KILLS_PER_JOB / 2)) want_sys=$((KILLS_PER_JOB - KILLS_PER_JOB / 2))
    [ "$HAVE_STRACE" = 1 ] && [ -n "${SYSCALLS[$job]}" ] || { want_time=$KILLS_PER_JOB want_sys=0; }
    local got_time=0 got_sys=0 tries=0 i=0
    while { [ $got_time -lt $want_time ] || [ $got_sys -lt $want_sys ]; } && [ $tries -lt $((4 * KILLS_PER_JOB + 4)) ]; do
      tries=$((tries + 1))
      i=$((i + 1))
      if [ $got_time -lt $want_time ]; then
        kill_trial "$job" time "$i"
        [ "$KILLED" = 1 ] && got_time=$((got_time + 1)) KILLS_TIME=$((KILLS_TIME + 1))
      else
        kill_trial "$job" syscall "$i"
        [ "$KILLED" = 1 ] && got_sys=$((got_sys + 1)) KILLS_SYSCALL=$((KILLS_SYSCALL + 1))
      fi
    done
    note "$job: $got_time kills at random moments, $got_sys at system calls ($tries runs)"
  done
}
