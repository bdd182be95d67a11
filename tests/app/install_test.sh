#!/usr/bin/env bash
# Installs the built program into a temporary root (DESTDIR), starts the
# installed program offscreen with a temporary home, and checks that it
# keeps its data in the per-user data folder, with the shipped files copied
# there, and nothing beside the installed executable.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr >/dev/null
exe="$work/root/usr/bin/tallyquill"
test -x "$exe" || { echo "not installed: $exe"; exit 1; }
test -f "$work/root/usr/share/applications/tallyquill.desktop" || { echo "no launcher"; exit 1; }
test -f "$work/root/usr/share/icons/hicolor/256x256/apps/tallyquill.png" || { echo "no icon"; exit 1; }
test -f "$work/root/usr/share/tallyquill/Data/README.txt" || { echo "no shipped data"; exit 1; }

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
"$exe" >"$work/out.txt" 2>&1 &
pid=$!
db="$XDG_DATA_HOME/Tallyquill/Data/Data.db"
for _ in $(seq 1 300); do
  [ -s "$db" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
test -s "$db" || { echo "no database in the per-user folder"; cat "$work/out.txt"; exit 1; }
test -f "$XDG_DATA_HOME/Tallyquill/Data/README.txt" || { echo "shipped files not copied"; exit 1; }
test ! -e "$work/root/usr/bin/Data" || { echo "data written beside the executable"; exit 1; }
echo "installed program keeps its data in $XDG_DATA_HOME/Tallyquill/Data"
