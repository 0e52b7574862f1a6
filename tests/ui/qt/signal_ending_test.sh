#!/usr/bin/env bash
# The desktop front end on an X display (Xvfb), driven by real input events:
# SIGINT, SIGTERM or SIGHUP while the results window, or the open-file dialog
# over it, is open ends the program as Cancel would. It ends by that signal,
# nothing is saved that Cancel would not save, and the settings are back in
# registry.sqlite itself: no registry.sqlite-wal is left, and a copy of the
# one file holds the search.
#   signal_ending_test.sh path/to/morvel
set -euo pipefail
program=$1
for tool in xvfb-run xdotool sqlite3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/ensure-deps --screenshots)"
    exit 77
  fi
done
if [[ -z ${SIGNAL_ENDING_ON_DISPLAY:-} ]]; then
  export SIGNAL_ENDING_ON_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM
# With job control a background program does not start with SIGINT ignored.
set -m

work=$(mktemp -d)
app=
trap '[[ -n $app ]] && kill -KILL "$app" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/tree"
printf 'needle\n' >"$work/tree/a.txt"

# Waits for a visible window whose name matches, up to $2 tenths of a second (300).
window_named() {
  for _ in $(seq "${2:-300}"); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [[ -n $id ]]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}

failures=0
fail() {
  echo "FAIL ($case): $*" >&2
  failures=$((failures + 1))
}

for signal in INT TERM HUP; do
  for place in results open-file; do
    case="SIG$signal in the $place window"
    config="$work/config-$signal-$place"
    database="$config/Quenlith/registry.sqlite"
    # Keys typed before the window has taken the focus are lost on a loaded
    # machine: a start whose search never shows is tried again, from scratch.
    results=
    for _ in 1 2 3; do
      rm -rf "$config"
      MORVEL_UI=qt XDG_CONFIG_HOME="$config" "$program" >/dev/null 2>"$work/errors" &
      app=$!
      criteria=$(window_named "Morvel - version 1.0b1")
      xdotool windowfocus --sync "$criteria"
      xdotool type --delay 20 "$work/tree"
      xdotool key Tab Tab
      xdotool type --delay 20 "*.txt"
      xdotool key Tab
      xdotool type --delay 20 "needle"
      xdotool key Return
      results=$(window_named "Files Matching Pattern" 100) && break
      kill -KILL "$app"
      wait "$app" || true
      app=
    done
    [[ -n $results ]] || { fail "no search started"; continue; }
    if [[ $place == open-file ]]; then
      opened=
      for _ in 1 2 3 4 5; do
        xdotool windowfocus --sync "$results"
        xdotool key alt+b
        opened=$(window_named "^Open$" 20) && break
      done
      [[ -n $opened ]] || fail "the open-file dialog did not show"
    fi

    kill -"$signal" "$app"
    for _ in $(seq 150); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    status=0
    if kill -0 "$app" 2>/dev/null; then
      fail "still running after the signal"
      kill -KILL "$app"
    fi
    wait "$app" || status=$?
    app=
    expected=$((128 + $(kill -l "$signal")))
    [[ $status -eq $expected ]] || fail "exit status $status, not $expected"
    [[ ! -s $work/errors ]] || fail "standard error: $(cat "$work/errors")"
    [[ ! -e $database-wal ]] || fail "registry.sqlite-wal is left"
    cp "$database" "$work/copy.sqlite"
    saved=$(sqlite3 "$work/copy.sqlite" "SELECT CAST(data AS TEXT) FROM value WHERE name = 'Search Directory'")
    [[ $saved == "$work/tree" ]] || fail "a copy of registry.sqlite holds \"$saved\" as the start directory"
    editor=$(sqlite3 "$work/copy.sqlite" "SELECT count(*) FROM value WHERE name = 'Editor'")
    [[ $editor == 0 ]] || fail "the editor was saved"
    rm -f "$work/copy.sqlite"
  done
done
exit $((failures > 0))
