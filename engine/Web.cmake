# The engine in the browser. The same sources as on the desktop, except the
# few that speak to desktop libraries: each layer's web/ folder holds what
# stands in for them there (stb_image for libpng and libjpeg, stb_truetype
# behind the part of FreeType's interface the fonts use, the page's <audio>
# for GStreamer); WebGL 1 is OpenGL ES 2.0 through engine/graphics/GLApi.h and
# engine/platform/web/.
# OpenAL is Emscripten's own, over Web Audio; the effects come packed as Ogg
# Vorbis and stb_vorbis decodes them into its PCM.
list(REMOVE_ITEM TOLVA_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/graphics/Image.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/Song.cpp)
list(APPEND TOLVA_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/graphics/web/ImageWeb.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/graphics/web/FreeTypeWeb.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/web/SongWeb.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/web/SoundDecodeWeb.cpp)

# stb_vorbis's integer arithmetic can overflow on a damaged stream: compiled
# to wrap, which is defined, rather than left undefined.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/audio/web/SoundDecodeWeb.cpp PROPERTIES COMPILE_OPTIONS -fwrapv)

# Debian's libstb-dev; only its header folder, never the rest of /usr/include.
find_path(STB_INCLUDE_DIR stb_image.h stb_truetype.h PATHS /usr/include/stb
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb_image.h not found: install libstb-dev (scripts/setup.sh does)")
endif()

add_library(tolva STATIC ${TOLVA_SOURCES})
target_compile_options(tolva PRIVATE ${SNAPMAW_WARNINGS})
target_compile_definitions(tolva_core PUBLIC TOLVA_WEB)
target_compile_definitions(tolva PUBLIC TOLVA_GLES)
target_include_directories(tolva PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/graphics/web)
target_include_directories(tolva SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(tolva PUBLIC tolva_core)
target_link_options(tolva PUBLIC -lopenal)
