#!/usr/bin/env bash
# Installs the Debian 12 packages Pathwend needs to build, run and test.
# Skips apt entirely when every package is already installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev qt6-l10n-tools libxkbcommon-dev libxcb1-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-shapes qml6-module-qtquick-dialogs qml6-module-qttest
  qt6-httpserver-dev qcoro-qt6-dev qtkeychain-qt6-dev nlohmann-json3-dev libbenchmark-dev libsodium-dev
  fonts-noto-cjk fonts-noto-color-emoji fonts-liberation2 python3-fonttools
  xvfb xauth gnome-keyring libsecret-1-0 dbus dbus-x11
  libqt6sql6-sqlite libqt6sql6-psql libsodium-dev postgresql-15 wrk nginx-light libmicrohttpd-dev openssl ca-certificates
  dpkg-dev lintian appstream desktop-file-utils clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "deps: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
