#!/usr/bin/env bash
# The program under Wine driven by real input events on the X display: typed
# criteria over a Windows path, Search, the results window, Expand, Edit File
# with a recording editor, Esc. Runs inside tools/test-windows (Xvfb, a fresh
# WINEPREFIX).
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

window_named() {
  for _ in $(seq 300); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [[ -n $id ]]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  echo "no window named $1" >&2
  exit 1
}

# The editor is a program that records its arguments.
wine reg add 'HKCU\Software\Quenlith\morvel\List Files Dialog' /v Editor /t REG_SZ \
  /d "$(windows_path "$recorder")" /f >/dev/null 2>&1

MORVEL_ARGV_OUT=$(windows_path "$work/argv.txt") wine "$program" >/dev/null 2>&1 &
app=$!
criteria=$(window_named "Morvel - version 1.0b1")
xdotool windowfocus --sync "$criteria"
sleep 0.5
# Directory, Search Subdirectories, pattern, search text; Enter is Search.
xdotool type --delay 30 "$(windows_path "$work/tree")"
xdotool key Tab space Tab
xdotool type --delay 30 "*.txt"
xdotool key Tab
xdotool type --delay 30 "needle"
sleep 0.3
xdotool key Return

results=$(window_named "Files Matching Pattern")
xdotool windowfocus --sync "$results"
sleep 2
# The only file found is expanded (Expand is the default button), then Edit
# File starts the editor on it.
xdotool key Home Return
sleep 0.5
xdotool key Home alt+e
for _ in $(seq 100); do [[ -s $work/argv.txt ]] && break; sleep 0.1; done
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "the program did not end after Esc" >&2
  exit 1
fi
expected="$(windows_path "$work/tree/deeper/found file.txt")"
recorded=$(tr -d '\r' <"$work/argv.txt" 2>/dev/null || true)
if [[ $recorded != "$expected" ]]; then
  echo "the editor was given [$recorded], not [$expected]" >&2
  exit 1
fi
