#!/usr/bin/env bash
# Builds the Debian package from the built tree, checks its control data and contents, unpacks it into a
# scratch root and runs the unpacked programs.
#   debian_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
root=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvask-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
deb=$(bash "$root/scripts/package" "$build" | tail -n 1)
[ -f "$deb" ] || fail "no package built: $deb"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

[ "$(dpkg-deb -f "$deb" Package)" = morvask ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libqt6dbus6 libqt6network6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# The package installs here: apt resolves its dependencies as it would for a real install, and changes nothing.
simulated=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) ||
  fail "apt would not install the package: $simulated"
grep -Eq "^Inst morvask |morvask is already the newest version" <<<"$simulated" ||
  fail "apt would not install the package: $simulated"

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/Morvask ./usr/bin/morvask-cli ./usr/lib/morvask/ebay-sim ./usr/share/morvask/alert.wav \
  ./usr/share/applications/com.hollin.Morvask.desktop ./usr/share/metainfo/com.hollin.Morvask.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/com.hollin.Morvask.png ./usr/lib/systemd/user/morvask-watch@.service; do
  grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done
grep -q " ./usr/bin/morvask -> Morvask\$" <<<"$contents" || fail "the package has no command morvask"
generic=$(grep -E " ./usr/bin/(Updater|ebay-sim)\$" <<<"$contents" || true)
[ -z "$generic" ] || fail "helpers in /usr/bin: $generic"

dpkg-deb -x "$deb" "$scratch/root"
grep -qx 'ExecStart=/usr/bin/morvask-cli watch --in-program-folder --keep-running %I' \
  "$scratch/root/usr/lib/systemd/user/morvask-watch@.service" || fail "the user service does not run /usr/bin/morvask-cli"
shown=$("$scratch/root/usr/bin/morvask-cli" --version)
[ "$shown" = "morvask-cli $version" ] || fail "the unpacked morvask-cli printed \"$shown\""
export HOME="$scratch/home"
unset MORVASK_HOME XDG_DATA_HOME
[ "$("$scratch/root/usr/bin/morvask-cli" folder alert.wav)" = "$scratch/root/usr/share/morvask/alert.wav" ] ||
  fail "the unpacked program does not find its shipped sound"
echo "ok: $(basename "$deb"), $(du -k "$deb" | cut -f1) KB, Depends: $depends"
