#!/usr/bin/env bash
# Fetches the display font (SIL Open Font License) from the npm registry and
# copies it, unmodified, with its licence into assets/fonts/. The font is a
# dependency, not part of the repository. Fails softly: without it the game
# draws its texts with the default font (DejaVu Sans).
set -uo pipefail

PACKAGE="@expo-google-fonts/lilita-one"
FONT="LilitaOne-Regular.ttf"

here="$(cd "$(dirname "$0")/.." && pwd)"
dest="$here/assets/fonts"

if [ -s "$dest/$FONT" ] && [ -s "$dest/OFL.txt" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "fetch-font: npm not found; the default font will be used" >&2
  exit 1
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

if ! (cd "$tmp" && npm pack --silent "$PACKAGE" >pack.log 2>&1); then
  echo "fetch-font: could not fetch $PACKAGE; the default font will be used" >&2
  exit 1
fi
tarball="$(ls "$tmp"/*.tgz 2>/dev/null | head -n 1)"
if [ -z "$tarball" ] || ! tar -xzf "$tarball" -C "$tmp"; then
  echo "fetch-font: could not unpack $PACKAGE" >&2
  exit 1
fi

# The package names the file after its weight (LilitaOne_400Regular.ttf);
# its font licence is LICENSE_FONT (LICENSE is the package's own).
font_src="$(find "$tmp/package" -type f \( -name "$FONT" -o -name 'LilitaOne_400Regular.ttf' \) | head -n 1)"
licence_src="$(find "$tmp/package" -maxdepth 2 -type f \( -name 'LICENSE_FONT' -o -iname 'OFL*.txt' \) | head -n 1)"
if [ -z "$font_src" ] || [ -z "$licence_src" ]; then
  echo "fetch-font: $PACKAGE holds no $FONT with a licence" >&2
  exit 1
fi

mkdir -p "$dest"
cp "$font_src" "$dest/$FONT.tmp" && mv "$dest/$FONT.tmp" "$dest/$FONT"
cp "$licence_src" "$dest/OFL.txt"
echo "fetch-font: installed $FONT from $PACKAGE"
