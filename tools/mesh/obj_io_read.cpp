// OBJ reading; see the header. The fast path for the common lines is in
// obj_io_fast.h, the writer in obj_io_write.cpp.
#include "mesh/obj_io.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <vector>

#include "mesh/obj_io_fast.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

namespace objio {

ObjError::ObjError(std::string file, int line, std::string problem)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + problem),
      file_(std::move(file)),
      line_(line),
      problem_(std::move(problem)) {}

namespace {

// At most 80 characters of a piece of the file, for a message.
std::string Quote(std::string_view text) {
    constexpr std::size_t kLongest = 80;
    if (text.size() <= kLongest) return std::string(text);
    return std::string(text.substr(0, kLongest - 3)) + "...";
}

// Reads the text in large blocks and takes each line apart in place: no
// string per line, no token list per line, no corner list per face. Vertices
// are numbered by triplet; while every corner is i/i/i (what the tool itself
// writes) the read lists become the mesh's lists, so no second copy of the
// vertices is built and no triplet is looked up.
struct Triplet {
    int v, vt, vn;  // 0-based; -1 for a texture coordinate or normal the corner does not give
};

class Reader {
public:
    explicit Reader(std::string fileName) : file_(std::move(fileName)) {}

    Mesh Read(std::istream& in) {
        std::vector<char> block(1 << 20);
        std::size_t kept = 0;  // bytes of an unfinished line carried over
        while (true) {
            if (kept == block.size()) block.resize(block.size() * 2);  // a line longer than the block
            in.read(block.data() + kept, static_cast<std::streamsize>(block.size() - kept));
            const std::size_t got = static_cast<std::size_t>(in.gcount());
            const std::size_t filled = kept + got;
            const char* p = block.data();
            const char* end = p + filled;
            // Whole lines only; the rest waits for the next block.
            const char* last = static_cast<const char*>(memrchr(p, '\n', filled));
            const char* whole = last ? last + 1 : p;
            while (p < whole) p = NextLine(p, whole);
            kept = static_cast<std::size_t>(end - p);
            if (got == 0 || !in) {
                if (kept > 0) {
                    ++line_;
                    GeneralLine(std::string_view(p, kept));  // the last line has no line end
                }
                break;
            }
            std::memmove(block.data(), p, kept);
        }
        if (in.bad()) Fail(0, "cannot be read");

        Mesh mesh(file_);
        if (sameIndices_) {
            // The read lists become the mesh's: put in first-use order (when
            // faces did not use them in the order read), unused ones dropped.
            if (!inOrder_) {
                const std::vector<int> from = UsedInOrder();
                numbered_ = {};
                Gather(positions_, from);
                Gather(normals_, from);
                Gather(uvs_, from);
            }
            positions_.resize(outCount_);
            normals_.resize(outCount_);
            uvs_.resize(outCount_);
            mesh.SetPositions(std::move(positions_));
            mesh.SetNormals(std::move(normals_));
            mesh.SetUvs(std::move(uvs_));
        } else {
            MakeNormals();
            mesh.SetPositions(std::move(outPositions_));
            mesh.SetNormals(std::move(outNormals_));
            mesh.SetUvs(std::move(outUvs_));
        }
        mesh.SetSubmeshCount(materials_.size() > 1 ? 2 : 1);
        mesh.SetSubmesh(0, std::move(triangles_[0]));
        if (materials_.size() > 1) mesh.SetSubmesh(1, std::move(triangles_[1]));
        return mesh;
    }

private:
    [[noreturn]] void Fail(int line, const std::string& problem) const { throw ObjError(file_, line, problem); }
    [[noreturn]] void Fail(const std::string& problem) const { Fail(line_, problem); }

    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

    // Splits a line into the reused token list.
    void Split(std::string_view text) {
        tokens_.clear();
        const char* p = text.data();
        const char* end = p + text.size();
        while (true) {
            while (p < end && Space(*p)) ++p;
            if (p == end) return;
            const char* start = p;
            while (p < end && !Space(*p)) ++p;
            tokens_.emplace_back(start, static_cast<std::size_t>(p - start));
        }
    }

    // Reads the line at `p` (which ends with a '\n' before `end`) and returns
    // where the next begins. The common lines are read by a fast path that
    // changes nothing until the whole line has been read; anything it does
    // not expect (a comment, a fourth coordinate, a malformed number or
    // corner, an index out of range) goes to the general path, which reads
    // the line again and gives the precise message.
    const char* NextLine(const char* p, const char* end) {
        ++line_;
        const char* after = nullptr;
        if (p[0] == 'v') {
            if (p[1] == ' ') {
                after = fast::Floats(p + 2, end, 3, fast_);
                if (after) positions_.push_back({fast_[0], fast_[1], fast_[2]});
            } else if (p[1] == 'n' && p[2] == ' ') {
                after = fast::Floats(p + 3, end, 3, fast_);
                if (after) normals_.push_back({fast_[0], fast_[1], fast_[2]});
            } else if (p[1] == 't' && p[2] == ' ') {
                after = fast::Floats(p + 3, end, 2, fast_);
                if (after) uvs_.push_back({fast_[0], fast_[1]});
            }
        } else if (p[0] == 'f' && p[1] == ' ') {
            after = FastFace(p + 2, end);
        }
        if (after) return after;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        GeneralLine(std::string_view(p, static_cast<std::size_t>(nl - p)));
        return nl + 1;
    }

    // Files list their vertices before their faces: at the first face the
    // read lists stop growing, so their spare room is given back (one list
    // at a time) before the triangle lists start to grow.
    void FirstFace() {
        if (facesSeen_) return;
        facesSeen_ = true;
        positions_.shrink_to_fit();
        normals_.shrink_to_fit();
        uvs_.shrink_to_fit();
    }

    // Corners v/vt/vn with indices in range, then the line end.
    const char* FastFace(const char* p, const char*) {
        FirstFace();
        fastCorners_.clear();
        while (true) {
            while (fast::Blank(*p)) ++p;
            if (*p == '\n') break;
            long v, vt, vn;
            if (!fast::PositiveIndex(p, v) || *p++ != '/' || !fast::PositiveIndex(p, vt) || *p++ != '/' ||
                !fast::PositiveIndex(p, vn) || !(fast::Blank(*p) || *p == '\n'))
                return nullptr;
            if (v > static_cast<long>(positions_.size()) || vt > static_cast<long>(uvs_.size()) ||
                vn > static_cast<long>(normals_.size()))
                return nullptr;
            fastCorners_.push_back({static_cast<int>(v - 1), static_cast<int>(vt - 1), static_cast<int>(vn - 1)});
        }
        if (fastCorners_.size() < 3) return nullptr;
        Fan(fastCorners_.size(), [this](std::size_t i) { return Number(fastCorners_[i]); });
        return p + 1;
    }

    void GeneralLine(std::string_view text) {
        if (const void* hash = std::memchr(text.data(), '#', text.size()))
            text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(hash) - text.data()));
        Split(text);
        if (tokens_.empty()) return;
        const std::string_view kind = tokens_[0];
        if (kind == "v") {
            Need(3, 4, "a position");
            positions_.push_back({Number(tokens_[1]), Number(tokens_[2]), Number(tokens_[3])});
        } else if (kind == "vt") {
            Need(2, 3, "a texture coordinate");
            uvs_.push_back({Number(tokens_[1]), Number(tokens_[2])});
        } else if (kind == "vn") {
            Need(3, 3, "a normal");
            normals_.push_back({Number(tokens_[1]), Number(tokens_[2]), Number(tokens_[3])});
        } else if (kind == "f") {
            Face();
        } else if (kind == "usemtl") {
            Material();
        }
    }

    void Need(std::size_t least, std::size_t most, const char* what) const {
        const std::size_t numbers = tokens_.size() - 1;
        if (numbers < least || numbers > most)
            Fail(std::string(what) + " needs " + std::to_string(least) +
                 (least == most ? "" : " to " + std::to_string(most)) + " numbers, not " + std::to_string(numbers));
    }

    float Number(std::string_view token) const {
        float value = 0;
        const char* begin = token.data();
        if (!token.empty() && token[0] == '+') ++begin;  // from_chars takes no plus sign
        auto [end, error] = std::from_chars(begin, token.data() + token.size(), value);
        if (error == std::errc::result_out_of_range) Fail("number '" + Quote(token) + "' is out of range");
        if (error != std::errc() || end != token.data() + token.size()) Fail("bad number '" + Quote(token) + "'");
        if (!std::isfinite(value)) Fail("number '" + Quote(token) + "' is not finite");
        if (!(std::fabs(value) <= fast::kLargestNumber))
            Fail("number '" + Quote(token) + "' is beyond 1e18, too large to cut");
        return value;
    }

    // A 1-based index, or negative counting back from the latest element.
    int Index(std::string_view text, std::size_t count, const char* what, std::string_view corner) const {
        if (text.empty()) Fail("face corner '" + Quote(corner) + "' has no " + what + " index");
        long value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            Fail("bad " + std::string(what) + " index '" + Quote(text) + "'");
        const long resolved = value < 0 ? static_cast<long>(count) + value : value - 1;
        if (value == 0 || resolved < 0 || resolved >= static_cast<long>(count))
            Fail(std::string(what) + " index " + std::to_string(value) + " out of range (" + std::to_string(count) +
                 " defined so far)");
        return static_cast<int>(resolved);
    }

    // v, v/vt, v//vn or v/vt/vn.
    int Corner(std::string_view corner) {
        constexpr std::size_t none = std::string_view::npos;
        const std::size_t slash1 = corner.find('/');
        const std::size_t slash2 = slash1 == none ? none : corner.find('/', slash1 + 1);
        if (slash2 != none && corner.find('/', slash2 + 1) != none)
            Fail("face corner '" + Quote(corner) + "' is not v, v/vt, v//vn or v/vt/vn");
        const int v = Index(corner.substr(0, slash1), positions_.size(), "position", corner);
        int vt = -1, vn = -1;
        if (slash1 != none) {
            const std::string_view uv = corner.substr(slash1 + 1, slash2 == none ? none : slash2 - slash1 - 1);
            if (slash2 == none || !uv.empty()) vt = Index(uv, uvs_.size(), "texture coordinate", corner);
        }
        if (slash2 != none) vn = Index(corner.substr(slash2 + 1), normals_.size(), "normal", corner);
        return Number(Triplet{v, vt, vn});
    }

    // The vertex of a triplet of checked indices, numbered when first seen.
    int Number(const Triplet& t) {
        const int v = t.v, vt = t.vt, vn = t.vn;
        if (sameIndices_) {
            if (v == vt && v == vn) {
                const auto k = static_cast<std::size_t>(v);
                if (numbered_.size() <= k) numbered_.resize(positions_.size(), -1);
                if (numbered_[k] < 0) {
                    inOrder_ = inOrder_ && k == outCount_;
                    numbered_[k] = static_cast<int>(outCount_++);
                }
                return numbered_[k];
            }
            LeaveSameIndices();
        }
        // The triplets of one position are chained; most positions have one.
        if (first_.size() < positions_.size()) first_.resize(positions_.size(), -1);
        for (int at = first_[static_cast<std::size_t>(v)]; at >= 0; at = links_[static_cast<std::size_t>(at)].next)
            if (links_[static_cast<std::size_t>(at)].vt == vt && links_[static_cast<std::size_t>(at)].vn == vn) return at;
        const int added = static_cast<int>(outPositions_.size());
        links_.push_back({vt, vn, first_[static_cast<std::size_t>(v)]});
        first_[static_cast<std::size_t>(v)] = added;
        outPositions_.push_back(positions_[static_cast<std::size_t>(v)]);
        outUvs_.push_back(vt < 0 ? Vector2{0, 0} : uvs_[static_cast<std::size_t>(vt)]);
        outNormals_.push_back(vn < 0 ? Vector3{0, 0, 0} : normals_[static_cast<std::size_t>(vn)]);
        if (vn < 0) madeNormals_.push_back({added, v});
        return added;
    }

    // The normals of the vertices whose corners gave none: per position, the
    // sum of its faces' cross products (so weighted by their area),
    // normalized. In doubles, where no product of coordinates within 1e18
    // overflows, however many faces meet at a position.
    void MakeNormals() {
        if (madeNormals_.empty()) return;
        struct Sum {
            double x = 0, y = 0, z = 0;
        };
        std::vector<Sum> sums(positions_.size());
        std::vector<int> positionOf(outPositions_.size(), -1);
        for (const MadeNormal& m : madeNormals_) positionOf[static_cast<std::size_t>(m.vertex)] = m.position;
        for (const std::vector<int>& list : triangles_)
            for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
                const Vector3 a = outPositions_[static_cast<std::size_t>(list[t])];
                const Vector3 b = outPositions_[static_cast<std::size_t>(list[t + 1])];
                const Vector3 c = outPositions_[static_cast<std::size_t>(list[t + 2])];
                const double ux = double{b.x} - a.x, uy = double{b.y} - a.y, uz = double{b.z} - a.z;
                const double vx = double{c.x} - a.x, vy = double{c.y} - a.y, vz = double{c.z} - a.z;
                const Sum cross{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
                for (std::size_t k = 0; k < 3; ++k) {
                    const int position = positionOf[static_cast<std::size_t>(list[t + k])];
                    if (position < 0) continue;
                    Sum& sum = sums[static_cast<std::size_t>(position)];
                    sum.x += cross.x;
                    sum.y += cross.y;
                    sum.z += cross.z;
                }
            }
        for (const MadeNormal& m : madeNormals_) {
            const Sum& sum = sums[static_cast<std::size_t>(m.position)];
            const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
            outNormals_[static_cast<std::size_t>(m.vertex)] =
                length > 0 ? Vector3{static_cast<float>(sum.x / length), static_cast<float>(sum.y / length),
                                     static_cast<float>(sum.z / length)}
                           : Vector3{0, 0, 0};
        }
    }

    // The read vertices in the order faces first used them.
    std::vector<int> UsedInOrder() const {
        std::vector<int> from(outCount_);
        for (std::size_t k = 0; k < numbered_.size(); ++k)
            if (numbered_[k] >= 0) from[static_cast<std::size_t>(numbered_[k])] = static_cast<int>(k);
        return from;
    }

    // Gathers one read list into first-use order, one list at a time, so at
    // most one extra list is alive.
    template <class List>
    void Gather(List& list, const std::vector<int>& from) const {
        List out(from.size());
        for (std::size_t j = 0; j < from.size(); ++j) out[j] = list[static_cast<std::size_t>(from[j])];
        list = std::move(out);
    }

    // A corner whose three indices differ: from here on vertices are numbered
    // apart from the read lists. The ones so far (each i/i/i) are copied out
    // and chained.
    void LeaveSameIndices() {
        sameIndices_ = false;
        const std::vector<int> from = UsedInOrder();
        first_.assign(positions_.size(), -1);
        links_.clear();
        for (std::size_t j = 0; j < from.size(); ++j) {
            const auto k = static_cast<std::size_t>(from[j]);
            outPositions_.push_back(positions_[k]);
            outNormals_.push_back(normals_[k]);
            outUvs_.push_back(uvs_[k]);
            links_.push_back({from[j], from[j], first_[k]});
            first_[k] = static_cast<int>(j);
        }
        numbered_ = {};
    }

    void Face() {
        FirstFace();
        if (tokens_.size() < 4) Fail("a face needs at least 3 corners, not " + std::to_string(tokens_.size() - 1));
        Fan(tokens_.size() - 1, [this](std::size_t i) { return Corner(tokens_[i + 1]); });
    }

    // A polygon of `corners` corners as a fan of triangles of the current
    // material; `vertexOf(i)` numbers corner i, called in corner order.
    template <class VertexOf>
    void Fan(std::size_t corners, VertexOf vertexOf) {
        std::vector<int>& list = triangles_[current_];
        const int first = vertexOf(0);
        int previous = vertexOf(1);
        for (std::size_t i = 2; i < corners; ++i) {
            const int next = vertexOf(i);
            list.insert(list.end(), {first, previous, next});
            previous = next;
        }
    }

    void Material() {
        if (tokens_.size() < 2) Fail("usemtl without a material name");
        std::string name(tokens_[1]);
        for (std::size_t i = 0; i < materials_.size(); ++i)
            if (materials_[i] == name) {
                current_ = i;
                return;
            }
        if (materials_.size() == 2) Fail("a third material '" + Quote(name) + "'; at most two are supported");
        materials_.push_back(name);
        current_ = materials_.size() - 1;
    }

    std::string file_;
    int line_ = 0;
    std::vector<std::string_view> tokens_;
    platform::VertexList<Vector3> positions_, normals_;
    platform::VertexList<Vector2> uvs_;
    // While every corner is i/i/i, vertices are the read ones, numbered in
    // the order faces first use them.
    bool sameIndices_ = true;
    bool inOrder_ = true;        // and that order is the order read so far
    std::size_t outCount_ = 0;   // vertices numbered so far
    std::vector<int> numbered_;  // per read vertex: its number, or -1
    platform::VertexList<Vector3> outPositions_, outNormals_;
    platform::VertexList<Vector2> outUvs_;
    bool facesSeen_ = false;
    std::vector<Triplet> fastCorners_;
    float fast_[4] = {};
    struct Link {
        int vt, vn, next;  // the triplet's other two indices; the next vertex of the same position
    };
    struct MadeNormal {
        int vertex, position;
    };
    std::vector<MadeNormal> madeNormals_;  // the vertices whose corners gave no normal
    std::vector<int> first_;  // per position: its latest vertex, or -1
    std::vector<Link> links_;  // per vertex
    std::vector<int> triangles_[2];
    std::vector<std::string> materials_;
    std::size_t current_ = 0;
};

}  // namespace

Mesh ParseObj(std::istream& in, const std::string& fileName) { return Reader(fileName).Read(in); }

Mesh ReadObj(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ObjError(path, 0, "cannot be opened");
    return ParseObj(in, path);
}

}  // namespace objio
