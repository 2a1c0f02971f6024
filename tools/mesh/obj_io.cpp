// OBJ reading and writing; see the header.
#include "mesh/obj_io.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <unordered_map>
#include <vector>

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

// Holds the state of one parse. Read moves the finished lists out at the end, so a Reader serves
// for a single file.
class Reader {
public:
    explicit Reader(std::string fileName) : file_(std::move(fileName)) {}

    Mesh Read(std::istream& in) {
        std::string text;
        while (std::getline(in, text)) {
            ++line_;
            // A '#' anywhere starts a comment. The cut must come before Split, whose tokens are
            // views into this string and last only until the next line is read.
            if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
            std::vector<std::string_view> tokens = Split(text);
            if (tokens.empty()) continue;
            const std::string_view kind = tokens[0];
            if (kind == "v") {
                // A fourth number is allowed but neither parsed nor kept.
                Need(tokens, 3, 4, "a position");
                positions_.push_back({Number(tokens[1]), Number(tokens[2]), Number(tokens[3])});
            } else if (kind == "vt") {
                Need(tokens, 2, 3, "a texture coordinate");
                uvs_.push_back({Number(tokens[1]), Number(tokens[2])});
            } else if (kind == "vn") {
                Need(tokens, 3, 3, "a normal");
                normals_.push_back({Number(tokens[1]), Number(tokens[2]), Number(tokens[3])});
            } else if (kind == "f") {
                Face(tokens);
            } else if (kind == "usemtl") {
                // Line kinds not handled above, such as groups or smoothing, are skipped without
                // an error.
                Material(tokens);
            }
        }
        // The loop also ends at a normal end of file; only bad() tells a real read error apart
        // from it.
        if (in.bad()) Fail(0, "cannot be read");

        Mesh mesh(file_);
        mesh.SetPositions(std::move(outPositions_));
        mesh.SetNormals(std::move(outNormals_));
        mesh.SetUvs(std::move(outUvs_));
        // A second submesh exists only when the file names two materials. With none or one, all
        // triangles are in submesh 0.
        mesh.SetSubmeshCount(materials_.size() > 1 ? 2 : 1);
        mesh.SetSubmesh(0, std::move(triangles_[0]));
        if (materials_.size() > 1) mesh.SetSubmesh(1, std::move(triangles_[1]));
        return mesh;
    }

private:
    [[noreturn]] void Fail(int line, const std::string& problem) const { throw ObjError(file_, line, problem); }
    [[noreturn]] void Fail(const std::string& problem) const { Fail(line_, problem); }

    static std::vector<std::string_view> Split(std::string_view text) {
        std::vector<std::string_view> tokens;
        std::size_t i = 0;
        // A carriage return counts as white space, so files with Windows line ends split the same
        // way. The length check keeps trailing blanks from adding an empty token.
        while (i < text.size()) {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            std::size_t start = i;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i > start) tokens.push_back(text.substr(start, i - start));
        }
        return tokens;
    }

    // Counts the tokens after the keyword, so the list must not be empty. "v 1 2" fails with "a
    // position needs 3 to 4 numbers, not 2".
    void Need(const std::vector<std::string_view>& tokens, std::size_t least, std::size_t most, const char* what) const {
        const std::size_t numbers = tokens.size() - 1;
        if (numbers < least || numbers > most)
            Fail(std::string(what) + " needs " + std::to_string(least) +
                 (least == most ? "" : " to " + std::to_string(most)) + " numbers, not " + std::to_string(numbers));
    }

    float Number(std::string_view token) const {
        float value = 0;
        const char* begin = token.data();
        if (!token.empty() && token[0] == '+') ++begin;  // from_chars takes no plus sign
        auto [end, error] = std::from_chars(begin, token.data() + token.size(), value);
        // Tested before the general error so that a well-formed but too large value such as 1e99
        // gets its own message.
        if (error == std::errc::result_out_of_range) Fail("number '" + std::string(token) + "' is out of range");
        // The whole token has to be used up: "1.5x" parses as 1.5 but leaves "x" and is refused.
        if (error != std::errc() || end != token.data() + token.size())
            Fail("bad number '" + std::string(token) + "'");
        // from_chars reads "inf" and "nan" as valid numbers, so they must be caught separately.
        if (!std::isfinite(value)) Fail("number '" + std::string(token) + "' is not finite");
        return value;
    }

    // A 1-based index, or negative counting back from the latest element.
    int Index(std::string_view text, std::size_t count, const char* what, std::string_view corner) const {
        // Reached by corners such as "1//3", where the text between the slashes is empty.
        if (text.empty())
            Fail("face corner '" + std::string(corner) + "' has no " + what + " index (corners must be v/vt/vn)");
        long value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            Fail("bad " + std::string(what) + " index '" + std::string(text) + "'");
        // With 8 elements, 8 becomes 7 and -1 also becomes 8 - 1 = 7, while -9 becomes -1 and is
        // refused below.
        const long resolved = value < 0 ? static_cast<long>(count) + value : value - 1;
        // The count covers only what has been read so far, so a face can't refer to an element
        // defined further down. Zero is tested by itself because it names nothing in either
        // direction.
        if (value == 0 || resolved < 0 || resolved >= static_cast<long>(count))
            Fail(std::string(what) + " index " + std::to_string(value) + " out of range (" + std::to_string(count) +
                 " defined so far)");
        return static_cast<int>(resolved);
    }

    int Corner(std::string_view corner) {
        const std::size_t slash1 = corner.find('/');
        // A missing first slash is passed on as npos, so one test below covers corners with no
        // slash and with one.
        const std::size_t slash2 = slash1 == std::string_view::npos ? slash1 : corner.find('/', slash1 + 1);
        if (slash2 == std::string_view::npos || corner.find('/', slash2 + 1) != std::string_view::npos)
            Fail("face corner '" + std::string(corner) + "' is not v/vt/vn");
        const int v = Index(corner.substr(0, slash1), positions_.size(), "position", corner);
        const int vt = Index(corner.substr(slash1 + 1, slash2 - slash1 - 1), uvs_.size(), "texture coordinate", corner);
        const int vn = Index(corner.substr(slash2 + 1), normals_.size(), "normal", corner);

        // The next free index is offered for this combination. If the combination is known, the
        // stored index is returned and nothing grows. A cube with flat faces has 8 positions but
        // three normals at each, so it ends up with 24 vertices.
        auto [it, added] = vertices_.try_emplace(Triplet{v, vt, vn}, static_cast<int>(outPositions_.size()));
        if (added) {
            // The three output lists grow together, so one index is valid in all of them.
            outPositions_.push_back(positions_[static_cast<std::size_t>(v)]);
            outUvs_.push_back(uvs_[static_cast<std::size_t>(vt)]);
            outNormals_.push_back(normals_[static_cast<std::size_t>(vn)]);
        }
        return it->second;
    }

    // Splits a face into a fan around its first corner: corners a, b, c, d give a-b-c and a-c-d,
    // and n corners give n - 2 triangles. The corner order is kept, so the triangles face the same
    // way as the polygon. A fan suits convex faces.
    void Face(const std::vector<std::string_view>& tokens) {
        if (tokens.size() < 4) Fail("a face needs at least 3 corners, not " + std::to_string(tokens.size() - 1));
        std::vector<int> corners;
        for (std::size_t i = 1; i < tokens.size(); ++i) corners.push_back(Corner(tokens[i]));
        std::vector<int>& list = triangles_[current_];
        for (std::size_t i = 1; i + 1 < corners.size(); ++i) list.insert(list.end(), {corners[0], corners[i], corners[i + 1]});
    }

    // The order of first appearance, not the name, decides the submesh: the first material gets 0,
    // the second 1. Naming an earlier one again switches back to its list.
    void Material(const std::vector<std::string_view>& tokens) {
        if (tokens.size() < 2) Fail("usemtl without a material name");
        std::string name(tokens[1]);
        for (std::size_t i = 0; i < materials_.size(); ++i)
            if (materials_[i] == name) {
                current_ = i;
                return;
            }
        // This limit also keeps current_ inside triangles_, which has two lists.
        if (materials_.size() == 2) Fail("a third material '" + name + "'; at most two are supported");
        materials_.push_back(name);
        current_ = materials_.size() - 1;
    }

    std::string file_;
    // Raised before a line is parsed, so messages count from 1.
    int line_ = 0;
    // The elements as the file lists them, which face indices refer to. The out lists below hold
    // the merged vertices that go into the mesh.
    std::vector<Vector3> positions_, normals_;
    std::vector<Vector2> uvs_;
    std::vector<Vector3> outPositions_, outNormals_;
    std::vector<Vector2> outUvs_;
    // Resolved zero-based indices, so a negative and a positive reference to the same element
    // compare equal.
    struct Triplet {
        int v, vt, vn;
        bool operator==(const Triplet&) const = default;
    };
    // Mixes the indices in one after another, so their places matter and not just their values.
    // The last shift folds high bits into the low ones. A collision costs only time, since
    // equality decides.
    struct TripletHash {
        std::size_t operator()(const Triplet& t) const {
            std::uint64_t h = static_cast<std::uint32_t>(t.v) * 0x9E3779B97F4A7C15ull;
            h ^= (static_cast<std::uint32_t>(t.vt) + (h << 6) + (h >> 2)) * 0xC2B2AE3D27D4EB4Full;
            h ^= static_cast<std::uint32_t>(t.vn) + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    std::unordered_map<Triplet, int, TripletHash> vertices_;
    std::vector<int> triangles_[2];
    std::vector<std::string> materials_;
    // Faces before the first usemtl go to list 0 and share it with the first material named.
    std::size_t current_ = 0;
};

// to_chars gives the shortest text that reads back as the same float and ignores the locale, so
// the decimal sign is always a point. It adds no terminating zero, hence the write with an
// explicit length.
void Put(std::ostream& out, float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, end - buffer);
}

}  // namespace

Mesh ParseObj(std::istream& in, const std::string& fileName) { return Reader(fileName).Read(in); }

Mesh ReadObj(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ObjError(path, 0, "cannot be opened");
    return ParseObj(in, path);
}

// All vertex data goes out before the faces, because the reader accepts only indices of elements
// it has already seen. The mesh needs as many texture coordinates and normals as positions, since
// faces use one number for all three.
void WriteObj(std::ostream& out, const Mesh& mesh) {
    out << "# written by glintora-mesh\n";
    for (const Vector3& p : mesh.Positions()) {
        out << "v ";
        Put(out, p.x);
        out << ' ';
        Put(out, p.y);
        out << ' ';
        Put(out, p.z);
        out << '\n';
    }
    for (const Vector2& uv : mesh.Uvs()) {
        out << "vt ";
        Put(out, uv.x);
        out << ' ';
        Put(out, uv.y);
        out << '\n';
    }
    for (const Vector3& n : mesh.Normals()) {
        out << "vn ";
        Put(out, n.x);
        out << ' ';
        Put(out, n.y);
        out << ' ';
        Put(out, n.z);
        out << '\n';
    }
    for (int s = 0; s < 2; ++s) {
        // Written even for an empty submesh, so the reader meets both names in this order and
        // returns a mesh with two submeshes.
        out << "usemtl submesh" << s << '\n';
        const std::vector<int>& list = mesh.Submesh(s);
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            out << 'f';
            for (std::size_t c = 0; c < 3; ++c) {
                // OBJ counts from 1, the mesh from 0: index 0 is written as 1/1/1.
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
    // Closing flushes the buffered rest, and a full disk may show only then, so the stream is
    // tested after it. A false result can leave a partial file behind.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace objio
