#!/usr/bin/env bash
# Ends a running game from outside and checks it quits as a closed window does: usage
#   quit_signal.sh PROGRAM SIGNAL DATA_DIR SCRIPT [switch...]
# The game plays SCRIPT (three moves of chapter 1, then the drawer opened) in DATA_DIR (emptied first) and
# is sent SIGNAL once the drawer is logged; it must be gone within 10 s (a loaded two-core machine is slow to
# flush) by its own way out, exit code 0 (a
# death by the signal would be 128 + its number), with the attempt in play saved (the resume record at move
# 3). SCRIPT "-": no script, the signal comes after the first frame and no record is looked for (for the
# slow software-rendered modes).
set -u
program=$1 signal=$2 data_dir=$3 script=$4
shift 4
rm -rf "$data_dir" && mkdir -p "$data_dir"
log=$data_dir.log
marker="screen: drawer"
if [ "$script" = "-" ]; then
  marker="first frame presented"
else
  set -- --script "$script" "$@"
fi
"$program" --chapter 1 --fixed-dt 0.0166666667 --verbose --data-dir "$data_dir" "$@" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q "$marker" "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -"$signal" "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  echo "still running 10 s after SIG$signal"; cat "$log"; exit 1
fi
wait "$pid"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "exit code $rc after SIG$signal (expected 0)"; cat "$log"; exit 1
fi
if [ "$script" = "-" ]; then
  echo "quit on SIG$signal with exit code 0"; exit 0
fi
record=$data_dir/qiluan_resume.txt
if ! grep -qx "moves 3" "$record" 2>/dev/null; then
  echo "the attempt in play was not saved on the way out: $(cat "$record" 2>&1)"; cat "$log"; exit 1
fi
echo "quit on SIG$signal with exit code 0; the attempt was saved at move 3"
