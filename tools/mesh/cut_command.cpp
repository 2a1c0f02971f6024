// `glintora-mesh cut`: places an OBJ mesh at the world origin and cuts it by
// planes in order, exactly as the grinding step does (MeshCut::Cut), timing
// the whole sequence. It shows results; it does not repair or weld meshes.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "command.h"
#include "mesh/obj_io.h"
#include "meshcut/mesh_cut.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/graphics/material.h"

using platform::Vector3;

namespace {

// Turns the arguments into a source mesh and a list of planes, cuts a stone by them and prints a
// JSON summary, with an OBJ of the result if asked. The stages run in a fixed order: parse, load,
// cut and time, print, write; a non-zero code from either of the first two ends the command. The
// source mesh stays unchanged throughout, as repeats refill the stone from it between timed
// sequences. A static object at the end enters the command in the tool's table.
struct CutPlane {
    Vector3 point, normal;
};

bool ParsePlane(const std::string& text, CutPlane& plane) {
    float values[6];
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return false;
            ++at;
        }
        // from_chars takes a minus sign but no plus, so "+1" is accepted by stepping over the
        // sign.
        if (at != end && *at == '+') ++at;
        auto [next, error] = std::from_chars(at, end, values[i]);
        // from_chars also reads "inf" and "nan", which cannot place a plane.
        if (error != std::errc() || !std::isfinite(values[i])) return false;
        at = next;
    }
    plane = {{values[0], values[1], values[2]}, {values[3], values[4], values[5]}};
    // Leftover text is rejected: "0,1,0,0,1,0" passes, "0,1,0,0,1,0,5" does not. The normal keeps
    // its typed length. plane may have been written even when this returns false.
    return at == end && plane.normal.SquaredLength() > 0.f;
}

struct CutOptions {
    std::string input, output;
    std::vector<CutPlane> planes;
    int repeat = 1;
};

// Reads the command line into `options`; returns 0, or the exit code of a
// usage error it has printed.
int ParseCutArgs(const std::vector<std::string>& args, CutOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--plane") {
            CutPlane plane;
            // ++i runs after hasValue has been checked, so args[i] stays in range. A repeated
            // --plane adds a cut, while a repeated --repeat or -o replaces the earlier value.
            if (!hasValue || !ParsePlane(args[++i], plane))
                return meshtool::UsageError("--plane needs PX,PY,PZ,NX,NY,NZ with a non-zero normal");
            options.planes.push_back(plane);
        } else if (a == "--repeat") {
            const std::string value = hasValue ? args[++i] : "";
            int& repeat = options.repeat;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), repeat);
            // end must reach the last character, so "2.5" and "3x" fail, as does a number too big
            // for int. At least one round is needed because TimeCuts takes a median of the rounds.
            if (value.empty() || error != std::errc() || end != value.data() + value.size() || repeat < 1)
                return meshtool::UsageError("--repeat needs a whole number of at least 1");
        } else if (a == "-o") {
            if (!hasValue) return meshtool::UsageError("-o needs a file name");
            options.output = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            return meshtool::UsageError("unknown flag '" + a + "'");
        } else if (options.input.empty()) {
            options.input = a;
        } else {
            return meshtool::UsageError("unexpected argument '" + a + "'");
        }
    }
    if (options.input.empty()) return meshtool::UsageError("cut needs an OBJ file");
    if (options.planes.empty()) return meshtool::UsageError("cut needs at least one --plane");
    return 0;
}

// Reads the OBJ file into `source`; returns 0, or 2 after printing why not.
int LoadSource(const std::string& input, platform::Mesh& source) {
    try {
        source = objio::ReadObj(input);
    } catch (const objio::ObjError& e) {
        std::cerr << "glintora-mesh: " << e.what() << '\n';
        return 2;
    }
    if (source.Positions().empty() || (source.Submesh(0).empty() && source.Submesh(1).empty())) {
        std::cerr << "glintora-mesh: " << input << ": holds no mesh (no vertices or no faces)\n";
        return 2;
    }
    return 0;
}

// Fills the stone's mesh with `source` again inside the buffers the last cut
// left (the dying mesh's storage), so a repeat copies the numbers and
// allocates nothing new.
class Refill {
public:
    // Keeps a reference, so source must outlive this object and must not be the mesh being
    // refilled.
    explicit Refill(const platform::Mesh& source) : source_(source) {}

    void Into(platform::Mesh& mesh) {
        // Taken first, so the assigns below can write into memory the mesh already had; the moves
        // then hand it back for the next round of cuts.
        mesh.TakeStorage(positions_, normals_, uvs_, submeshes_);
        positions_.assign(source_.Positions().begin(), source_.Positions().end());
        normals_.assign(source_.Normals().begin(), source_.Normals().end());
        uvs_.assign(source_.Uvs().begin(), source_.Uvs().end());
        mesh.SetName(source_.Name());
        mesh.SetPositions(std::move(positions_));
        mesh.SetNormals(std::move(normals_));
        mesh.SetUvs(std::move(uvs_));
        mesh.SetSubmeshCount(source_.SubmeshCount());
        // The taken lists may differ in number from the source's, so their count is set before
        // they are indexed.
        submeshes_.resize(static_cast<std::size_t>(std::max(source_.SubmeshCount(), 1)));
        for (int s = 0; s < source_.SubmeshCount(); ++s) {
            std::vector<int>& list = submeshes_[static_cast<std::size_t>(s)];
            list.assign(source_.Submesh(s).begin(), source_.Submesh(s).end());
            mesh.SetSubmesh(s, std::move(list));
        }
    }

private:
    const platform::Mesh& source_;
    platform::VertexList<platform::Vector3> positions_, normals_;
    platform::VertexList<platform::Vector2> uvs_;
    std::vector<std::vector<int>> submeshes_;
};

// Cuts one stone made from `source` by every plane, `repeat` times; returns
// the median time of a whole sequence and leaves the last result on the stone.
double TimeCuts(const platform::Mesh& source, const CutOptions& options, platform::SceneObject& stone) {
    // The stone gets its own copy, because cutting changes the mesh and source is needed whole for
    // the next round.
    auto& drawn = stone.AddComponent<platform::MeshComponent>(std::make_shared<platform::Mesh>(source));
    stone.AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<platform::Material>>{
        std::make_shared<platform::Material>("Stone"), std::make_shared<platform::Material>("Cut")});
    Refill refill(source);
    std::vector<double> milliseconds;
    for (int r = 0; r < options.repeat; ++r) {
        // The first round uses the fresh copy. Refilling stays outside the timed part, and each
        // sequence starts from the uncut stone.
        if (r > 0) refill.Into(*drawn.mesh);
        const auto start = std::chrono::steady_clock::now();
        for (const CutPlane& plane : options.planes) MeshCut::Cut(&stone, plane.point, plane.normal);
        const auto stop = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t middle = milliseconds.size() / 2;
    // Rounds of 1, 5 and 9 ms give 5; rounds of 1, 3, 5 and 9 give (3 + 5) / 2 = 4. One slow round
    // moves this less than it would a mean.
    return milliseconds.size() % 2 ? milliseconds[middle] : (milliseconds[middle - 1] + milliseconds[middle]) / 2;
}

// The result's summary as one JSON line.
void PrintSummary(const platform::Mesh& result, double median) {
    const platform::Bounds& bounds = result.GetBounds();
    using meshtool::JsonNumber;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", median);
    // A submesh lists three indices per triangle, hence the division. The outline count comes from
    // MeshCut itself, not from result, so it has to be read before another cut runs.
    std::cout << "{\"vertices\": " << result.Positions().size() << ", \"triangles\": [" << result.Submesh(0).size() / 3
              << ", " << result.Submesh(1).size() / 3 << "], \"outline_points\": " << MeshCut::CreatedVertexPointCount()
              << ", \"bounds_min\": [" << JsonNumber(bounds.min.x) << ", " << JsonNumber(bounds.min.y) << ", "
              << JsonNumber(bounds.min.z) << "], \"bounds_max\": [" << JsonNumber(bounds.max.x) << ", "
              << JsonNumber(bounds.max.y) << ", " << JsonNumber(bounds.max.z)
              << "], \"bounds_measure\": " << JsonNumber(result.BoundsMeasure()) << ", \"ms_median\": " << ms << "}\n";
}

int CutCommand(const std::vector<std::string>& args) {
    CutOptions options;
    if (const int usage = ParseCutArgs(args, options)) return usage;
    platform::Mesh source;
    if (const int unreadable = LoadSource(options.input, source)) return unreadable;

    platform::SceneObject stone("Stone");
    const double median = TimeCuts(source, options, stone);
    const std::shared_ptr<platform::Mesh> result = stone.GetComponent<platform::MeshComponent>()->mesh;
    PrintSummary(*result, median);

    // The summary is already printed by now, so a failed write still leaves it on stdout, with
    // exit code 1.
    if (!options.output.empty() && !objio::WriteObjFile(options.output, *result)) {
        std::cerr << "glintora-mesh: cannot write " << options.output << '\n';
        return 1;
    }
    return 0;
}

// Command keeps string_views, so the name and usage have to be literals or other text that lives
// as long as the program.
const meshtool::CommandRegistration registration(
    {"cut", "IN.obj --plane PX,PY,PZ,NX,NY,NZ [--plane ...] [--repeat K] [-o OUT.obj]", &CutCommand});

}  // namespace
