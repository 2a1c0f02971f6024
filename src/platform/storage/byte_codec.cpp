/*
 * Turns meshes and textures into flat bytes and back. The bytes carry no field tags, so each
 * reader must take the fields in exactly the order its writer put them. Readers check counts and
 * sizes before filling the object, and return null when something does not fit.
 */
#include "platform/storage/byte_codec.h"

namespace platform {

void WriteMesh(ByteWriter& w, const platform::Mesh& m) {
    w.Text(m.Name());
    w.List(m.Positions());
    w.List(m.Normals());
    w.List(m.Uvs());
    w.U32(static_cast<std::uint32_t>(m.SubmeshCount()));
    for (int i = 0; i < m.SubmeshCount(); ++i) w.List(m.Submesh(i));
}

std::shared_ptr<platform::Mesh> ReadMesh(ByteReader& r) {
    auto m = std::make_shared<platform::Mesh>(r.Text());
    auto positions = r.List<platform::Vector3, platform::VertexList<platform::Vector3>>();
    auto normals = r.List<platform::Vector3, platform::VertexList<platform::Vector3>>();
    auto uvs = r.List<platform::Vector2, platform::VertexList<platform::Vector2>>();
    std::uint32_t submeshes = r.U32();
    // Checked before the loop because a failed reader keeps returning empty lists: a damaged count
    // could otherwise add billions of them.
    if (!r.Ok() || submeshes > 64) return nullptr;
    std::vector<std::vector<int>> lists;
    for (std::uint32_t i = 0; i < submeshes; ++i) lists.push_back(r.List<int>());
    if (!r.Ok()) return nullptr;
    // Every index must name a vertex: a damaged list never reaches a renderer.
    for (const auto& list : lists) {
        // Indices come in threes, one triangle each: a list of 7 is refused, an empty one passes.
        if (list.size() % 3 != 0) return nullptr;
        for (int k : list)
            if (k < 0 || static_cast<std::size_t>(k) >= positions.size()) return nullptr;
    }
    // Normals and uvs run parallel to positions, one per vertex.
    if (normals.size() != positions.size() || uvs.size() != positions.size()) return nullptr;
    m->SetPositions(std::move(positions));
    m->SetNormals(std::move(normals));
    m->SetUvs(std::move(uvs));
    m->SetSubmeshCount(static_cast<int>(submeshes));
    for (std::uint32_t i = 0; i < submeshes; ++i) m->SetSubmesh(static_cast<int>(i), std::move(lists[i]));
    return m;
}

void WriteTexture(ByteWriter& w, const platform::Texture& t) {
    w.Text(t.Name());
    w.U32(static_cast<std::uint32_t>(t.Width()));
    w.U32(static_cast<std::uint32_t>(t.Height()));
    w.List(t.Raw());
}

std::shared_ptr<platform::Texture> ReadTexture(ByteReader& r) {
    std::string name = r.Text();
    std::uint32_t width = r.U32(), height = r.U32();
    auto pixels = r.List<platform::Color32>();
    // The pixel list carries its own count, which must agree with the size: 4 by 3 needs 12
    // pixels. Widening to size_t comes before the multiplication.
    if (!r.Ok() || width == 0 || height == 0 || width > 16384 || height > 16384 ||
        pixels.size() != static_cast<std::size_t>(width) * height)
        return nullptr;
    auto t = std::make_shared<platform::Texture>(static_cast<int>(width), static_cast<int>(height), std::move(name));
    t->MutableRaw() = std::move(pixels);
    return t;
}

}  // namespace platform
