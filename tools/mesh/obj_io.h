// Wavefront OBJ in and out, for the mesh tool and its tests. Reads v, vt, vn
// and f (corners v, v/vt, v//vn or v/vt/vn, indices from 1 or counted back
// from -1; polygons fanned into triangles, each distinct triplet one vertex
// in order of first appearance) and up to two materials, which become
// submeshes 0 and 1 in order of first `usemtl`. A corner without a texture
// coordinate gets (0, 0); one without a normal gets the normalized sum of
// the faces around its position (weighted by area), which is what a cut
// needs to wind its pieces. It ignores groups, smoothing and material
// libraries, and reads no lines or points.
//
// Every number must lie within +-1e18: the cutter squares differences of
// coordinates (edge lengths, the joining tolerance, the bounds measure), and
// below sqrt(FLT_MAX / 12), about 5e18, none of those can overflow; 1e18
// leaves room and is far beyond any mesh the game draws. Errors quote at most
// 80 characters of the text they are about.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "platform/graphics/mesh.h"

namespace objio {

// A file that cannot be read as a mesh: where, and what is wrong.
class ObjError : public std::runtime_error {
public:
    ObjError(std::string file, int line, std::string problem);
    const std::string& File() const { return file_; }
    int Line() const { return line_; }  // 1-based; 0 when the file as a whole is the problem
    const std::string& Problem() const { return problem_; }

private:
    std::string file_;
    int line_;
    std::string problem_;
};

// Parses OBJ text; `fileName` only labels errors. Throws ObjError.
platform::Mesh ParseObj(std::istream& in, const std::string& fileName);
// Reads an OBJ file. Throws ObjError, also when the file cannot be opened.
platform::Mesh ReadObj(const std::string& path);

// Writes positions, texture coordinates and normals one per vertex, then the
// faces of submesh 0 under `usemtl submesh0` and of submesh 1 under
// `usemtl submesh1`. Floats are written so that they read back exactly.
void WriteObj(std::ostream& out, const platform::Mesh& mesh);
// False when the file cannot be written.
bool WriteObjFile(const std::string& path, const platform::Mesh& mesh);

}  // namespace objio
