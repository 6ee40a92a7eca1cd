# shellcheck shell=bash
# Sourced by run and screenshot. Sets up the demo: a fresh program folder and settings store, the bundled
# eBay simulator with the demo listings, and an auctions file holding those listings with one pending
# snipe a few seconds before the first listing ends. Everything goes away when the calling script ends.

demo_stop() {
  if [ -n "${DEMO_SIM_PID:-}" ]; then
    kill "$DEMO_SIM_PID" 2>/dev/null || true
    wait "$DEMO_SIM_PID" 2>/dev/null || true
  fi
  if [ -n "${DEMO_DIR:-}" ] && [ -z "${MORVASK_KEEP_DEMO:-}" ]; then
    rm -rf "$DEMO_DIR"
  fi
}

# demo_start ROOT [BUILD]: ROOT is the project folder, BUILD its build folder (default ROOT/build), built.
# DEMO_SOURCE=api reads the listings through the simulator's eBay API with its developer keys (given in the
# environment, as morvask-cli and the program take them) and stores that choice in the demo's settings.
demo_start() {
  local root=$1
  local build=${2:-$1/build}
  local cli="$build/src/cli/morvask-cli"
  DEMO_DIR=$(mktemp -d "${TMPDIR:-/tmp}/morvask-demo.XXXXXX")
  trap demo_stop EXIT
  trap 'exit 130' INT TERM
  export MORVASK_HOME="$DEMO_DIR/home" XDG_CONFIG_HOME="$DEMO_DIR/config"
  unset MORVASK_HOSTS
  mkdir -p "$MORVASK_HOME" "$XDG_CONFIG_HOME"
  cp "$build"/src/app/*.wav "$MORVASK_HOME"/ 2>/dev/null || true

  "$build/sim/ebay-sim" --port 0 --scenario "$root/sim/scenarios/demo.json" \
    >"$DEMO_DIR/sim.out" 2>"$DEMO_DIR/sim.err" &
  DEMO_SIM_PID=$!
  DEMO_URL=
  for _ in $(seq 100); do
    DEMO_URL=$(head -n 1 "$DEMO_DIR/sim.out" 2>/dev/null || true)
    [ -n "$DEMO_URL" ] && break
    kill -0 "$DEMO_SIM_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$DEMO_URL" ]; then
    echo "run: the eBay simulator did not start:" >&2
    cat "$DEMO_DIR/sim.err" >&2
    return 1
  fi

  local source=${DEMO_SOURCE:-pages}
  if [ "$source" = api ]; then
    export MORVASK_EBAY_CLIENT_ID=sim-client MORVASK_EBAY_CLIENT_SECRET=sim-secret
    mkdir -p "$XDG_CONFIG_HOME/Morvask"
    printf '[eBayAPI]\nListingSource=api\n' >>"$XDG_CONFIG_HOME/Morvask/Hollin.ini"
  fi

  local file="$MORVASK_HOME/Auctions.dat"
  "$cli" add "$file" 4100000001 4100000002 4100000003 4100000004 4100000005 4100000006 4100000007 \
    4100000008 4100000009 4100000010 --hosts "$DEMO_URL" --source "$source" >/dev/null
  # The demo bidder outbids the current high bidder's maximum, so the snipe wins.
  MORVASK_PASSWORD=demo "$cli" snipe "$file" 4100000001 --amount 60.00 --user demo_buyer --before 8 \
    --hosts "$DEMO_URL" --source "$source" >/dev/null
}
