#!/usr/bin/env bash
# Sourced by the side-by-side scripts: the temporary folder `work` they keep their runs in, and busy
# loops that load the cores the script may use while two builds are timed against each other, so
# that they compete as on a busy machine. Both go when the script ends, however it ends.
#   start_busy_loops N   starts N loops (they inherit the caller's cores, as under taskset)
busy_loops=()
start_busy_loops() {
  local i
  for ((i = 0; i < $1; ++i)); do
    sh -c 'while :; do :; done' &
    busy_loops+=($!)
  done
}
end_side_by_side() {
  # Only the loops started here, by their process ids.
  if [ ${#busy_loops[@]} -gt 0 ]; then
    kill "${busy_loops[@]}" 2> /dev/null || true
    wait "${busy_loops[@]}" 2> /dev/null || true
  fi
  rm -rf "$work"
}
work=$(mktemp -d)
trap end_side_by_side EXIT
trap 'exit 130' INT TERM HUP
