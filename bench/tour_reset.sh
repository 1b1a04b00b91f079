#!/usr/bin/env bash
# Whole-process timing of `zenip tour reset` (the tour's folder removed, its 23 files
# written, a repository with `main` and the branch tour-change made by the built-in git
# library, the index filled), beside the git program doing less with the same files:
# the folder removed, the files copied, `git init`, `git add -A` and one `git commit`.
# Goal: the reset faster than the reference in the same run.
#
#   bench/tour_reset.sh [path/to/zenip] [runs]     (defaults: build/zenip, 50)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/server_home.sh" "${1:-}" "${2:-50}"
export GIT_CONFIG_NOSYSTEM=1 HOME="$home" GIT_AUTHOR_NAME=zenip GIT_AUTHOR_EMAIL=zenip@example.invalid \
  GIT_COMMITTER_NAME=zenip GIT_COMMITTER_EMAIL=zenip@example.invalid

"$zenip" tour create >/dev/null
files="$home/files"
mkdir -p "$files"
(cd "$home/tour" && git ls-files -z | xargs -0 cp --parents -t "$files")

reference() {
  rm -rf "$home/reference"
  cp -r "$files" "$home/reference"
  git -C "$home/reference" init -q -b main
  git -C "$home/reference" add -A
  git -C "$home/reference" commit -q -m "The zenip tour"
}

# The two alternate, run by run, so a change in the machine's load falls on both alike.
# Each run's wall time and its processor time (user and system, children included):
# on a loaded machine the wall time mostly measures waiting for a processor.
for _ in $(seq 5); do reference; "$zenip" tour reset >/dev/null; done  # warm caches
TIMEFORMAT='%3R %3U %3S'
times="$home/times"
for _ in $(seq "$runs"); do
  { time reference; } 2>>"$times.reference"
  { time "$zenip" tour reset >/dev/null; } 2>>"$times.reset"
done
mean() { awk -v c="$2" '{ s += $c } END { printf "%d", s / NR * 1000000 }' "$1"; }
cpu() { awk '{ s += $2 + $3 } END { printf "%d", s / NR * 1000000 }' "$1"; }
reference_us=$(mean "$times.reference" 1)
reset_us=$(mean "$times.reset" 1)
reference_cpu=$(cpu "$times.reference")
reset_cpu=$(cpu "$times.reset")

printf '%-44s %10s us wall %10s us processor\n' "git init, add, commit (the same files)" "$reference_us" "$reference_cpu" \
  "zenip tour reset" "$reset_us" "$reset_cpu"
ratio=$(awk -v a="$reset_us" -v b="$reference_us" 'BEGIN { printf "%.2f", a / b }')
cpu_ratio=$(awk -v a="$reset_cpu" -v b="$reference_cpu" 'BEGIN { printf "%.2f", a / b }')
echo "zenip tour reset / reference = $ratio wall, $cpu_ratio processor (goal: below 1)"
