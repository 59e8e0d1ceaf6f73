#!/usr/bin/env bash
# The self-test of tools/wine-sandbox (registered with CTest): two sandboxes at once, each
# with a prefix and a display of its own; what a program writes into the registry's real
# roots lands in its own prefix; COMMAND's status comes back; a COMMAND past the time-out
# is stopped; nothing is left running, and DIR goes unless --keep.
set -u
tools=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-sandbox-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # description condition
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# The process of the X server listening on a display (":N"), found through its socket: the
# display's number alone says nothing once the sandbox is gone, since any other run may
# start a display under the same number at once.
display_server() {
  local inode pid
  inode=$(awk -v path="/tmp/.X11-unix/X${1#:}" '$NF == path { print $7; exit }' /proc/net/unix)
  [ -n "$inode" ] || return 0
  for pid in $(pgrep -x Xvfb); do
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF "socket:[$inode]"; then
      echo "$pid"
      return 0
    fi
  done
}
export -f display_server

# The first sandbox writes a value under HKEY_CURRENT_USER and ends with status 7; the
# second one, at the same time, outlives its time-out.
key='HKCU\Software\Quavera Sandbox Test'
tools_run="$tools/wine-run"
"$tools/wine-sandbox" --keep "$work/kept" bash -c '
  echo "$OV_WINEPREFIX $DISPLAY $(display_server "$DISPLAY")" >"$1/kept.env"
  # Each step says how it ended when it fails, so that a failed check below has its cause.
  "$2" reg add "$3" /v Written /d yes /f >/dev/null || echo "sandbox: reg add ended with status $?" >&2
  "$2" reg query "HKLM\Software\Microsoft\SystemCertificates\Root\Certificates" >"$1/kept.roots" ||
    echo "sandbox: reg query ended with status $?" >&2
  exit 7' sandbox "$work" "$tools_run" "$key" &
kept=$!
OV_SANDBOX_TIMEOUT=20 "$tools/wine-sandbox" "$work/stopped" bash -c '
  echo "$OV_WINEPREFIX $DISPLAY $(display_server "$DISPLAY")" >"$1/stopped.env"
  exec sleep 600' sandbox "$work" 2>"$work/stopped.err" &
stopped=$!
wait $kept
kept_status=$?
wait $stopped
stopped_status=$?

# A COMMAND that never ran leaves its line empty, which the checks below report.
kept_prefix= kept_display= kept_server= stopped_prefix= stopped_display= stopped_server=
read -r kept_prefix kept_display kept_server <"$work/kept.env"
read -r stopped_prefix stopped_display stopped_server <"$work/stopped.env"
check "COMMAND's status comes back" '[ $kept_status -eq 7 ]'
check "COMMAND runs with OV_WINEPREFIX set to DIR" '[ "$kept_prefix" = "$work/kept" ] && [ "$stopped_prefix" = "$work/stopped" ]'
check "each sandbox has a display of its own" \
  '[ -n "$kept_display" ] && [ "$kept_display" != "$stopped_display" ] && [ "$kept_display" != "${DISPLAY:-}" ]'
check "the test certificate authority is trusted" 'grep -q "Certificates.[0-9A-F]\{40\}" "$work/kept.roots"'
check "a registry value stays in its own prefix" 'grep -q "Quavera Sandbox Test" "$work/kept/user.reg"'
check "--keep leaves DIR" '[ -f "$work/kept/system.reg" ]'
check "a COMMAND past the time-out is stopped with status 124" '[ $stopped_status -eq 124 ]'
check "the time-out is reported" 'grep -q "time-out of 20 s" "$work/stopped.err"'
check "the sandbox names its display" 'grep -qx "wine-sandbox: $work/stopped runs on display $stopped_display" "$work/stopped.err"'
check "DIR is deleted" '[ ! -e "$work/stopped" ]'
check "each display's server is known" '[ -n "$kept_server" ] && [ -n "$stopped_server" ]'
for server in $kept_server $stopped_server; do
  check "the display server $server is stopped" '[ "$(cat "/proc/$server/comm" 2>/dev/null)" != Xvfb ]'
done
leftover=
for pid in $(pgrep -f wineserver); do
  { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -q "^WINEPREFIX=$work/" && leftover+=" $pid"
done
check "no wineserver of a sandbox is left" '[ -z "$leftover" ]'

mkdir "$work/full" && touch "$work/full/file"
"$tools/wine-sandbox" "$work/full" true 2>/dev/null
refused=$?
check "a DIR that is not empty is refused and left as it was" '[ $refused -eq 2 ] && [ -f "$work/full/file" ]'

exit $((failures > 0))
