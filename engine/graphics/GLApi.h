// The engine's one door to OpenGL. On the desktop that is OpenGL 2.1 through
// GLEW's pointers; in the browser, OpenGL ES 2.0 (WebGL 1), linked directly.
// This header alone knows which (TOLVA_GLES, set by the browser build); what
// differs between the two is asked of GLCapabilities or done through the
// calls below, whose two implementations live in engine/platform/desktop/
// and engine/platform/web/ (CMake builds one of them).
#pragma once

#include "engine/graphics/GLContext.h"

#if defined(TOLVA_GLES)
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#else
#include <GL/glew.h>
#endif

namespace Tolva {

struct GLCapabilities {
    // OpenGL ES 2.0: any texture size without mipmaps or repeating, but
    // repeating and mipmaps need power-of-two sides.
    bool es;
    // The first lines of every shader: the language version (and in ES the
    // default precision).
    const char *shaderPrelude;
    // Reading GL's error flag waits until the GPU has done all the work sent
    // before it (WebGL: a round trip to the GPU process, which on a software
    // rasteriser may be shading a whole frame).
    bool errorsWait;
};
const GLCapabilities &GLCaps();

// Loads the entry points the engine calls on the context that is current:
// through the window system's lookup where there is one (or every entry
// point GLEW knows without one) on the desktop; nothing to load in the
// browser. Answers false when they cannot be loaded.
bool LoadGLEntryPoints(GLEntryLookup lookup);

// The range of depths drawn into (glDepthRange, under its ES name in the
// browser).
void GLDepthRange(float nearDepth, float farDepth);
// Multisampling off, where the context has a switch for it.
void GLDisableMultisample();
// On the texture bound now: whether mipmaps are made when it is uploaded
// (in ES they are made after it, by GLMakeMipmapsAfterUpload), and its
// anisotropic filtering (nothing in ES).
void GLTextureMipmapsAtUpload(bool on);
void GLTextureAnisotropy(float amount);
// After an upload to the bound texture with mipmaps wanted: ES makes them
// now; the desktop made them at the upload.
void GLMakeMipmapsAfterUpload();

} // namespace Tolva
