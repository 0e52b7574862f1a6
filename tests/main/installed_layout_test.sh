#!/bin/sh
# Installs the build into a scratch prefix and checks where the files went and
# that the installed program finds its desktop module there, also once the
# whole tree is moved, and says so in one line when the module is gone.
#   installed_layout_test.sh CMAKE BUILD_DIR [SANITIZED]
set -eu
cmake=$1
build=$2
sanitized=${3:-OFF}
scratch=$(mktemp -d /tmp/morvel-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$scratch/first" >/dev/null

# What a desktop run says once the module is loaded: the module itself refuses to start without
# a display. A module that cannot be loaded says so instead.
loaded="morvel: cannot open a display for the desktop interface (MORVEL_UI=terminal or MORVEL_UI=script runs without one)"
start_desktop() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM MORVEL_UI=qt "$1/bin/morvel" </dev/null 2>&1 >/dev/null || true
}

modules=$(cd "$scratch/first" && find . -name 'morvel-qt.so')
case $modules in
  ./lib/morvel/morvel-qt.so | ./lib/*-*/morvel/morvel-qt.so) ;;
  *) fail "the desktop module is at '$modules', not in a private library folder" ;;
esac
[ -x "$scratch/first/bin/morvel" ] || fail "no bin/morvel"
[ ! -e "$scratch/first/bin/morvel-qt.so" ] || fail "the desktop module is beside the program"
for file in share/man/man1/morvel.1.gz share/doc/morvel/copyright share/doc/morvel/README.md.gz \
  share/applications/com.quenlith.morvel.desktop share/metainfo/com.quenlith.morvel.metainfo.xml \
  share/icons/hicolor/scalable/apps/morvel.svg share/icons/hicolor/48x48/apps/morvel.png; do
  [ -f "$scratch/first/$file" ] || fail "no $file"
done

said=$(start_desktop "$scratch/first")
[ "$said" = "$loaded" ] || fail "installed: $said"

mv "$scratch/first" "$scratch/moved"
said=$(start_desktop "$scratch/moved")
[ "$said" = "$loaded" ] || fail "moved: $said"

rm "$scratch/moved/$modules"
said=$(start_desktop "$scratch/moved")
case $said in
  "morvel: the desktop interface cannot be loaded: "*morvel-qt.so*) ;;
  *) fail "without the module: $said" ;;
esac
[ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] || fail "more than one line without the module"

# Without its own path (no /proc) the program looks for no module at all, rather than at paths
# relative to the current folder. Needs a mount namespace of its own (root).
# A sanitizer's run-time reads its options and its leak check from /proc, so
# only a plain build can run without it.
if [ "$sanitized" = ON ]; then
  echo "skipped the check without /proc: the sanitizers need /proc"
elif unshare -m true 2>/dev/null; then
  said=$(unshare -m sh -c 'umount -l /proc &&
    env -u WAYLAND_DISPLAY DISPLAY=:99 MORVEL_UI=qt "$1" </dev/null 2>&1 >/dev/null' sh \
    "$scratch/moved/bin/morvel" || true)
  [ "$said" = "morvel: the desktop interface cannot be loaded: the program's own path is unknown" ] ||
    fail "without /proc: $said"
else
  echo "skipped the check without /proc: no mount namespace can be made here"
fi

[ "$failures" -eq 0 ] && echo "installed layout: every check passed"
