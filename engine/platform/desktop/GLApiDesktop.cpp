// OpenGL 2.1 on the desktop, through GLEW's pointers.
#include "engine/graphics/GLApi.h"

#include <cstring>

namespace Tolva {

namespace {

// GLEW looks for a GLX display even on an EGL context, where there is none;
// every entry point is loaded all the same.
constexpr GLenum kGlewNoGlxDisplay = 4;

// The entry points past GL 1.1 that the engine calls, loaded into GLEW's own
// pointers so that every caller (and the drawing benchmark's call counter)
// goes through them as before. scripts/check-gl-entries.sh keeps this list
// complete.
struct GLEntry {
    const char *name;
    void *slot; // the address of GLEW's pointer
};
#define TOLVA_GL_ENTRY(name) {"gl" #name, reinterpret_cast<void *>(&__glew##name)}
const GLEntry kGLEntries[] = {
    TOLVA_GL_ENTRY(AttachShader),     TOLVA_GL_ENTRY(BindAttribLocation),
    TOLVA_GL_ENTRY(BindBuffer),       TOLVA_GL_ENTRY(BufferData),
    TOLVA_GL_ENTRY(BufferSubData),    TOLVA_GL_ENTRY(CompileShader),
    TOLVA_GL_ENTRY(CreateProgram),    TOLVA_GL_ENTRY(CreateShader),
    TOLVA_GL_ENTRY(DeleteBuffers),    TOLVA_GL_ENTRY(DeleteProgram),
    TOLVA_GL_ENTRY(DeleteShader),     TOLVA_GL_ENTRY(DisableVertexAttribArray),
    TOLVA_GL_ENTRY(EnableVertexAttribArray), TOLVA_GL_ENTRY(GenBuffers),
    TOLVA_GL_ENTRY(GetProgramInfoLog), TOLVA_GL_ENTRY(GetProgramiv),
    TOLVA_GL_ENTRY(GetShaderInfoLog), TOLVA_GL_ENTRY(GetShaderiv),
    TOLVA_GL_ENTRY(GetUniformLocation), TOLVA_GL_ENTRY(LinkProgram),
    TOLVA_GL_ENTRY(ShaderSource),     TOLVA_GL_ENTRY(Uniform1f),
    TOLVA_GL_ENTRY(Uniform1i),        TOLVA_GL_ENTRY(Uniform3fv),
    TOLVA_GL_ENTRY(Uniform4fv),       TOLVA_GL_ENTRY(UniformMatrix3fv),
    TOLVA_GL_ENTRY(UniformMatrix4fv), TOLVA_GL_ENTRY(UseProgram),
    TOLVA_GL_ENTRY(VertexAttrib4f),   TOLVA_GL_ENTRY(VertexAttribPointer),
};
#undef TOLVA_GL_ENTRY

// Answers false when the lookup lacks any of them; GLEW then loads them all.
bool LoadEngineEntries(GLEntryLookup lookup)
{
    for (const GLEntry &entry : kGLEntries) {
        void (*function)() = lookup(entry.name);
        if (function == nullptr) {
            return false;
        }
        std::memcpy(entry.slot, &function, sizeof function);
    }
    return true;
}

} // namespace

const GLCapabilities &GLCaps()
{
    static const GLCapabilities caps = {false, "#version 110\n", false};
    return caps;
}

bool LoadGLEntryPoints(GLEntryLookup lookup)
{
    if (lookup != nullptr && LoadEngineEntries(lookup)) {
        return true;
    }
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    return status == GLEW_OK || status == kGlewNoGlxDisplay;
}

void GLDepthRange(float nearDepth, float farDepth)
{
    glDepthRange(nearDepth, farDepth);
}

void GLDisableMultisample()
{
    glDisable(GL_MULTISAMPLE);
}

void GLTextureMipmapsAtUpload(bool on)
{
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, on ? GL_TRUE : GL_FALSE);
}

void GLTextureAnisotropy(float amount)
{
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
}

void GLMakeMipmapsAfterUpload()
{
}

} // namespace Tolva
