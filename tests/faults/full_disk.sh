# Full disk: each job on a small tmpfs that is filled so that it runs out of
# room at the start, in the middle or near the end of its work. A job that
# fails says so in one clear message and exits non-zero; the result file is
# sound afterwards; under an output's final name there is only the earlier
# complete file (no partial one), and no temporary file is left behind.

# The room a job needs, in bytes: the size of what it writes.
disk_need() {
  local job=$1 f
  case $job in
    evaluate-tool | correct) f=$W/ref/A/Sonuc.tps ;;
    *) job_cmd "$job"; f=$W/ref/B/$OUTPUT ;;
  esac
  stat -c %s "$f"
}

disk_start() {
  case $1 in
    evaluate-tool) mkdir -p "$2" ;;
    correct) mkdir -p "$2" && cp -a "$W/ref/A"/Sonuc.tps* "$2/" ;;
    text) mkdir -p "$2" && cp -a "$W/ref/S"/Sonuc.tps* "$W/ref/B/SSONUC.tps" "$2/" ;;
    *) mkdir -p "$2" && job_cmd "$1" && cp -a "$W/ref/S"/Sonuc.tps* "$W/ref/S/$OUTPUT" "$2/" ;;
  esac
}

disk_trial() {
  local job=$1 fraction=$2 mnt=$3
  local d=$mnt/job log=$W/d/$1-$2 what="$1 with room for $2 of its work" need want avail rc
  rm -rf "$mnt/job" "$mnt/fill"
  mkdir -p "$mnt/fill"
  disk_start "$job" "$d"
  need=$(disk_need "$job")
  want=$(awk -v n="$need" -v f="$fraction" 'BEGIN { printf "%d", n * f }')
  avail=$(df -B1 --output=avail "$mnt" | tail -n1 | tr -d ' ')
  if [ "$avail" -gt "$want" ]; then
    fallocate -l $((avail - want)) "$mnt/fill/filler" 2>/dev/null ||
      dd if=/dev/zero of="$mnt/fill/filler" bs=4096 count=$(((avail - want) / 4096)) 2>/dev/null
  fi
  run_job "$job" "$d" "$log"
  rc=$?
  rm -rf "$mnt/fill"
  job_cmd "$job"

  if crashed "$rc" "$log.err"; then
    fail "$what: crashed (exit $rc): $(head -c 300 "$log.err")" "$d"
  elif [ "$rc" -eq 0 ]; then
    # It fitted after all: then its work is complete.
    case $job in
      evaluate-tool) [ "$(count_results "$d")" -eq "$TOTAL" ] || fail "$what: exit 0 with results missing" "$d" ;;
      correct) [ "$(results_of "$d")" = "$RESULTS_B" ] || fail "$what: exit 0 with corrections missing" "$d" ;;
      text) ;;
      *) [ "$(fp "$d/$OUTPUT")" = "${FP_B[$job]}" ] || fail "$what: exit 0 with $OUTPUT not complete" "$d" ;;
    esac
  else
    # The workbook library's own English lines ("[ERROR]...") are kept off
    # standard error: the Turkish message is the only one the user reads.
    local n lib
    n=$(grep -vc -e '^\[ERROR\]' -e '^$' "$log.err")
    lib=$(grep -c '^\[ERROR\]' "$log.err")
    if [ "$lib" -ne 0 ]; then
      fail "$what: the workbook library's own lines reach standard error: $(grep '^\[ERROR\]' "$log.err" | head -n1)" "$d"
    elif [ "$n" -eq 0 ]; then
      fail "$what: exit $rc without a message" "$d"
    elif grep -v '^\[ERROR\]' "$log.err" | grep -E '(^|[ /])\.[^ /]+\.[A-Za-z0-9]{6}\b' >/dev/null; then
      # A hidden temporary name means nothing to the user: the program's
      # message names the file as the user knows it.
      fail "$what: the message names a temporary file: $(grep -v '^\[ERROR\]' "$log.err" | head -n1)" "$d"
    elif grep -v '^\[ERROR\]' "$log.err" | grep -E 'disk I/O error|unable to open database file' >/dev/null; then
      # SQLite's words read as a damaged file: a full disk is said as such.
      fail "$what: the message reads as damage: $(grep -v '^\[ERROR\]' "$log.err" | head -n1)" "$d"
    elif [ "$n" -gt 3 ]; then
      fail "$what: $n lines of messages instead of one: $(sort "$log.err" | uniq -c | sort -rn | head -n3 |
        tr -s ' ' | tr '\n' ';')" "$d"
    fi
    if [ -n "$OUTPUT" ] && [ "$job" != text ]; then
      [ "$(fp "$d/$OUTPUT")" = "${FP_A[$job]}" ] || fail "$what: $OUTPUT is not the earlier file" "$d"
    fi
    local left
    left=$(cd "$d" && ls -A | grep '^\.' | tr '\n' ' ')
    [ -z "$left" ] || fail "$what: temporary files left behind: $left" "$d"
  fi
  note "$job, room for $fraction: exit $rc: $(grep -v '^\[ERROR\]' "$log.err" | head -n1 | cut -c1-110)"
  check_stores "$d" "$what"
  case $job in
    evaluate-tool)
      [ "$(count_results "$d")" -le "$TOTAL" ] || fail "$what: more results than applicants" "$d" ;;
    correct) ;;
    *) [ "$(results_of "$d")" = "$RESULTS_B" ] || fail "$what: the results changed" "$d" ;;
  esac
  FIG["full disk: runs"]=$((${FIG["full disk: runs"]:-0} + 1))
}

part_full_disk() {
  mkdir -p "$W/d" "$W/mnt"
  # Room for the results, the largest output twice (the earlier one and the
  # new one beside it) and the journals.
  local size
  size=$(du -cb "$W/ref/S"/Sonuc.tps* | tail -n1 | cut -f1)
  size=$(((size + 2 * $(du -b "$W/ref/S"/* | sort -n | tail -n1 | cut -f1) + 16 * 1024 * 1024) / 1024 + 1))
  if ! mount -t tmpfs -o "size=${size}k" tmpfs "$W/mnt" 2>"$W/d/mount.err"; then
    note "SKIPPED: a tmpfs cannot be mounted here ($(head -c 200 "$W/d/mount.err")); the full-disk part needs root"
    FIG["full disk"]="skipped (no tmpfs)"
    return
  fi
  MOUNTED=$W/mnt
  local job fraction
  for job in evaluate-tool correct "${OUTPUT_JOBS[@]}" text; do
    for fraction in $DISK_FRACTIONS; do
      disk_trial "$job" "$fraction" "$W/mnt"
    done
  done
  umount "$W/mnt" && MOUNTED=
}
