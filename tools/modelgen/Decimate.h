// Reducing a mesh's triangle count while keeping its shape: edge collapses
// ordered by the quadric error of the planes around each vertex.
#pragma once

#include "Mesh.h"
#include "Sdf.h"

namespace ModelGen {

// Collapses edges until the mesh has at most `targetTriangles` triangles or
// the next collapse would move the surface by more than `maxError` (model
// units). Open borders are kept in place; no collapse flips a triangle or
// makes the surface non-manifold. Normals are dropped (the caller makes
// them again).
void Decimate(Mesh &mesh, size_t targetTriangles, double maxError);

// Pulls every vertex onto the surface f = 0 and sets its normal from the
// gradient of f.
void FitToSurface(Mesh &mesh, const Field &f, double step);

// Drops the triangles that lie wholly inside the solid `inside` < -margin
// (hidden by another solid) and the vertices no triangle uses any more.
void DropHidden(Mesh &mesh, const Field &inside, double margin);

// Leans every normal towards +y by `amount` (0: unchanged) and renormalises:
// a soft fill that keeps sides facing away from the light from going black.
void BendNormalsUp(Mesh &mesh, double amount);

} // namespace ModelGen
