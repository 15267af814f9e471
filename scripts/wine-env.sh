# Sourced by the test, run and bench scripts: a Wine prefix in the build folder
# (made once, reused), Xvfb displays, and a persistent wineserver per display.
# Wine's desktop binds to the display the first wine command of a wineserver's
# life saw, so every display gets a wineserver of its own lifetime.

# --- 32-bit programs -------------------------------------------------------------
# Tarvelo.exe is a 32-bit program; Debian's 32-bit Wine loader, which runs
# it, is a 32-bit Linux program. Where the kernel runs those natively that is
# all. Where it cannot (no IA-32 emulation in the kernel), Debian's qemu-user
# runs them, registered for i386 ELF files through binfmt_misc. Emulated, a
# 32-bit Wine process takes about a minute to start (Wine probes its address
# space with some twenty thousand mmap calls), so there only the product is
# run that way: the tests drive it from the 64-bit build under wine64.
#
# wine32_setup (or wine32_detect, which changes nothing) sets
#   WINE32_MODE  native, emulated or none
#   WINE32_VIA   the binfmt_misc entry that runs 32-bit programs (emulated)
#   WINE32_WHY   why none, in one line

WINE32_LOADER=/usr/lib/wine/wine
BINFMT_DIR=/proc/sys/fs/binfmt_misc
QEMU_I386=/usr/bin/qemu-i386
# qemu's own entry for i386: ELF, 32-bit, little-endian, executable or shared
# object, machine 3. binfmt_misc decodes the \x escapes itself.
QEMU_I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
QEMU_I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# Whether a binfmt_misc entry's magic, at its offset and under its mask,
# matches a file header given as hex digits.
binfmt_entry_matches() {  # $1 = entry file, $2 = header (hex)
  local offset magic mask i at f m k
  offset="$(sed -n 's/^offset //p' "$1")"
  magic="$(sed -n 's/^magic //p' "$1")"
  mask="$(sed -n 's/^mask //p' "$1")"
  [ -n "$magic" ] || return 1  # an entry by file name extension
  for ((i = 0; i < ${#magic}; i += 2)); do
    at=$(( ${offset:-0} * 2 + i ))
    [ $((at + 2)) -le ${#2} ] || return 1
    f=$((16#${2:at:2}))
    m=$((16#${magic:i:2}))
    k=$((16#${mask:i:2}))
    [ -n "$mask" ] || k=255
    (( ((f ^ m) & k) == 0 )) || return 1
  done
}

# The enabled binfmt_misc entry that takes the 32-bit Wine loader, if any.
binfmt_i386_entry() {
  [ -r "$BINFMT_DIR/status" ] && [ "$(cat "$BINFMT_DIR/status")" = enabled ] || return 0
  local header entry
  header="$(od -An -v -tx1 -N 128 "$WINE32_LOADER" 2>/dev/null | tr -d ' \n')"
  for entry in "$BINFMT_DIR"/*; do
    case "${entry##*/}" in register | status) continue ;; esac
    [ "$(head -n 1 "$entry" 2>/dev/null)" = enabled ] || continue
    if binfmt_entry_matches "$entry" "$header"; then
      echo "${entry##*/}"
      return 0
    fi
  done
}

wine32_detect() {
  WINE32_MODE=none
  WINE32_VIA=""
  WINE32_WHY=""
  if [ ! -x "$WINE32_LOADER" ]; then
    WINE32_WHY="the 32-bit Wine loader $WINE32_LOADER (wine32:i386) is not installed"
    return 0
  fi
  WINE32_VIA="$(binfmt_i386_entry)"
  local error
  if error="$("$WINE32_LOADER" --version 2>&1 >/dev/null)"; then
    if [ -n "$WINE32_VIA" ]; then WINE32_MODE=emulated; else WINE32_MODE=native; fi
    return 0
  fi
  # The gist of the shell's message: "... cannot execute binary file: Exec format error".
  error="$(tail -n 1 <<<"$error")"
  error="${error##*: }"
  if [ -n "$WINE32_VIA" ]; then
    WINE32_WHY="the binfmt_misc entry $WINE32_VIA takes 32-bit programs but cannot start the 32-bit Wine loader (${error:-no message}); it is left alone"
  else
    WINE32_WHY="this kernel cannot run 32-bit programs (${error:-no message})"
  fi
}

# Where the kernel cannot run 32-bit programs and nothing else does: mounts
# binfmt_misc if needed and registers qemu-i386 for i386 ELF files. An entry
# that is already there is left alone. Needs root, or sudo without a password.
wine32_setup() {
  wine32_detect
  if [ "$WINE32_MODE" != none ] || [ ! -x "$WINE32_LOADER" ] || [ -n "$WINE32_VIA" ]; then
    return 0
  fi
  local cannot="$WINE32_WHY" why
  if why="$(binfmt_register_qemu_i386)"; then
    wine32_detect
  else
    WINE32_WHY="$cannot, and $why"
  fi
}

# Registers qemu-i386 for i386 ELF files, mounting binfmt_misc first if
# needed; says why not when it cannot. The F flag opens the emulator now, so
# that it also serves programs in other mount namespaces.
binfmt_register_qemu_i386() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  if [ ! -x "$QEMU_I386" ]; then
    echo "qemu-user is not installed"
    return 1
  fi
  if [ ! -e "$BINFMT_DIR/register" ] &&
     ! $sudo mount -t binfmt_misc binfmt_misc "$BINFMT_DIR" >/dev/null 2>&1; then
    echo "binfmt_misc is not mounted and cannot be mounted here"
    return 1
  fi
  if [ -e "$BINFMT_DIR/qemu-i386" ]; then
    echo "binfmt_misc already has an entry named qemu-i386, which does not take i386 programs; it is left alone"
    return 1
  fi
  if ! printf ':qemu-i386:M::%s:%s:%s:F\n' "$QEMU_I386_MAGIC" "$QEMU_I386_MASK" "$QEMU_I386" |
       $sudo tee "$BINFMT_DIR/register" >/dev/null 2>&1; then
    echo "qemu-i386 cannot be registered with binfmt_misc"
    return 1
  fi
}

# The Windows build folder whose programs the tests run: win (i686) where
# 32-bit programs run natively, win64 elsewhere (emulated, every test would
# take minutes). TARVELO_WINE_FLAVOUR=win or win64 decides instead.
wine_build_flavour() {
  if [ -n "${TARVELO_WINE_FLAVOUR:-}" ]; then echo "$TARVELO_WINE_FLAVOUR"; return; fi
  [ -n "${WINE32_MODE:-}" ] || wine32_detect
  if [ "$WINE32_MODE" = native ]; then echo win; else echo win64; fi
}

# The machine a PE file is built for, as objdump names it: i386 or i386:x86-64.
pe_architecture() {  # $1 = file
  x86_64-w64-mingw32-objdump -f "$1" 2>/dev/null | sed -n 's/^architecture: \([^,]*\),.*/\1/p'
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
# A prefix made while 32-bit programs can start holds the 32-bit system files
# too ("wow64" in the marker file); one made by wine64 alone cannot start a
# 32-bit program ("could not load kernel32.dll"), so it is made again as
# soon as 32-bit programs can start.
wine_prefix_ensure() {
  local kind=win64 ready="$WINEPREFIX/.tarvelo-ready"
  [ -n "${WINE32_MODE:-}" ] || wine32_detect
  [ "$WINE32_MODE" = none ] || kind=wow64
  if [ ! -f "$ready" ] || { [ "$kind" = wow64 ] && [ "$(cat "$ready")" != wow64 ]; }; then
    [ "$WINE32_MODE" != emulated ] ||
      echo "Making the Wine prefix with its 32-bit part emulated (a few minutes, once per build folder)" >&2
    rm -rf "$WINEPREFIX"
    "$WINE" wineboot -i >/dev/null 2>&1
    # Without a window manager every dialog close costs 2 s unless unmanaged.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # wine64 alone does not find Debian's fonts-wine (Tahoma, Marlett): give
    # the prefix its own copies, or text falls back to DejaVu Sans.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    wineserver -w
    echo "$kind" >"$ready"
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
