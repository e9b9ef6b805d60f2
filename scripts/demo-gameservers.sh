# The demo's two game servers, sourced by demo.sh (needs its "root", "build" and "pids").
#
# start_demo_game_servers: builds the native starter-gameserver (preset "native") and starts
#   it in the background on 127.0.0.1 and 127.0.0.2 at the demo build's game-server port
#   (7777 unless configured otherwise). Each prints one JSON line per event into
#   build/demo/gameserver-<address>.jsonl. They ask for a status report every 15 s and a
#   history report every 5 s, so the demo shows every kind of report while the demo game
#   client runs. With a DISPLAY the lines are also shown live in the terminal.
# show_demo_game_servers: prints what the game servers saw (the last lines of each log).

demo_gameserver_logs=()

start_demo_game_servers() {
  local native="$root/build/native" port address log
  echo "== demo: building the reference game server (preset native)"
  cmake --preset native >/dev/null
  cmake --build "$native" --target starter-gameserver -j "$(nproc)" >/dev/null
  port=$(sed -n 's/^VANTORA_SERVER_PORT:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  port=${port:-7777}
  for address in 127.0.0.1 127.0.0.2; do
    if (exec 3<>"/dev/tcp/$address/$port") 2>/dev/null; then
      echo "demo: $address:$port is taken by another program; no game server there" >&2
      continue
    fi
    log="$build/gameserver-$address.jsonl"
    "$native/tools/starter-gameserver/starter-gameserver" --address "$address" --port "$port" \
      --status-every 15 --history-every 5 </dev/null >"$log" 2>&1 &
    pids+=($!)
    demo_gameserver_logs+=("$log")
    if [ -n "${DISPLAY:-}" ]; then
      tail -n +1 -F --pid=$$ "$log" 2>/dev/null | sed -u "s/^/[game server $address] /" &
      pids+=($!)
    fi
  done
  echo "== demo: game servers on 127.0.0.1:$port and 127.0.0.2:$port (JSON lines: $build/gameserver-*.jsonl)"
}

show_demo_game_servers() {
  local log
  for log in "${demo_gameserver_logs[@]}"; do
    echo "== demo: $(basename "$log" .jsonl) saw ($(wc -l <"$log") events, the last 8):"
    tail -n 8 "$log" | cut -c 1-400 | sed 's/^/   /'
  done
}
