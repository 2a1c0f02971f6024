// OBJ writing; see the header.
#include <charconv>
#include <fstream>
#include <ostream>
#include <vector>

#include "mesh/obj_io.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

namespace objio {
namespace {

void Put(std::ostream& out, float value) {
    char buffer[32];
    // Without a precision argument, to_chars picks the shortest digits that still parse to the
    // same float, so 0.1f becomes 0.1, whatever the stream's locale or precision.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, end - buffer);
}

// One "v", "vt" or "vn" line.
template <std::size_t N>
void PutLine(std::ostream& out, const char* kind, const float (&values)[N]) {
    out << kind;
    for (const float value : values) {
        out << ' ';
        Put(out, value);
    }
    out << '\n';
}

}  // namespace

void WriteObj(std::ostream& out, const Mesh& mesh) {
    out << "# written by glintora-mesh\n";
    for (const Vector3& p : mesh.Positions()) PutLine(out, "v", {p.x, p.y, p.z});
    for (const Vector2& uv : mesh.Uvs()) PutLine(out, "vt", {uv.x, uv.y});
    for (const Vector3& n : mesh.Normals()) PutLine(out, "vn", {n.x, n.y, n.z});
    // An empty submesh still gets its usemtl line, so ParseObj counts two materials and returns
    // two submeshes.
    for (int s = 0; s < 2; ++s) {
        out << "usemtl submesh" << s << '\n';
        const std::vector<int>& list = mesh.Submesh(s);
        // Adding to t, not subtracting from the unsigned size, keeps an empty list from wrapping;
        // of 7 indices, the last is dropped.
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            out << 'f';
            for (std::size_t c = 0; c < 3; ++c) {
                // One number serves all three lists, so they must be equally long; vertex 0
                // becomes 1/1/1.
                const int i = list[t + c] + 1;
                out << ' ' << i << '/' << i << '/' << i;
            }
            out << '\n';
        }
    }
}

bool WriteObjFile(const std::string& path, const Mesh& mesh) {
    std::ofstream out(path);
    if (!out) return false;
    WriteObj(out, mesh);
    // Closing flushes the buffer, so a late write failure shows in the state tested next.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace objio
