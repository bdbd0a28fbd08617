// OpenGL ES 2.0 (WebGL 1) in the browser: Emscripten links its entry points
// directly, so there is nothing to load, and anything outside ES 2.0 fails to
// compile here instead of failing in GL.
#include "engine/graphics/GLApi.h"

namespace Tolva {

const GLCapabilities &GLCaps()
{
    static const GLCapabilities caps = {true, "#version 100\nprecision mediump float;\n", true};
    return caps;
}

bool LoadGLEntryPoints(GLEntryLookup)
{
    return true;
}

void GLDepthRange(float nearDepth, float farDepth)
{
    glDepthRangef(nearDepth, farDepth);
}

void GLDisableMultisample()
{
}

void GLTextureMipmapsAtUpload(bool)
{
}

void GLTextureAnisotropy(float)
{
}

void GLMakeMipmapsAfterUpload()
{
    glGenerateMipmap(GL_TEXTURE_2D);
}

} // namespace Tolva
