#!/usr/bin/env bash
# Builds the web front end (web/) into the folder given, for the build to embed.
# Installs the pinned npm packages from web/package-lock.json first when they are
# missing (a filled npm cache needs no network). Without npm the folder stays empty
# and the program answers that its web assets are missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$1"
rm -rf "$out"
mkdir -p "$out"
if ! command -v npm >/dev/null 2>&1; then
  echo "build-web: npm is missing, building without the web front end (run scripts/deps.sh)" >&2
  exit 0
fi
cd "$here/web"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --prefer-offline --no-audit --no-fund --loglevel=error >&2
fi
# The bundler only strips the pages' types: they are checked here, so a call whose
# fields its method's record lacks (src/generated/records.ts) fails the build.
npx --no-install tsc --noEmit
npx --no-install vite build --outDir "$out" --emptyOutDir --logLevel warn
