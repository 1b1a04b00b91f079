#!/usr/bin/env bash
# Installs what is missing, builds incrementally, then runs zenip with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" zenip >&2
exec "$here/build/zenip" "$@"
