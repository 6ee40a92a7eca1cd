#!/usr/bin/env bash
# Installs the built tree into a scratch prefix and checks what a desktop expects of it.
#   install_layout.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
root=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvask-install.XXXXXX")
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
prefix="$scratch/usr"
installed=$(cmake --install "$build" --prefix "$prefix")
# Every file goes below the prefix: a rule with an absolute destination would write into the real system.
outside=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' <<<"$installed" | grep -v "^$prefix/" || true)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the build"

# Programs and shipped files where Linux programs keep them: the commands people type in bin ("morvask" the
# program under its lowercase name), the helpers with generic names out of the command path.
for f in bin/Morvask bin/morvask-cli lib/morvask/ebay-sim; do [ -x "$prefix/$f" ] || fail "$f not installed"; done
[ "$(readlink "$prefix/bin/morvask")" = Morvask ] || fail "bin/morvask does not start Morvask"
if [ -e "$build/src/updater/Updater" ]; then
  [ -x "$prefix/lib/morvask/Updater" ] || fail "lib/morvask/Updater not installed"
fi
in_bin=$(cd "$prefix/bin" && ls | sort | tr '\n' ' ')
[ "$in_bin" = "Morvask morvask morvask-cli " ] || fail "bin holds: $in_bin"
for f in alert.wav woohoo.wav; do
  cmp -s "$root/resources/sounds/$f" "$prefix/share/morvask/$f" || fail "share/morvask/$f not installed"
done
if [ -d "$root/resources/help" ]; then
  [ -n "$(ls -A "$prefix/share/morvask/help")" ] || fail "the help pages are not installed"
fi

# Menu entry, icon and AppStream data, as the desktop's own tools check them.
app=com.hollin.Morvask
desktop_file="$prefix/share/applications/$app.desktop"
desktop-file-validate "$desktop_file" || fail "the desktop entry does not validate"
grep -qx "Icon=$app" "$desktop_file" || fail "the desktop entry names another icon"
grep -qx "Exec=Morvask" "$desktop_file" || fail "the desktop entry starts another program"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null ||
  fail "the AppStream data does not validate: $(appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml")"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app.metainfo.xml" ||
  fail "the AppStream data does not name version $version"
cmp -s "$root/resources/desktop/$app.svg" "$prefix/share/icons/hicolor/scalable/apps/$app.svg" ||
  fail "the SVG icon is not installed"
be32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }'; }
for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the ${size}px icon is not a PNG"
  [ "$(be32 "$png" 16)x$(be32 "$png" 20)" = "${size}x${size}" ] || fail "the ${size}px icon has another size"
done

# Every program tells its version, the one the About box and the update check use.
programs=(bin/Morvask bin/morvask-cli lib/morvask/ebay-sim)
[ -x "$prefix/lib/morvask/Updater" ] && programs+=(lib/morvask/Updater)
for p in "${programs[@]}"; do
  # A program that opens its window instead would otherwise hold the test until its time-out.
  shown=$(timeout 20 "$prefix/$p" --version) || fail "$p --version ended with $?: \"$shown\""
  [ "$shown" = "$(basename "$p") $version" ] || fail "$p --version printed \"$shown\""
done
shown=$(timeout 20 "$prefix/bin/morvask" --version) || fail "morvask --version ended with $?"
[ "$shown" = "Morvask $version" ] || fail "morvask --version printed \"$shown\""

# An installed copy keeps the user's files in the per-user data folder, created for the owner only; shipped
# files come from share/morvask.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
unset MORVASK_HOME XDG_DATA_HOME MORVASK_HOSTS
mkdir -p "$HOME"
user_folder="$HOME/.local/share/Morvask"
[ "$("$prefix/bin/morvask-cli" folder)" = "$user_folder/" ] || fail "installed folder: $("$prefix/bin/morvask-cli" folder)"
[ "$(stat -c %a "$user_folder")" = 700 ] || fail "the per-user folder is $(stat -c %a "$user_folder")"
[ "$("$prefix/bin/morvask-cli" folder alert.wav)" = "$prefix/share/morvask/alert.wav" ] ||
  fail "alert.wav found at $("$prefix/bin/morvask-cli" folder alert.wav)"
[ "$(XDG_DATA_HOME="$scratch/data" "$prefix/bin/morvask-cli" folder)" = "$scratch/data/Morvask/" ] ||
  fail "XDG_DATA_HOME is not followed"
[ "$(MORVASK_HOME="$scratch/elsewhere" "$prefix/bin/morvask-cli" folder)" = "$scratch/elsewhere/" ] ||
  fail "MORVASK_HOME does not win"
# A portable copy (a writable folder of its own) keeps everything beside itself, as before.
mkdir "$scratch/portable"
cp "$prefix/bin/morvask-cli" "$scratch/portable/"
cp "$prefix/share/morvask/alert.wav" "$scratch/portable/"
[ "$("$scratch/portable/morvask-cli" folder)" = "$scratch/portable/" ] || fail "portable folder"
[ "$("$scratch/portable/morvask-cli" folder alert.wav)" = "$scratch/portable/alert.wav" ] ||
  fail "a portable copy's own sound is not used first"

# The user service: its command line, as systemd runs it, watches a file of the program folder.
unit="$prefix/lib/systemd/user/morvask-watch@.service"
[ -f "$unit" ] || fail "no user service installed"
grep -qx 'Restart=on-failure' "$unit" || fail "the service is not restarted on failure"
command_line=$(sed -n 's/^ExecStart=//p' "$unit")
# systemd runs only a command it finds: the installed program by its full path.
[ "$command_line" = "$prefix/bin/morvask-cli watch --in-program-folder --keep-running %I" ] || fail "ExecStart=$command_line"
if command -v systemd-analyze >/dev/null; then
  checked=$(cd "$(dirname "$unit")" && systemd-analyze verify --man=no ./morvask-watch@Auctions.dat.service 2>&1) ||
    fail "systemd finds fault with the service: $checked"
fi
read -r -a argv <<<"${command_line//%I/Auctions.dat}"
# The service keeps running with nothing pending; it is stopped as systemd stops it, once it watches.
env -i HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" QT_QPA_PLATFORM=offscreen "${argv[@]}" \
  >"$scratch/watch.out" 2>&1 &
watch_pid=$!
for _ in $(seq 300); do
  grep -qF "Watching $user_folder/Auctions.dat" "$scratch/watch.out" && break
  kill -0 "$watch_pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$watch_pid" 2>/dev/null || true
wait "$watch_pid" || fail "the service's command failed: $(cat "$scratch/watch.out")"
watched=$(cat "$scratch/watch.out")
grep -qF "Watching $user_folder/Auctions.dat" <<<"$watched" || fail "the service watched: $watched"
grep -qx '.*  Stopped\.' <<<"$watched" || fail "the service did not stop on SIGTERM: $watched"

# The installed program, started for real against the installed simulator, writes its log in the per-user
# folder.
"$prefix/lib/morvask/ebay-sim" --port 0 >"$scratch/sim.out" 2>"$scratch/sim.err" &
sim_pid=$!
url=
for _ in $(seq 100); do
  url=$(head -n 1 "$scratch/sim.out" 2>/dev/null || true)
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || fail "the installed simulator did not start: $(cat "$scratch/sim.err")"
"$prefix/bin/Morvask" --hosts "$url" --screenshot "$scratch/window.png" || fail "Morvask ended with $?"
[ -f "$scratch/window.png" ] || fail "no picture of the window"
grep -q '# MORVASK STARTING (version ' "$user_folder/MorvaskLog.txt" || fail "no log in the per-user folder"
echo "ok: installed layout, desktop files, versions, program folder, user service, installed start-up"
