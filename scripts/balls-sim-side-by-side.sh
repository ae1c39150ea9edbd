#!/usr/bin/env bash
# Times two builds of balls-sim in turn, old new old new …, on a pile that heavy balls keep moving:
# for each configuration a script presses X once every 8 frames from frame 800 (the pile has
# settled by then), 80 times, and the run goes on for 400 frames after the last drop. Prints per
# configuration the new / old ratio of the mean contact pass and of the mean whole frame per frame
# from balls-sim's summary (the whole run, the settled frames before the first drop included): the
# median and range over the pairs, and each build's median in ms. Each run's figures and hash go to
# stderr as it ends. Both builds must end every run
# with the same world hash; a difference, or a run that changes its hash from one pair to the next,
# fails the script. Pairing the runs lets a machine whose speed drifts weigh on both builds alike.
#   bash scripts/balls-sim-side-by-side.sh OLD/balls-sim NEW/balls-sim [PAIRS (default 7)]
# Environment:
#   BALLS_SIM_CONFIGS  the configurations, in order (default "A D")
#   BALLS_SIM_FIRST    the frame of the first drop (default 800)
#   BALLS_SIM_HEAVY    heavy balls dropped (default 80)
#   BALLS_SIM_AFTER    frames run after the last drop (default 400)
#   BENCH_LOAD=N       N busy loops run beside the timed runs, on the cores this script may use
#                      (they inherit its affinity, so under `taskset -c 9-14` they compete for
#                      9-14), from the first timed run to the end; stopped when the script ends.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_BALLS_SIM NEW_BALLS_SIM [PAIRS]" >&2
  exit 2
fi
old=$1
new=$2
pairs=${3:-7}
configs=${BALLS_SIM_CONFIGS:-A D}
heavy=${BALLS_SIM_HEAVY:-80}
after=${BALLS_SIM_AFTER:-400}
load=${BENCH_LOAD:-0}
first_drop=${BALLS_SIM_FIRST:-800}
every=8
frames=$((first_drop + (heavy - 1) * every + after))
# shellcheck source=scripts/side-by-side-setup.sh
source "$(dirname "$0")/side-by-side-setup.sh"
# X held for one frame: the key's press is what drops the ball.
for ((i = 0; i < heavy; ++i)); do
  frame=$((first_drop + i * every))
  printf '%d press x\n%d release x\n' "$frame" "$((frame + 1))"
done > "$work/heavy.script"
run() { # BUILD EXECUTABLE PAIR CONFIG
  local summary
  summary=$("$2" --config "$4" --frames "$frames" --script "$work/heavy.script")
  # Lines: BUILD PAIR CONFIG CONTACT_MS FRAME_MS HASH
  awk -v build="$1" -v pair="$3" -v conf="$4" -F': ' '
    $1 == "mean per frame, contacts" { contact = $2 + 0 }
    $1 == "mean per frame, whole frame" { frame = $2 + 0 }
    $1 == "world hash" { hash = $2 }
    END {
      if (contact == "" || frame == "" || hash == "") { print "no summary from " build " " conf > "/dev/stderr"; exit 1 }
      print build, pair, conf, contact, frame, hash
    }' <<< "$summary" | tee -a "$work/runs" >&2
}
# Each executable's first, short run only brings it into memory; it is not counted.
for config in $configs; do
  "$old" --config "$config" --frames 10 > /dev/null 2>&1
  "$new" --config "$config" --frames 10 > /dev/null 2>&1
done
start_busy_loops "$load"
echo "$frames frames a run, $heavy heavy balls from frame $first_drop every $every frames, $load busy loops beside" >&2
for ((pair = 1; pair <= pairs; ++pair)); do
  for config in $configs; do
    run old "$old" "$pair" "$config"
    run new "$new" "$pair" "$config"
  done
  echo "pair $pair of $pairs done ($(cut -d' ' -f1-3 < /proc/loadavg))" >&2
done
# The bits must not change: one hash per configuration, in every run of both builds.
awk '
  { if (!($3 in hash)) { hash[$3] = $6; order[++confCount] = $3 }
    else if (hash[$3] != $6) { print "world hash of " $1 " " $3 " in pair " $2 ": " $6 ", not " hash[$3] > "/dev/stderr"; bad = 1 } }
  END {
    if (!bad) for (i = 1; i <= confCount; ++i) print "world hash " order[i] ": " hash[order[i]] ", the same in every run of both builds" > "/dev/stderr"
    exit bad
  }' "$work/runs"
awk '
  { v[$1, $2, $3, "contact"] = $4; v[$1, $2, $3, "frame"] = $5
    if (!($3 in confs)) order[++confCount] = $3
    confs[$3] = 1; if ($2 > n) n = $2 }
  function median(a, k,    i, j, t) {
    for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  function report(conf, what, name,    i, k, r, o, w, lo, hi) {
    k = 0
    for (i = 1; i <= n; ++i) if (v["old", i, conf, what] > 0 && v["new", i, conf, what] > 0) {
      ++k; r[k] = v["new", i, conf, what] / v["old", i, conf, what]; o[k] = v["old", i, conf, what]; w[k] = v["new", i, conf, what]
    }
    if (k == 0) return
    lo = r[1]; hi = r[1]
    for (i = 2; i <= k; ++i) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i] }
    printf "| %s | %s | %.3f (%.3f–%.3f) | %.2f | %.2f |\n", conf, name, median(r, k), lo, hi, median(o, k), median(w, k)
  }
  END {
    print "| conf. | mean per frame | new / old, median (range) of " n " pairs | old ms, median | new ms, median |"
    print "|---|---|---:|---:|---:|"
    for (i = 1; i <= confCount; ++i) { report(order[i], "contact", "contacts"); report(order[i], "frame", "whole frame") }
  }' "$work/runs"
