#!/usr/bin/env bash
# After a whole build: fails, showing what would run or ran, when building again does
# anything. Three looks, as a user's next commands ask for the build:
#  - `ninja -n` lists no step. Ninja first brings its manifest (build.ninja) up to date,
#    and CMake's check of its globbed folders always runs; a dry run takes that check
#    as changed and stops at "Re-running CMake". So the dry run reads a copy of the
#    manifest under another name, which no step makes: it then lists every step the
#    build would take past that check.
#  - a second ./scripts/build.sh runs only that check: no CMake run, compile, link or bundling;
#  - ./run.sh version, which builds what zenip needs before it starts, builds nothing either;
#  - CMake run again with nothing changed writes the same commands: `ninja -n` still lists no step.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENIP_BUILD_DIR:-$here/build}"
status=0
# The one step a build with nothing to do runs, and ninja's own words.
looks='^\[[0-9]+/[0-9]+\] Re-checking globbed directories\.\.\.$|^ninja: no work to do\.$|^ninja: Entering directory'
steps() { grep -Ev "$looks" || true; }
report() {
  echo "nothing-to-build: $1" >&2
  printf '%s\n' "$2" | head -20 >&2
  status=1
}

manifest="$build/.nothing-to-build.ninja"
planned() {
  cp "$build/build.ninja" "$manifest"
  ninja -C "$build" -f "$manifest" -n 2>&1 | steps
  rm -f "$manifest"
}
planned="$(planned)"
[ -z "$planned" ] || report "ninja -n lists steps:" "$planned"

done_="$("$here/scripts/build.sh" 2>&1 | steps)"
[ -z "$done_" ] || report "a second ./scripts/build.sh did something:" "$done_"

answer="$("$here/run.sh" version 2>"$build/run-version.log")" || report "./run.sh version failed:" "$(cat "$build/run-version.log")"
done_="$(steps <"$build/run-version.log")"
[ -z "$done_" ] || report "./run.sh version built before it started:" "$done_"
[ -n "$answer" ] || report "./run.sh version printed nothing" ""

cmake "$build" >/dev/null
planned="$(planned)"
[ -z "$planned" ] || report "ninja -n lists steps after CMake ran again:" "$planned"

[ "$status" -ne 0 ] || echo "nothing-to-build: ninja -n lists no step, a second build and ./run.sh version built nothing, nor would CMake run again"
exit "$status"
