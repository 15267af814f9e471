# Sourced by the test, run and bench scripts: a Wine prefix in the build folder
# (made once, reused), Xvfb displays, and a persistent wineserver per display.
# Wine's desktop binds to the display the first wine command of a wineserver's
# life saw, so every display gets a wineserver of its own lifetime.

# Tarvelo.exe is a 32-bit program. Where the kernel cannot run 32-bit Linux
# programs (no IA-32 emulation), Debian's 32-bit Wine loader cannot start, and
# the tests run the 64-bit build of the same sources under wine64 instead.
wine_can_run_32bit() {
  /usr/lib/wine/wine --version >/dev/null 2>&1
}

# The Windows build folder whose programs run under Wine here: win (i686) or win64.
# TARVELO_WINE_FLAVOUR=win64 forces the 64-bit build (and wine64).
wine_build_flavour() {
  if [ -n "${TARVELO_WINE_FLAVOUR:-}" ]; then echo "$TARVELO_WINE_FLAVOUR"; return; fi
  if wine_can_run_32bit; then echo win; else echo win64; fi
}

wine_env_init() {  # $1 = folder that holds the prefix
  if [ "$(wine_build_flavour)" = win ]; then WINE=wine; else WINE=/usr/lib/wine/wine64; fi
  export WINE
  export WINEPREFIX="${WINEPREFIX_OVERRIDE:-$(realpath -m "$1")/wineprefix}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset WINEARCH
  _wine_started_xvfb=()
}

# Makes the prefix if it is not there yet. Needs DISPLAY set (any display).
wine_prefix_ensure() {
  if [ ! -f "$WINEPREFIX/.tarvelo-ready" ]; then
    rm -rf "$WINEPREFIX"
    "$WINE" wineboot -i >/dev/null 2>&1
    # Without a window manager every dialog close costs 2 s unless unmanaged.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # wine64 alone does not find Debian's fonts-wine (Tahoma, Marlett): give
    # the prefix its own copies, or text falls back to DejaVu Sans.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    wineserver -w
    touch "$WINEPREFIX/.tarvelo-ready"
  fi
}

# Starts Xvfb at WxH on a free display number and exports DISPLAY.
xvfb_start() {  # $1 = WxH
  local n=$(( 90 + RANDOM % 400 ))
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  _wine_started_xvfb+=($!)
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && return 0
    sleep 0.05
  done
  echo "Xvfb did not start on :$n" >&2
  return 1
}

# A wineserver that stays up for this display's tests (an exe then starts in
# about 40 ms instead of 0.5 s).
# Wine's services start with the first program of the server's life and
# inherit its output: start them here with no pipe of the caller's, or a
# test's `| tee` would wait for them until the server ends.
wineserver_start() {
  wineserver -p
  "$WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1
}

# The display scale of the prefix (LogPixels, 96 = 100 %). Takes effect for
# the next wineserver: call it before wineserver_start.
wine_set_dpi() {  # $1 = 96, 144, 192 ...
  local value
  value="$(printf '0x%x' "$1")"
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$value" /f >/dev/null 2>&1
  "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$value" /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

wineserver_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

wine_env_cleanup() {
  wineserver_stop
  local pid
  for pid in "${_wine_started_xvfb[@]}"; do
    kill "$pid" >/dev/null 2>&1 || true
  done
  _wine_started_xvfb=()
}
