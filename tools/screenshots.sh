#!/usr/bin/env bash
# Photographs the built program for the README: the main window once it has
# fetched three pages, then its full mode. The program runs from a folder of
# its own on a private Xvfb and fetches the pages from an nginx on loopback
# (two pages of ours beside this script and one of tests/data/pages), so the
# pictures show what the program really shows.
#
#   bash tools/screenshots.sh [FOLDER]    (docs/ by default)
#
# writes FOLDER/main-window.png and FOLDER/full-mode.png. Needs build/ (bash
# scripts/build.sh) and the packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-docs}
exe=$root/build/app/welkatidor
if [ ! -x "$exe" ]; then
  echo "no program at $exe: build it first (bash scripts/build.sh)" >&2
  exit 1
fi
mkdir -p "$out"

work=$(mktemp -d /tmp/wt-screenshots.XXXXXX)
nginx_pid=
program_pid=
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
x() { DISPLAY=$WT_X_DISPLAY xdotool "$@"; }

# Waits up to SECONDS for a command to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The pages, on the first free port nginx takes.
mkdir -p "$work/pages" "$work/nginx" "$work/program"
cp tools/screenshots/harbour.html tools/screenshots/railway.html "$work/pages/"
cp tests/data/pages/videos-2.html "$work/pages/liberation.html"
port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
start_nginx() {
  local port=$1
  # A port some other server holds would answer for an nginx that failed.
  port_answers "$port" && return 1
  cat >"$work/nginx/nginx.conf" <<EOF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 64; }
http {
  types { text/html html; }
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$port; root $work/pages; }
}
EOF
  nginx -e "$work/nginx/error.log" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>/dev/null &
  nginx_pid=$!
  wait_for 5 port_answers "$port" && kill -0 "$nginx_pid" 2>/dev/null
}
port=
for _ in $(seq 20); do
  candidate=$((20000 + RANDOM % 30000))
  if start_nginx "$candidate"; then
    port=$candidate
    break
  fi
  kill "$nginx_pid" 2>/dev/null || true
  nginx_pid=
done
[ -n "$port" ] || { echo "nginx did not start" >&2; exit 1; }

# The program's folder: the executable, its help, the first-run settings and
# three sources that extract news.
cp "$exe" "$work/program/welkatidor"
cp -r resources/help "$work/program/help"
# The full mode's headline column widened to the window, as a user would.
sed '/^\[ColWidth.NewsFull\]/,/^\[/s/^Header=.*/Header=524/' resources/firstrun.INI \
  >"$work/program/welkatidor.INI"
{
  printf 'Source definition version 1.020b\r\n1.020b\r\n\r\n\r\n'
  for source in "Port Aldern Gazette|harbour.html" "Valley Line|railway.html" \
    "Libération|liberation.html"; do
    printf -- '----\r\nhttp://127.0.0.1:%s/%s\r\n%s\r\n\r\n' "$port" "${source#*|}" \
      "$(printf '%s' "${source%%|*}" | iconv -f UTF-8 -t WINDOWS-1252)"
    printf 'true\r\ntrue\r\nfalse\r\nfalse\r\nfalse\r\nfalse\r\nfalse\r\n3\r\n0\r\n'
  done
} >"$work/program/welkatidor.NSC"

(cd "$work/program" && DISPLAY=$WT_X_DISPLAY LANG=en_US.UTF-8 exec ./welkatidor \
  >program.log 2>&1) &
program_pid=$!

window() { x search --onlyvisible --name '^Welka Tidor$' 2>/dev/null | head -1; }
main=
wait_for 30 bash -c "DISPLAY=$WT_X_DISPLAY xdotool search --onlyvisible --name '^Welka Tidor\$' >/dev/null 2>&1" || {
  echo "the program's window did not show:" >&2
  cat "$work/program/program.log" >&2
  exit 1
}
main=$(window)
# The pointer stays away from the windows: a hint would cover the list.
x mousemove 1270 1010

# Requests start on the fourth second, one a second.
fetched() {
  local page
  for page in harbour railway liberation; do
    grep -q "GET /$page.html " "$work/nginx/access.log" 2>/dev/null || return 1
  done
}
wait_for 60 fetched || { echo "the program did not fetch every page" >&2; exit 1; }
sleep 3
import -display "$WT_X_DISPLAY" -window "$main" "$out/main-window.png"

# The full-mode button, sixth from the left of the main window's buttons.
x mousemove --window "$main" 544 15 click 1
x mousemove 1270 1010
full_mode_shown() {
  local id
  id=$(window)
  [ -n "$id" ] && [ "$id" != "$main" ]
}
wait_for 20 full_mode_shown || { echo "the full mode did not show" >&2; exit 1; }
sleep 2
import -display "$WT_X_DISPLAY" -window "$(window)" "$out/full-mode.png"

kill -TERM "$program_pid"
wait "$program_pid" || true
program_pid=
echo "wrote $out/main-window.png and $out/full-mode.png"
