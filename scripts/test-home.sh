#!/bin/sh
# Runs one test in a fresh home of its own: ROOT (a folder under the build's
# test-homes/) is removed with whatever an earlier run left in it, its home/ and run/
# (XDG_RUNTIME_DIR) folders are made again, mode 0700 as a login makes them, and
# COMMAND replaces this shell, so that ctest's signals reach the test itself. The
# test's environment (ctest's ENVIRONMENT) points HOME, ZENIP_HOME and the XDG
# folders into ROOT.
# Usage: test-home.sh ROOT COMMAND [ARGUMENT...]
set -eu
if [ "$#" -lt 2 ]; then
  echo "usage: $0 ROOT COMMAND [ARGUMENT...]" >&2
  exit 2
fi
root=$1
shift
case "$root" in
  */test-homes/?*) ;;
  *) echo "$0: $root is no folder under a test-homes/ folder" >&2; exit 2 ;;
esac
rm -rf "$root"
mkdir -p "$root/home" "$root/run"
chmod 700 "$root/home" "$root/run"
exec "$@"
