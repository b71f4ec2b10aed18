#!/usr/bin/env bash
# Installs the Debian 12 packages Larkspan builds, tests and runs with. Quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6test6 libqt6svg6 qt6-image-formats-plugins
  qt6-base-private-dev qt6-l10n-tools qt6-translations-l10n
  libcurl4-openssl-dev libsodium-dev libsecret-1-dev libicu-dev libfontconfig-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libsimdjson-dev jq libjq-dev tinyproxy openssl nghttp2-server curl
  time hyperfine
  fonts-dejavu-core xdg-utils python3
  qt6-wayland weston xvfb xauth xdotool libx11-dev
  dpkg-dev file appstream desktop-file-utils lintian dbus-daemon
  clang-16 libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
