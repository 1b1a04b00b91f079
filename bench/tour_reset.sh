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
for _ in $(seq 5); do reference; "$zenip" tour reset >/dev/null; done  # warm caches
reference_ns=0
reset_ns=0
for _ in $(seq "$runs"); do
  start=$(date +%s%N); reference; end=$(date +%s%N)
  reference_ns=$((reference_ns + end - start))
  start=$(date +%s%N); "$zenip" tour reset >/dev/null; end=$(date +%s%N)
  reset_ns=$((reset_ns + end - start))
done
reference_us=$((reference_ns / runs / 1000))
reset_us=$((reset_ns / runs / 1000))

printf '%-44s %10s us\n' "git init, add, commit (the same files)" "$reference_us" "zenip tour reset" "$reset_us"
ratio=$(awk -v a="$reset_us" -v b="$reference_us" 'BEGIN { printf "%.2f", a / b }')
echo "zenip tour reset / reference = $ratio (goal: below 1)"
