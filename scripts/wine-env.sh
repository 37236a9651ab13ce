# Sourced by scripts that run Windows programs: one Xvfb display and one
# persistent wineserver in a private prefix under build/wine, so that nothing
# touches the user's own Wine setup or home folder.
#   source scripts/wine-env.sh && wine_env_start ... wine_env_stop

ZS_ROOT=${ZS_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export ZS_WINE_DIR=${ZS_WINE_DIR:-$ZS_ROOT/build/wine}
export WINEPREFIX="$ZS_WINE_DIR/prefix"
export WINEDEBUG=-all
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="

_zs_pick_display() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return; }
  done
  echo 99
}

wine_env_start() {
  mkdir -p "$ZS_WINE_DIR/home"
  export HOME="$ZS_WINE_DIR/home"
  if [ -z "${ZS_XVFB_PID:-}" ]; then
    local n; n=$(_zs_pick_display)
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    export ZS_XVFB_PID=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  local fresh=0
  [ -f "$WINEPREFIX/system.reg" ] || fresh=1
  if [ $fresh -eq 1 ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    # Real folders instead of links into the host's home.
    local d
    for d in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$d" ]; then rm -f "$d"; mkdir -p "$d"; fi
    done
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    cat > "$ZS_WINE_DIR/desktop.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"
REG
    wine regedit /S "$(winepath -w "$ZS_WINE_DIR/desktop.reg")" >/dev/null 2>&1 || true
    wineserver -w
  fi
  /usr/lib/wine/wineserver32 -p >/dev/null 2>&1 || wineserver -p >/dev/null 2>&1 || true
  # The first program starts Wine's background services, which inherit its
  # output; start them here on null streams, or a caller that reads a test's
  # output through a pipe (ctest) waits for them until it times out.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${ZS_XVFB_PID:-}" ]; then
    kill "$ZS_XVFB_PID" 2>/dev/null || true
    wait "$ZS_XVFB_PID" 2>/dev/null || true
    unset ZS_XVFB_PID
  fi
}

# Saves a picture of the whole screen: wine_env_screenshot out.png
wine_env_screenshot() {
  import -window root "$1" 2>/dev/null || xwd -root -silent | convert xwd:- "$1"
}
