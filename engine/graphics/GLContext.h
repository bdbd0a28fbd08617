// The process-wide GL side of the screen: clearing, buffer swaps through the
// window system, and the letterboxed view the game is drawn in.
#pragma once

namespace Tolva {

// The window system's buffer swap; the host installs it once its context exists.
using SwapBuffersFunction = void (*)(void *user);
void SetSwapBuffersFunction(SwapBuffersFunction swap, void *user);

void SetClearColor(float r, float g, float b, float a);
// Clears the colour, depth and stencil buffers.
void ClearBuffers();
void SwapGLBuffers();
// Fits the largest rectangle of the given aspect (width / height) into the
// panel, centred, stores it as the view and applies it as the GL viewport.
void SetViewport(int panelWidth, int panelHeight, float aspect);

} // namespace Tolva
