#!/usr/bin/env bash
# Builds the Debian packages pathwend and pathwend-server into dist/.
#
# Reuses the build folder of the other scripts (PATHWEND_BUILD_DIR, default
# build/): packaging changes only the install prefix (/usr), so nothing is
# compiled twice. Versions come from the project version in CMakeLists.txt;
# dependencies on shared libraries are computed by dpkg-shlibdeps, and those
# no linker sees (the QML modules the screens import, Qt's display and SQL
# plugins, the colour emoji face) are looked up here in dpkg's database from
# the files the programs load.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${PATHWEND_BUILD_DIR:-build}

# The package that owns a file (dpkg -S), for a list of files.
owners() {
  local f
  for f in "$@"; do
    [ -e "$f" ] || { echo "package.sh: $f not found" >&2; exit 1; }
    dpkg -S "$(readlink -f "$f")" 2>/dev/null | head -1 | cut -d: -f1
  done | sort -u
}

qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
qt_qml=$(qtpaths6 --query QT_INSTALL_QML)

# QML modules: every import of the app's screens that Qt provides, by its qmldir.
mapfile -t qml_dirs < <(/usr/lib/qt6/libexec/qmlimportscanner -rootPath src/app/qml -importPath "$qt_qml" |
  python3 -c 'import json,sys; print("\n".join(sorted({m["path"] for m in json.load(sys.stdin) if m.get("path")})))')
qmldirs=()
for d in "${qml_dirs[@]}"; do
  [ -f "$d/qmldir" ] && qmldirs+=("$d/qmldir")
done
app_files=("${qmldirs[@]}" "$qt_plugins/platforms/libqxcb.so" "$qt_plugins/tls/libqopensslbackend.so"
           "$(fc-match -f '%{file}' 'Noto Color Emoji')")
server_files=("$qt_plugins/sqldrivers/libqsqlite.so")
app_depends=$(owners "${app_files[@]}" | paste -sd, | sed 's/,/, /g')
server_depends=$(owners "${server_files[@]}" | paste -sd, | sed 's/,/, /g')
echo "package.sh: run-time packages of the app: $app_depends"
echo "package.sh: run-time packages of the server: $server_depends"

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  bash scripts/build.sh
fi
cmake -S . -B "$BUILD_DIR" -DCMAKE_INSTALL_PREFIX=/usr \
  -DPATHWEND_DEB_RUNTIME_DEPENDS="$app_depends" -DPATHWEND_DEB_SERVER_RUNTIME_DEPENDS="$server_depends" >/dev/null
bash scripts/build.sh

rm -rf "$BUILD_DIR/dist"
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
mkdir -p dist
rm -f dist/pathwend_*.deb dist/pathwend-server_*.deb
cp "$BUILD_DIR"/dist/*.deb dist/
ls -l dist/*.deb
