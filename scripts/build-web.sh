#!/usr/bin/env bash
# Builds the web front end (web/) into the folder given, for the build to embed.
# The second argument is the build's folder of the pages' generated types (it holds
# generated/records.ts and a tsconfig.json that finds them, written by CMake); without
# it, build/web-types, the default build's. Installs the pinned npm packages from
# web/package-lock.json first when they are missing (a filled npm cache needs no
# network). Without npm the folder stays empty and the program answers that its web
# assets are missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$1"
types="${2:-$here/build/web-types}"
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
# fields its method's record lacks (generated/records.ts) fails the build.
npx --no-install tsc --noEmit -p "$types/tsconfig.json"
ZENIP_WEB_TYPES="$types" npx --no-install vite build --outDir "$out" --emptyOutDir --logLevel warn
