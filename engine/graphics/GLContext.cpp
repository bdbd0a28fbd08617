#include "engine/graphics/GLContext.h"

#include "engine/core/Input.h"

#include <GL/gl.h>

namespace Tolva {

namespace {
SwapBuffersFunction g_swap = nullptr;
void *g_swapUser = nullptr;
} // namespace

void SetSwapBuffersFunction(SwapBuffersFunction swap, void *user)
{
    g_swap = swap;
    g_swapUser = user;
}

void SetClearColor(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
}

void ClearBuffers()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void SwapGLBuffers()
{
    if (g_swap != nullptr) {
        g_swap(g_swapUser);
    }
}

void SetViewport(int panelWidth, int panelHeight, float aspect)
{
    int width = static_cast<int>(static_cast<float>(panelHeight) * aspect);
    int height = panelHeight;
    if (width > panelWidth) {
        width = panelWidth;
        height = static_cast<int>(static_cast<float>(panelWidth) / aspect);
    }
    if (width == 0) {
        width = 1;
    }
    if (height == 0) {
        height = 1;
    }
    const int left = (panelWidth - width) / 2;
    const int bottom = (panelHeight - height) / 2;
    SetView(left, bottom, width, height);
    glViewport(left, bottom, width, height);
}

} // namespace Tolva
