#!/usr/bin/env bash
# Times two builds of the benchmark in turn, old new old new …, on the settled pile of every
# configuration and on the moving worlds (where both builds have them), and prints per
# configuration and world the new / old ratio of the frame, of the contact worker's own time in
# the frame, of the warm contact pass and of its first run: the median and range over the pairs.
# Pairing the runs lets a machine whose speed drifts weigh on both builds alike.
#   bash scripts/bench-side-by-side.sh OLD/balls_bench NEW/balls_bench [PAIRS (default 7)]
# Each executable keeps its worlds in a cache of its own under a temporary folder made here, or under
# $BENCH_CACHE (kept, so that the worlds can be made before the timed runs, off the quiet cores).
# BENCH_LOAD=N runs N busy loops beside the timed runs, on the cores this script may use.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_BALLS_BENCH NEW_BALLS_BENCH [PAIRS]" >&2
  exit 2
fi
old=$1
new=$2
pairs=${3:-7}
# shellcheck source=scripts/side-by-side-setup.sh
source "$(dirname "$0")/side-by-side-setup.sh"
cache=${BENCH_CACHE:-$work}
mkdir -p "$cache/cache-old" "$cache/cache-new"
# The first run of each makes or reads its worlds; it is not counted.
"$old" --cache="$cache/cache-old" --settled-frames > /dev/null 2>&1
"$new" --cache="$cache/cache-new" --settled-frames > /dev/null 2>&1
start_busy_loops "${BENCH_LOAD:-0}"
for ((pair = 1; pair <= pairs; ++pair)); do
  "$old" --cache="$cache/cache-old" --settled-frames 2> /dev/null | sed "s/^/old $pair /" >> "$work/runs"
  "$new" --cache="$cache/cache-new" --settled-frames 2> /dev/null | sed "s/^/new $pair /" >> "$work/runs"
  echo "pair $pair of $pairs done ($(cut -d' ' -f1-3 < /proc/loadavg))" >&2
done
# Lines: BUILD PAIR WORLD CONF frame MS in-frame-contact MS warm-contact MS [first-contact MS]
awk '
  { key = $4 " " $3
    v[$1, $2, key, "frame"] = $6; v[$1, $2, key, "in-frame contact"] = $8; v[$1, $2, key, "warm contact"] = $10
    if (NF >= 12) v[$1, $2, key, "first-run contact"] = $12
    if (!($4 in confs)) order[++confCount] = $4
    confs[$4] = 1; keys[key] = 1; if ($2 > n) n = $2 }
  function report(key, what,    i, j, t, r, k, o, w) {
    k = 0
    for (i = 1; i <= n; ++i) if (v["old", i, key, what] > 0 && v["new", i, key, what] > 0) r[++k] = v["new", i, key, what] / v["old", i, key, what]
    if (k == 0) return
    for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (r[j] < r[i]) { t = r[i]; r[i] = r[j]; r[j] = t }
    med = (k % 2) ? r[(k + 1) / 2] : (r[k / 2] + r[k / 2 + 1]) / 2
    for (i = 1; i <= n; ++i) { o[i] = v["old", i, key, what]; w[i] = v["new", i, key, what] }
    split(key, part, " ")
    printf "| %s | %s | %s | %.3f (%.3f–%.3f) | %.2f | %.2f |\n", part[1], part[2], what, med, r[1], r[k], median(o), median(w)
  }
  function median(a,    i, j, t, s) {
    for (i = 1; i <= n; ++i) s[i] = a[i]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return (n % 2) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }
  END {
    print "| conf. | world | figure | new / old, median (range) of " n " pairs | old ms, median | new ms, median |"
    print "|---|---|---|---:|---:|---:|"
    # The configurations in the order the benchmark reports them: that of the configuration table.
    split("settled moving", worlds, " ")
    for (i = 1; i <= confCount; ++i) for (m = 1; m <= 2; ++m) if ((order[i] " " worlds[m]) in keys) {
      key = order[i] " " worlds[m]
      report(key, "frame"); report(key, "in-frame contact"); report(key, "warm contact"); report(key, "first-run contact")
    }
  }' "$work/runs"
