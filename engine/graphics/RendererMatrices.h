// Inside the renderer: what its matrix stack offers the rest of it.
#pragma once

namespace Tolva {

namespace Renderer {

// Back to no transform: the stack's first entry, the identity projection.
void ResetMatrices();

} // namespace Renderer

} // namespace Tolva
