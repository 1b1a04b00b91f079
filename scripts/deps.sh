#!/usr/bin/env bash
# Installs every Debian package the build and the tests need.
# Idempotent: when everything is present it returns at once and prints nothing.
set -euo pipefail

packages=(
  # toolchain
  ccache ninja-build cmake g++ pkg-config git tzdata mold
  # core libraries
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libfmt-dev libspdlog-dev libcli11-dev
  libtomlplusplus-dev
  libutf8proc-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # shells the completion tests load their scripts in
  zsh fish
  # later areas add their packages here (markdown, git, js engine, desktop app, ...)
  libcmark-gfm-dev libcmark-gfm-extensions-dev libre2-dev libexpat1-dev libgit2-dev
  zlib1g-dev libcurl4-openssl-dev libsodium-dev libbrotli-dev libssl-dev curl
  # the JavaScript engine (src/js/)
  libmozjs-102-dev
  # the web front end's browser test (Playwright drives Debian's Chromium)
  chromium
  # the desktop app (GTK 3, WebKitGTK 4.1) and its tests under a virtual display
  libwebkit2gtk-4.1-dev xvfb xauth
  # the folder chooser's test speaks to a stand-in desktop portal on a bus of its own
  dbus-daemon
  # the app's tests run in a network namespace of loopback only (scripts/loopback-only.sh)
  iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Programs the tests run, from Debian only when the machine has none of its own.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v perl >/dev/null 2>&1 || missing+=(perl)
# The herdr stand-in of the push tests runs on the system's Python.
[ -x /usr/bin/python3 ] || missing+=(python3)
# npm bundles the Mermaid checker's script at build time.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  echo "deps: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The npm packages pinned in a lock file, installed again only when the lock changed.
for folder in tools/mermaid web; do
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/$folder"
  stamp="$dir/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$dir/package-lock.json" -nt "$stamp" ]; then
    echo "deps: npm ci in $folder" >&2
    npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error >/dev/null
  fi
done
