/*
 * Overrides only the mesh hit test, combining two effect flags.
 */
#include "battle/MissileLauncher.h"

void CMissileLauncher::HitTestMesh(const plat::Mesh* mesh) { HitMesh(mesh, kPuff | kSound); }
