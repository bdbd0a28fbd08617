// The browser build's stand-in for GLEW. WebGL 1 is OpenGL ES 2.0, whose
// entry points Emscripten links directly: there is nothing to load, and
// anything outside ES 2.0 fails to compile here instead of failing in GL.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#define GLEW_OK 0

inline GLboolean glewExperimental = GL_FALSE;

inline GLenum glewInit()
{
    return GLEW_OK;
}
