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
python3 - "$picture" <<'PY' || fail "no picture of the window"
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
width, height = struct.unpack('>II', data[16:24])
assert width >= 700 and height >= 400, (width, height)
PY

log="$MORVASK_HOME/MorvaskLog.txt"
grep -q '# MORVASK STARTING (version ' "$log" || fail "no start-up banner in the log"
grep -q 'Updating all auctions while loading' "$log" || fail "the start-up refresh did not run"
echo "ok: demo listings with a pending snipe, window started, refreshed and drawn"
