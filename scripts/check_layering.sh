#!/usr/bin/env bash
# Fails when a source file outside platform/ and tests/ includes a header of a library that
# only the platform layer may use: SDL2, SDL2_mixer, Xlib, OpenGL (epoxy), assimp, FreeType,
# fontconfig, FluidSynth, libjpeg-turbo; and when a source file includes a header of a folder
# that does not stand below its own. Registered as a test, so the suite fails with it.
#
# The floors, bottom first: platform/; engine/ and data/; script/; app/; battle/ and scenes/;
# tools/. A file includes from its own folder and from the floors below; not from a folder
# beside it on its floor, nor from above. tests/ may include anything. app/SceneTable.cpp,
# the one file that knows every scene, may include battle/ and scenes/.
# Usage: check_layering.sh [source root]   (default: the repository this script is in)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The library headers: <SDL*.h>, <SDL2/...>, <X11/...>, <GL/...>, <GLES...>, <epoxy/...>, <assimp/...>,
# <ft2build.h>, <freetype/...>, FreeType's FT_..._H macros, <fontconfig/...>, <fluidsynth...>,
# <turbojpeg.h>, <jpeglib.h>; in angle brackets or quotes.
headers='(SDL[^>"]*|X11/[^>"]*|GL/[^>"]*|GLES[^>"]*|epoxy/[^>"]*|assimp/[^>"]*|ft2build\.h|freetype2?/[^>"]*|fontconfig/[^>"]*|fluidsynth[^>"]*|turbojpeg\.h|jpeglib\.h)'
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*([<\"]${headers}[>\"]|FT_[A-Z0-9_]+_H)"

list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- .
  else
    find . -type f -not -path './.git/*' -not -path './build*' | sed 's|^\./||'
  fi
}

found=$(list_sources | { grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl)$' || true; } |
  { grep -v -E '^(platform|tests)/' || true; } |
  while IFS= read -r file; do
    if [ -f "$file" ]; then grep -H -n -E "$pattern" "$file" || true; fi
  done)

status=0
if [ -n "$found" ]; then
  echo "$found"
  echo "$(printf '%s\n' "$found" | wc -l) includes of platform-only library headers outside platform/ and tests/"
  status=1
else
  echo "No platform-only library header is included outside platform/ and tests/."
fi

# The floor of each folder; folders not listed (tests/, cmake/, ...) are not checked.
floor_of() {
  case $1 in
    platform) echo 0 ;;
    engine | data) echo 1 ;;
    script) echo 2 ;;
    app) echo 3 ;;
    battle | scenes) echo 4 ;;
    tools) echo 5 ;;
    *) echo "" ;;
  esac
}
# The one named exception: the file that knows every scene.
exception_of() {
  case $1 in
    app/SceneTable.cpp) echo "battle scenes" ;;
    *) echo "" ;;
  esac
}

upward=$(list_sources | { grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl)$' || true; } |
  while IFS= read -r file; do
    [ -f "$file" ] || continue
    folder=${file%%/*}
    own=$(floor_of "$folder")
    [ -n "$own" ] || continue
    allowed=$(exception_of "$file")
    { grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$file" || true; } |
      while IFS= read -r line; do
        target=$(printf '%s\n' "$line" | sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z]+)\/.*/\1/')
        [ "$target" = "$folder" ] && continue
        theirs=$(floor_of "$target")
        [ -n "$theirs" ] || continue
        [ "$theirs" -lt "$own" ] && continue
        case " $allowed " in *" $target "*) continue ;; esac
        echo "$file:$line ($folder/ does not stand above $target/)"
      done
  done)

if [ -n "$upward" ]; then
  echo "$upward"
  echo "$(printf '%s\n' "$upward" | wc -l) includes against the floors' direction"
  status=1
else
  echo "No include runs up or across the floors."
fi
exit $status
