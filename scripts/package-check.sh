#!/usr/bin/env bash
# Builds both Debian packages, checks them with lintian and appstreamcli,
# installs them on this machine, starts the installed app on a virtual
# display and the installed server the way its systemd unit does, then
# removes both. Run as root (it installs packages); scripts/test.sh runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${PATHWEND_BUILD_DIR:-build}
status=0
fail() { echo "package-check: $*"; status=1; }

bash scripts/package.sh
app_deb=$(ls dist/pathwend_*.deb)
server_deb=$(ls dist/pathwend-server_*.deb)

echo "== lintian"
# Errors fail; every warning left is explained in packaging/deb/*.lintian-overrides.
if ! lintian --fail-on error,warning --no-tag-display-limit "$app_deb" "$server_deb"; then
  fail "lintian reported errors or warnings"
fi

echo "== AppStream metadata"
appstreamcli validate --no-net "$BUILD_DIR/packaging/example.pathwend.Pathwend.metainfo.xml" || fail "appstreamcli"
desktop-file-validate packaging/linux/example.pathwend.Pathwend.desktop || fail "desktop-file-validate"

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "./$app_deb" "./$server_deb" >/dev/null
for f in /usr/bin/pathwend /usr/bin/pathwend-content /usr/bin/pathwend-server \
         /usr/share/applications/example.pathwend.Pathwend.desktop /usr/share/icons/hicolor/256x256/apps/pathwend.png \
         /usr/share/pathwend/fonts/PathwendSans-Regular.otf /lib/systemd/system/pathwend-server.service \
         /etc/pathwend-server/server.conf; do
  [ -e "$f" ] || fail "missing after install: $f"
done

echo "== the installed app on a virtual display"
shot=$(mktemp -d)/installed.png
data=$(mktemp -d)
if xvfb-run -a -s "-screen 0 1280x900x24" env HOME="$data" /usr/bin/pathwend --data-dir "$data" \
     --screenshot "$shot" --screenshot-delay 6000 && [ -s "$shot" ]; then
  python3 - "$shot" <<'PY' || fail "the installed app's picture is blank"
import sys, zlib, struct
# A picture of the main screen has many colours; a blank window has one.
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, w, h = 8, b'', 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8]); body = data[pos + 8:pos + 8 + n]; pos += 12 + n
    if kind == b'IHDR': w, h = struct.unpack('>II', body[:8])
    if kind == b'IDAT': idat += body
raw = zlib.decompress(idat)
distinct = len(set(raw[i:i + 3] for i in range(1, min(len(raw), 4 * w * 200), 4)))
print(f"installed app: {w}x{h}, {distinct} distinct colours in the top rows")
sys.exit(0 if w > 0 and distinct > 20 else 1)
PY
  mkdir -p "$BUILD_DIR/screenshots" && cp "$shot" "$BUILD_DIR/screenshots/installed_app.png"
else
  fail "the installed app did not draw a picture"
fi

echo "== the installed server, started as its unit starts it"
exec_start=$(sed -n 's/^ExecStart=//p' /lib/systemd/system/pathwend-server.service)
mkdir -p /var/lib/pathwend-server
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# The shipped configuration as it is, but for the port (8080 may be taken here).
$exec_start --port "$port" >/tmp/pathwend-server-installed.log 2>&1 &
server_pid=$!
ok=0
for _ in $(seq 1 100); do
  if python3 -c "import urllib.request,sys; sys.exit(0 if b'\"ok\":true' in urllib.request.urlopen('http://127.0.0.1:$port/healthz', timeout=1).read().replace(b' ', b'') else 1)" 2>/dev/null; then
    ok=1; break
  fi
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
if [ $ok -eq 1 ] && [ -f /var/lib/pathwend-server/pathwend.sqlite ]; then
  echo "installed server: /healthz answered, database under /var/lib/pathwend-server"
else
  cat /tmp/pathwend-server-installed.log; fail "the installed server did not answer /healthz"
fi

echo "== remove"
DEBIAN_FRONTEND=noninteractive apt-get purge -y pathwend pathwend-server >/dev/null
[ -e /usr/bin/pathwend ] && fail "pathwend still installed"
[ -e /var/lib/pathwend-server ] && fail "purge left /var/lib/pathwend-server"

[ $status -eq 0 ] && echo "package-check: passed"
exit $status
