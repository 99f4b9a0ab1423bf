#!/usr/bin/env bash
# Installs the program into a temporary prefix and lets the desktop's own tools judge what a file
# manager and a menu read: the desktop entry, the MIME type of ".tvlx" files and the icons.
# Usage: desktop_install_test.sh <build folder>. Exits 77 (skipped) only when a tool is missing.
set -euo pipefail

build=$1
for tool in desktop-file-validate update-desktop-database update-mime-database xdg-mime; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/setup-deps installs desktop-file-utils, shared-mime-info, xdg-utils)"
    exit 77
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
entry=$share/applications/TarvelNimbrel.Mirelune.desktop
[ -f "$entry" ] || fail "no desktop entry at $entry"

# Warnings count too: only hints (advice, not faults) may remain.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
if grep -v ': hint: ' <<<"$report" | grep -q .; then fail "desktop-file-validate: $report"; fi

# The program the entry starts is installed on the path of the prefix.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not installed in bin"

# The desktop looks only in the prefix, as it would in a user's own ~/.local.
export XDG_DATA_HOME=$share XDG_DATA_DIRS=$share XDG_CONFIG_HOME=$prefix/config XDG_CONFIG_DIRS=$prefix/config
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

# The MIME database compiles without a complaint and maps the extension to our type.
mime_report=$(update-mime-database "$share/mime" 2>&1) || fail "update-mime-database: $mime_report"
[ -z "$mime_report" ] || fail "update-mime-database: $mime_report"
grep -q '^[0-9]*:application/x-tarvel-mirelune:\*\.tvlx$' "$share/mime/globs2" \
  || fail "*.tvlx is not application/x-tarvel-mirelune in globs2"

# The desktop's own query names our entry as the default program for project files.
update-desktop-database "$share/applications"
default=$(xdg-mime query default application/x-tarvel-mirelune)
[ "$default" = TarvelNimbrel.Mirelune.desktop ] || fail "xdg-mime default is '$default'"

# Every icon the entry and the MIME type name exists as a square PNG of its folder's size.
icon=$(sed -n 's/^Icon=//p' "$entry")
count=0
for png in "$share"/icons/hicolor/*/apps/"$icon".png; do
  [ -f "$png" ] || fail "no icon $icon in hicolor"
  size=$(basename "$(dirname "$(dirname "$png")")")
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  width=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
  height=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
  [ "${width}x${height}" = "$size" ] || fail "$png is ${width}x${height}, not $size"
  count=$((count + 1))
done
[ "$count" -ge 3 ] || fail "only $count icon sizes installed"
grep -q "<icon name=\"$icon\"/>" "$share/mime/packages/TarvelNimbrel.Mirelune.xml" || fail "the MIME type names another icon"

echo "desktop entry, MIME type and $count icons pass"
