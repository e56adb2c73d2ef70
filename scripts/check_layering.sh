#!/usr/bin/env bash
# Fails when a source file outside platform/ and tests/ includes a header of a library that
# only the platform layer may use: SDL2, SDL2_mixer, Xlib, OpenGL (epoxy), assimp, FreeType,
# fontconfig, FluidSynth, libjpeg-turbo. Registered as a test, so the suite fails with it.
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

if [ -n "$found" ]; then
  echo "$found"
  echo "$(printf '%s\n' "$found" | wc -l) includes of platform-only library headers outside platform/ and tests/"
  exit 1
fi
echo "No platform-only library header is included outside platform/ and tests/."
