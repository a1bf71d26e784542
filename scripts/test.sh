#!/usr/bin/env bash
# Installs what is needed, builds and runs every test headless:
#  - logic tests offscreen;
#  - screen tests and the smoke test under Xvfb (a display like a desktop's;
#    each screen test once on the software scene graph, once on OpenGL);
#  - keychain tests inside a private D-Bus session with an unlocked keyring.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh || exit 1
bash scripts/build.sh || exit 1
BUILD_DIR=${PATHWEND_BUILD_DIR:-build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
status=0

echo "== C++ format (clang-format --dry-run -Werror with .clang-format; scripts/format.sh fixes it)"
if bash scripts/format.sh --check >"$BUILD_DIR/clang-format.log" 2>&1; then
  echo "clang-format: clean"
else
  grep -E "error:" "$BUILD_DIR/clang-format.log" | cut -d: -f1 | sort -u | head -20
  echo "clang-format: files above are not formatted"
  status=1
fi

echo "== file length (no tracked C++ or QML file over 600 lines)"
long_files=$(git ls-files '*.cpp' '*.h' '*.qml' | xargs wc -l | awk '$2 != "total" && $1 > 600')
if [ -z "$long_files" ]; then
  echo "file length: every file within 600 lines"
else
  echo "$long_files"
  echo "file length: the files above are over 600 lines"
  status=1
fi

echo "== QML lint (qmllint over the Pathwend module; any warning fails)"
lint_log="$BUILD_DIR/qmllint.log"
if cmake --build "$BUILD_DIR" --target pathwend_ui_qmllint >"$lint_log" 2>&1 && ! grep -q "^Warning" "$lint_log"; then
  echo "qmllint: clean"
else
  grep -E "^(Warning|Error)" "$lint_log" | head -50
  echo "qmllint: $(grep -c '^Warning' "$lint_log") warning(s)"
  status=1
fi

echo "== logic tests (offscreen)"
(cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -LE 'screen|keychain' -j2) || status=1

echo "== screen tests (Xvfb)"
(cd "$BUILD_DIR" && xvfb-run -a -s "-screen 0 1280x900x24" ctest --output-on-failure -L screen) || status=1

echo "== keychain tests (D-Bus session, gnome-keyring)"
cat > "$BUILD_DIR/keyring-session.sh" <<'INNER'
#!/usr/bin/env bash
set -e
export HOME=$(mktemp -d)
eval "$(echo -n pathwend-ci | gnome-keyring-daemon --unlock --components=secrets | sed 's/^/export /')"
# The keychain test stops and resumes the daemon to play a keychain that does not answer.
export PATHWEND_KEYRING_PID=$(pgrep -n -x gnome-keyring-d || true)
ctest --output-on-failure -L keychain
INNER
(cd "$BUILD_DIR" && dbus-run-session -- bash keyring-session.sh) || status=1

echo "== keychain test with a locked keyring (writes refused: the fallback keeps the value)"
cat > "$BUILD_DIR/locked-keyring-session.sh" <<'INNER'
#!/usr/bin/env bash
set -e
export HOME=$(mktemp -d)
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null | sed 's/^/export /')"
PATHWEND_LOCKED_KEYRING=1 QT_QPA_PLATFORM=offscreen ./tests/tst_keychain_store writeTimeOutFallsBack
INNER
(cd "$BUILD_DIR" && dbus-run-session -- bash locked-keyring-session.sh) || status=1

echo "== packages (build, lintian, install, start the installed app and server, purge)"
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/package-check.sh || status=1
else
  echo "packages: skipped (installing packages needs root)"
fi

if [ $status -eq 0 ]; then echo "== all tests passed"; else echo "== some tests FAILED"; fi
echo "Screen pictures: $BUILD_DIR/screenshots/"
exit $status
