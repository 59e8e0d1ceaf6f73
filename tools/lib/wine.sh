# Wine as the project runs it (sourced by tools/wine-run and tools/wine-sandbox, not run):
# the binaries, the environment every Windows program gets, and the per-machine template
# prefix that new prefixes are copied from.

ov_wine_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ov_wine_cache=${OV_CACHE:-/var/cache/quavera}

export WINEDEBUG=${WINEDEBUG:--all}
# winedbg is disabled: a program that crashes must end and fail its test at once, not
# wait in the debugger until the time-out. No Gecko or Mono (they would be offered for
# download), no menu entries or file associations on this machine.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d;mscoree=;mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEARCH=win64
ov_wine=/usr/lib/wine/wine64
[ -x "$ov_wine" ] || ov_wine=$(command -v wine64 || command -v wine)
ov_wineserver=/usr/lib/wine/wineserver64
[ -x "$ov_wineserver" ] || ov_wineserver=$(command -v wineserver)

# Raise when a step of ov_make_wine_template changes, so that every machine makes a new one.
ov_wine_template_recipe=2

# Prints the folder of this machine's template prefix, making it first when there is
# none: a new prefix is a copy of it (a copy takes a few seconds where making a prefix
# takes half a minute). Made once per Wine version, recipe and test certificate
# authority, under a lock, and put in place whole, so a concurrent reader never sees a
# half-made one.
ov_wine_template() {
  local certificates="$ov_wine_cache/testca"
  "$ov_wine_tools/../testing/server/make_test_certificates.sh" "$certificates" || return 1
  local key
  key=$({ "$ov_wine" --version; echo "$ov_wine_template_recipe"; cat "$certificates/ca.der"; } | cksum | cut -d' ' -f1)
  local template="$ov_wine_cache/wine-template-$key"
  if [ ! -d "$template" ]; then
    (
      flock 9
      [ -d "$template" ] || ov_make_wine_template "$template" "$certificates"
    ) 9>"$template.lock" || return 1
  fi
  echo "$template"
}

ov_make_wine_template() {  # folder certificates
  local template=$1 certificates=$2
  local work="$template.new"
  echo "tools: making the Wine template prefix (once per machine)" >&2
  rm -rf "$work"
  mkdir -p "$work"
  (
    export WINEPREFIX=$work
    # No display: nothing is shown while the prefix is made.
    unset DISPLAY
    "$ov_wine" wineboot -i </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&-
    # The settings, in the prefix itself, so that they hold for every Wine command run
    # in a copy. Managed=N: Wine hands the windows it counts as managed (captions, the
    # active window) to a window manager and, hiding one, waits up to two seconds for
    # the manager to have taken it. The virtual displays have no window manager, so
    # every such window cost two seconds as it went; Wine places, shows and focuses
    # them itself instead, as it does its popups.
    printf '%s\r\n' 'REGEDIT4' '' \
      '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
      '[HKEY_CURRENT_USER\Software\Wine\DllOverrides]' '"winemenubuilder.exe"=""' '"winedbg.exe"=""' \
      '"mscoree"=""' '"mshtml"=""' '' >"$work/ov-settings.reg"
    # The test certificate authority of the local test server, trusted inside the
    # prefix only (testing/server).
    /usr/bin/python3 "$ov_wine_tools/../testing/server/trust_registry.py" "$certificates/ca.der" "$work/ov-trust.reg"
    local file
    for file in ov-settings.reg ov-trust.reg; do
      "$ov_wine" reg import "Z:${work//\//\\}\\$file" </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- || exit 1
      rm "$work/$file"
    done
    # Wine writes its registry files as its server ends.
    "$ov_wineserver" -w
    # Wine links the user's folders (Desktop, Documents, ...) to this machine's home
    # folder; programs under test keep their files inside the prefix instead.
    local link
    for link in "$work"/drive_c/users/*/* "$work"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/*; do
      [ -L "$link" ] || continue
      case $(readlink "$link") in /*) rm "$link" && mkdir "$link" ;; esac
    done
    # tools/wine-run sets Managed once per prefix and marks it so.
    touch "$work/.ov-unmanaged"
    # Wine draws the title bar's buttons and other symbols with a font of its own,
    # Marlett, which Debian's fonts-wine puts where this Wine does not look: the prefix's
    # font folder gets that one font, so that the text fonts stay the ones the tests
    # measure (tools/wine-run adds it to prefixes copied from an older template).
    ov_add_symbol_font "$work"
  ) || { rm -rf "$work"; echo "tools: cannot make the Wine template prefix" >&2; return 1; }
  mv "$work" "$template"
}

ov_symbol_font=/usr/share/wine/fonts/marlett.ttf

# Copies the symbol font into the prefix FOLDER's font folder, once: Wine reads that
# folder as each program starts. Without fonts-wine it says so and leaves the prefix as it is.
ov_add_symbol_font() {  # folder
  [ ! -f "$1/.ov-symbol-font" ] || return 0
  [ -f "$ov_symbol_font" ] || { echo "tools: $ov_symbol_font is missing (Debian's fonts-wine)" >&2; return 0; }
  mkdir -p "$1/drive_c/windows/Fonts" && cp "$ov_symbol_font" "$1/drive_c/windows/Fonts/" && touch "$1/.ov-symbol-font"
}

# Makes FOLDER (absent or empty) a new prefix: a copy of the template.
ov_copy_wine_template() {  # folder
  local template
  template=$(ov_wine_template) || return 1
  mkdir -p "$1"
  cp -a "$template/." "$1/"
}

# Starts a virtual display of its own (Xvfb picks a free number): sets ov_display (":N")
# and ov_display_pid once it takes connections; fails when it does not start.
ov_start_own_display() {
  local file number=
  ov_display= ov_display_pid=
  file=$(mktemp "${TMPDIR:-/tmp}/ov-display.XXXXXX") || return 1
  setsid Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$file" </dev/null >/dev/null 2>&1 7>&- &
  ov_display_pid=$!
  for _ in $(seq 100); do
    number=$(sed -n '1s/^\([0-9][0-9]*\)$/\1/p' "$file")
    [ -n "$number" ] && break
    kill -0 "$ov_display_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$file"
  if [ -z "$number" ]; then
    ov_stop_own_display
    return 1
  fi
  ov_display=:$number
}

# Stops the display ov_start_own_display started, if any.
ov_stop_own_display() {
  [ -n "${ov_display_pid:-}" ] || return 0
  kill "$ov_display_pid" 2>/dev/null
  wait "$ov_display_pid" 2>/dev/null
  ov_display_pid=
}
