# The engine in the browser: the shared sources, platform/web/ and the stb
# decoders (engine/CMakeLists.txt lists them). WebGL 1 is OpenGL ES 2.0
# through engine/graphics/GLApi.h; OpenAL is Emscripten's own, over Web
# Audio, and the effects come packed as Ogg Vorbis that stb_vorbis decodes
# into its PCM; songs play on the page.
add_library(tolva STATIC ${TOLVA_SOURCES})
target_compile_options(tolva PRIVATE ${SNAPMAW_WARNINGS})
target_compile_definitions(tolva PUBLIC TOLVA_GLES)
target_include_directories(tolva SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(tolva PUBLIC tolva_core)
target_link_options(tolva PUBLIC -lopenal)
