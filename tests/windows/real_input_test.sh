#!/usr/bin/env bash
# The program under Wine driven by real input events on the X display: typed
# criteria over a Windows path, Search, the results window, Expand, Edit File
# with a recording editor, Esc. Runs inside tools/test-windows (Xvfb, a fresh
# WINEPREFIX). Every wait polls for what it waits for, with a bound.
#   real_input_test.sh path/to/morvel.exe path/to/print_argv.exe
set -euo pipefail
program=$1
recorder=$2
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/tree/deeper" "$work/tree/old.src"
printf 'one\nneedle here\n' >"$work/tree/deeper/found file.txt"
printf 'needle\n' >"$work/tree/old.src/skipped.txt"
printf 'none\n' >"$work/tree/plain.txt"
windows_path() { echo "Z:${1//\//\\}"; }

# Runs a command ten times a second until it succeeds; fails after SECONDS.
poll() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

shown_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 | grep .
}

window_named() {
  if ! poll 30 shown_window "$1" >/dev/null; then
    echo "no window named $1" >&2
    exit 1
  fi
  shown_window "$1"
}

editor_ran() { [[ -s $work/argv.txt ]]; }
ended() { ! kill -0 "$app" 2>/dev/null; }

# The editor is a program that records its arguments.
wine reg add 'HKCU\Software\Quenlith\morvel\List Files Dialog' /v Editor /t REG_SZ \
  /d "$(windows_path "$recorder")" /f >/dev/null 2>&1

MORVEL_ARGV_OUT=$(windows_path "$work/argv.txt") wine "$program" >/dev/null 2>&1 &
app=$!
criteria=$(window_named "Morvel - version 1.0b1")
xdotool windowfocus --sync "$criteria"
# Directory, Search Subdirectories, pattern, search text; Enter is Search.
# The window takes the events in the order they were sent.
xdotool type --delay 30 "$(windows_path "$work/tree")"
xdotool key Tab space Tab
xdotool type --delay 30 "*.txt"
xdotool key Tab
xdotool type --delay 30 "needle"
xdotool key Return

results=$(window_named "Files Matching Pattern")
xdotool windowfocus --sync "$results"
# The only file found is expanded (Expand is the default button), then Edit
# File starts the editor on it. The search lists the file a moment after the
# window shows; until then Home selects nothing, Enter finds nothing to expand
# and Edit File stays disabled, so the keys are sent again until the editor ran.
for _ in $(seq 10); do
  xdotool key Home Return Home alt+e
  poll 3 editor_ran && break
done
xdotool key Escape
if ! poll 10 ended; then
  echo "the program did not end after Esc" >&2
  exit 1
fi
expected="$(windows_path "$work/tree/deeper/found file.txt")"
recorded=$(tr -d '\r' <"$work/argv.txt" 2>/dev/null || true)
if [[ $recorded != "$expected" ]]; then
  echo "the editor was given [$recorded], not [$expected]" >&2
  exit 1
fi
