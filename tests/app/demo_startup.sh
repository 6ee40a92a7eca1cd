#!/usr/bin/env bash
# The demo of the run command, started for real: simulator, demo listings with a pending snipe, and the
# program's window, which must come up, refresh against the simulator and draw itself.
#   demo_startup.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
root=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=../../scripts/demo-env.sh
. "$root/scripts/demo-env.sh"
demo_start "$root" "$build"

file="$MORVASK_HOME/Auctions.dat"
shown=$("$build/src/cli/morvask-cli" show "$file")
[ "$(grep -c '^41000000' <<<"$shown")" -eq 10 ] || fail "the demo file does not hold the ten listings: $shown"
grep -q '^4100000001.*PENDING' <<<"$shown" || fail "no pending snipe on the first listing: $shown"

picture="$DEMO_DIR/window.png"
"$build/src/app/Morvask" --hosts "$DEMO_URL" --screenshot "$picture" || fail "Morvask ended with $?"

# A PNG of at least the window's stored size (11715 x 6585 twips is 781 x 439 pixels at 96 dpi).
[ -f "$picture" ] || fail "no picture of the window"
[ "$(od -An -tx1 -N8 "$picture" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the picture is not a PNG"
be32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }'; }
width=$(be32 "$picture" 16)
height=$(be32 "$picture" 20)
if [ "$width" -lt 700 ] || [ "$height" -lt 400 ]; then fail "the picture is ${width}x${height}"; fi

log="$MORVASK_HOME/MorvaskLog.txt"
grep -q '# MORVASK STARTING (version ' "$log" || fail "no start-up banner in the log"
grep -q 'Updating all auctions while loading' "$log" || fail "the start-up refresh did not run"
echo "ok: demo listings with a pending snipe, window started, refreshed and drawn"
