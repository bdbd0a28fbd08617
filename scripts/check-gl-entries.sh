#!/usr/bin/env bash
# Every GL entry point past GL 1.1 that the engine and the game call must be
# in the list the engine loads itself (engine/platform/desktop/GLApiDesktop.cpp); one
# missing would be a null pointer on the desktop. GLEW's header says which
# names are loaded pointers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
glew_header="${1:-/usr/include/GL/glew.h}"
used="$(grep -ohE '\bgl[A-Z][A-Za-z0-9]*\b' "$root"/engine/*/*.cpp "$root"/engine/*/*.h "$root"/engine/platform/desktop/*.cpp \
  "$root"/game/*.cpp "$root"/game/*.h | sort -u)"
loaded="$(grep -oE '^#define gl[A-Z][A-Za-z0-9]* GLEW_GET_FUN' "$glew_header" | awk '{print $2}' | sort -u)"
listed="$(grep -oE 'TOLVA_GL_ENTRY\([A-Za-z0-9]+\)' "$root/engine/platform/desktop/GLApiDesktop.cpp" | sed -E 's/TOLVA_GL_ENTRY\((.*)\)/gl\1/' | sort -u)"
# The browser build's own calls (OpenGL ES 2.0, in engine/platform/web/) are
# linked, not loaded, and not looked at here.
missing=()
for name in $(comm -12 <(echo "$used") <(echo "$loaded")); do
  grep -qx "$name" <<<"$listed" || missing+=("$name")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "GL entry points called but not in the engine's list (engine/platform/desktop/GLApiDesktop.cpp): ${missing[*]}" >&2
  exit 1
fi
echo "every GL entry point the engine calls is in its list"
