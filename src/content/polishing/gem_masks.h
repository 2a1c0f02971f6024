// The dirt and clean masks of each gem, made in code from the gem's target
// shape: its texture-coordinate triangles are rasterised into the mask, so
// the grime lies exactly on the facets and nowhere else. The clean mask is
// fully transparent (no dirt). Masks are made once per run and only read.
#pragma once

#include <memory>
#include <vector>

#include "content/polishing/polishing_data.h"
#include "platform/graphics/mesh.h"
#include "platform/graphics/texture.h"

namespace content {

struct GemMasks {
    std::shared_ptr<platform::Texture> dirt;   // shared by every level: read, never written
    std::shared_ptr<platform::Texture> clean;
    float coverage = 0;  // share of mask pixels that carry dirt, 0..1
};

// Pixels whose centre lies in a texture-coordinate triangle of `target`,
// grown by one pixel so that bilinear filtering at facet edges stays dirty.
std::vector<bool> RasteriseUvs(const platform::Mesh& target, int width, int height);
GemMasks BuildGemMasks(const platform::Mesh& target, const GemPolishing& spec);

// The masks of every gem of the catalogue, in catalogue order.
std::vector<GemMasks> BuildGemMaskCatalog(const PolishingData& data);
// The same for the game's data file, made once per run.
const std::vector<GemMasks>& GameGemMasks();

inline constexpr const char* kGemMasksEntry = "gem_masks";

}  // namespace content
