/*
 * Brings a current GL context to the state the renderer draws from, and lets go of it or rebuilds
 * it when it is lost. An installed lookup is used by PrepareGL, which forgets cached answers
 * before starting the renderer; LoseGL and RestoreGL walk the resource registry around that same
 * path. View, scissor, clear and swap calls pass through to Renderer, with SetScissor relying on
 * the view that SetViewport stored. Upload checks and the texture-size test keep their answers in
 * file-level variables that belong to one context.
 */
#include "engine/graphics/GLContext.h"

#include "engine/core/Input.h"
#include "engine/data/Resources.h"
#include "engine/graphics/GLApi.h"
#include "engine/graphics/Renderer.h"

#include <cstring>

namespace Tolva {

namespace {

SwapBuffersFunction g_swap = nullptr;
void *g_swapUser = nullptr;
// -1 not tested yet, 0 not supported, 1 supported.
int g_nonPowerOfTwo = -1;
// The widest texture side GL takes, asked once per context (0 not yet).
int g_maxTextureSide = 0;

GLEntryLookup g_lookup = nullptr;

} // namespace

const char *PrepareGL()
{
    g_nonPowerOfTwo = -1;
    g_maxTextureSide = 0;
    if (!LoadGLEntryPoints(g_lookup)) {
        return nullptr;
    }
    const GLubyte *version = glGetString(GL_VERSION);
    if (version == nullptr) {
        return nullptr;
    }
    GLDisableMultisample();
    glDisable(GL_DITHER);
    glHint(GL_GENERATE_MIPMAP_HINT, GL_FASTEST);
    // Rows are read tightly packed. At GL's default of 4, a row of 5 one-byte pixels would be
    // taken as 8 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without its shaders the renderer draws nothing: the context is given up,
    // and the game runs on as it does without one.
    if (!Renderer::Init()) {
        return nullptr;
    }
    return reinterpret_cast<const char *>(version);
}

void ReleaseGL()
{
    Renderer::Release();
    g_nonPowerOfTwo = -1;
}

namespace {

// The registry's entries whose objects hold GL textures.
bool HoldsTextures(const Resource *entry)
{
    return !entry->NotesOnly() && (entry->Kind() == ResourceKind_Texture || entry->Kind() == ResourceKind_Font);
}

} // namespace

void LoseGL()
{
    Resources *registry = Resources::Instance();
    for (unsigned i = 0; i < registry->Count(); ++i) {
        Resource *entry = (*registry)[i];
        if (HoldsTextures(entry)) {
            entry->Invalidate();
        }
    }
    ReleaseGL();
}

const char *RestoreGL()
{
    // A failed preparation returns before any entry is reloaded, so uploads only run on a context
    // that is ready.
    const char *version = PrepareGL();
    if (version == nullptr) {
        return nullptr;
    }
    Resources *registry = Resources::Instance();
    for (unsigned i = 0; i < registry->Count(); ++i) {
        Resource *entry = (*registry)[i];
        if (HoldsTextures(entry)) {
            entry->Reload();
        }
    }
    return version;
}

void SetGLEntryLookup(GLEntryLookup lookup)
{
    // Kept across contexts: it has to be set before PrepareGL, and RestoreGL uses it again.
    g_lookup = lookup;
}

void SetSwapBuffersFunction(SwapBuffersFunction swap, void *user)
{
    g_swap = swap;
    g_swapUser = user;
}

void SwapGLBuffers()
{
    // Flushed even with no swap installed, and before the swap so that pending drawing lands in
    // this frame.
    Renderer::Flush();
    if (g_swap != nullptr) {
        g_swap(g_swapUser);
    }
}

void SetClearColor(float r, float g, float b, float a)
{
    Renderer::SetClearColour(r, g, b, a);
}

void ClearBuffers()
{
    Renderer::BeginFrame();
    Renderer::Clear();
}

void SetViewport(int panelWidth, int panelHeight, float aspect)
{
    // Products and quotients in double precision: the float aspect 16/9 lies
    // slightly above the exact ratio, so a 640-pixel width gives 359 lines.
    int width = static_cast<int>(panelHeight * static_cast<double>(aspect));
    int height = panelHeight;
    if (width > panelWidth) {
        width = panelWidth;
        height = static_cast<int>(panelWidth / static_cast<double>(aspect));
    }
    // A panel side of 0 gives 0 here; the view keeps at least one pixel each way.
    if (width == 0) {
        width = 1;
    }
    if (height == 0) {
        height = 1;
    }
    // A 1000 x 480 panel at 16/9 gives 853 x 480, so left is 73 and bottom 0; the odd pixel falls
    // on the right.
    const int left = (panelWidth - width) / 2;
    const int bottom = (panelHeight - height) / 2;
    SetView(left, bottom, width, height);
    Renderer::SetViewport(left, bottom, width, height);
}

void SetScissor(float left, float top, float width, float height)
{
    const View &view = GetView();
    const float vl = static_cast<float>(view.left);
    const float vb = static_cast<float>(view.bottom);
    const float vw = static_cast<float>(view.width);
    const float vh = static_cast<float>(view.height);
    const int boxHeight = static_cast<int>(vh * height);
    const int boxWidth = static_cast<int>(vw * width);
    const int boxX = static_cast<int>(vl + vw * left);
    // The rectangle's top-left origin turned into GL's bottom-left one.
    const int boxY = static_cast<int>(vb + vh - (vh * height + vh * top));
    // With a view of 640 x 359 at (0, 60), the rectangle 0.25, 0.25, 0.5, 0.5 becomes x 160, y
    // 149, 320 x 179, each value cut to whole pixels on its own.
    Renderer::SetScissorBox(boxX, boxY, boxWidth, boxHeight);
}

void ClearGLErrors()
{
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void BeginUploadCheck()
{
    if (!GLCaps().errorsWait) {
        // An error left by an earlier call would otherwise be blamed on this upload.
        ClearGLErrors();
    }
}

bool UploadFailed(int width, int height)
{
    if (!GLCaps().errorsWait) {
        return glGetError() != GL_NO_ERROR;
    }
    if (g_maxTextureSide == 0) {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        // If the query yields nothing the limit stays 0: any upload with a positive side counts as
        // failed, and the next check asks again.
        g_maxTextureSide = side > 0 ? side : 0;
    }
    return width > g_maxTextureSide || height > g_maxTextureSide;
}

bool ExtensionListHas(const char *extensions, const char *name)
{
    if (extensions == nullptr || name == nullptr || name[0] == 0) {
        return false;
    }
    const size_t length = std::strlen(name);
    // Searching "GL_EXT_texture" in "GL_EXT_texture3D GL_EXT_texture" first hits the longer name,
    // whose next character is '3'; the search resumes one character on and finds the whole word.
    for (const char *at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == 0;
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

bool SupportsNonPowerOfTwo()
{
    if (GLCaps().es) {
        // ES 2.0 makes textures of any size (without mipmaps and repeating).
        g_nonPowerOfTwo = 1;
    }
    if (g_nonPowerOfTwo == -1) {
        const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
        if (extensions == nullptr) {
            return false; // asked again next time
        }
        if (ExtensionListHas(extensions, "GL_APPLE_texture_2D_limited_npot") ||
            ExtensionListHas(extensions, "GL_ARB_texture_non_power_of_two")) {
            g_nonPowerOfTwo = 1;
        } else {
            // Probe: try to define a texture of 258 x 258.
            GLuint probe = 0;
            glGenTextures(1, &probe);
            Renderer::BindTextureNow(probe);
            // No mipmaps and no repeating, so the probe asks only for what limited support offers.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            GLTextureMipmapsAtUpload(false);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            ClearGLErrors();
            // 258 lies between 256 and 512; the null data defines storage without sending pixels.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 258, 258, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            g_nonPowerOfTwo = glGetError() == GL_NO_ERROR ? 1 : 0;
            glDeleteTextures(1, &probe);
            // GL may hand the freed name to a later texture, so the renderer has to hear that this
            // one is gone.
            Renderer::TextureDeleted(probe);
        }
    }
    return g_nonPowerOfTwo > 0;
}

bool SupportsMipmappedNonPowerOfTwo()
{
    return false;
}

void OverrideNonPowerOfTwoSupport(int result)
{
    // Lasts until PrepareGL or ReleaseGL sets it back to -1, so call it after the context is
    // prepared.
    g_nonPowerOfTwo = result;
}

} // namespace Tolva
