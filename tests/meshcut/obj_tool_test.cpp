// The OBJ reader on well-formed and broken files, and the built glintora-mesh
// run the way a designer runs it: its JSON line, its errors and exit codes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "mesh/obj_io.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Faces with different normals share the eight positions, so the reader finds 24 distinct corner
// triplets. Each four-corner face becomes two triangles, 12 in all.
const char* kCube = R"(# unit cube, four vertices per face
v -0.5 -0.5 -0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 -0.5 0.5
v 0.5 -0.5 0.5
v 0.5 0.5 0.5
v -0.5 0.5 0.5
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 1 0 0
vn -1 0 0
vn 0 1 0
vn 0 -1 0
vn 0 0 1
vn 0 0 -1
f 2/1/1 3/2/1 7/3/1 6/4/1
f 1/1/2 5/2/2 8/3/2 4/4/2
f 4/1/3 8/2/3 7/3/3 3/4/3
f 1/1/4 2/2/4 6/3/4 5/4/4
f 5/1/5 6/2/5 7/3/5 8/4/5
f 1/1/6 4/2/6 3/3/6 2/4/6
)";

class MeshTool : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path path = dir_ / name;
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the tool gets the path.
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the tool; returns its exit code and fills `out` and `err`.
    int Run(const std::string& arguments, std::string& out, std::string& err) const {
        // A shell runs this line, so paths in the arguments must not contain spaces. Each stream
        // goes to its own file, which lets the tests check that a failed run prints nothing to
        // standard output.
        const std::string command = std::string(GLINTORA_MESH_TOOL) + " " + arguments + " >" + (dir_ / "out").string() +
                                    " 2>" + (dir_ / "err").string();
        const int status = std::system(command.c_str());
        out = Slurp(dir_ / "out");
        err = Slurp(dir_ / "err");
        // A run that did not exit normally gives -1, a value no exit code takes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testing_support::TempDir folder_{"glintora-mesh-test"};
    const fs::path& dir_ = folder_.Path();
};

}  // namespace

TEST_F(MeshTool, CutsTheCubeThroughItsCentreAndWritesTheResult) {
    const std::string cube = Write("cube.obj", kCube);
    const std::string result = (dir_ / "half.obj").string();
    std::string out, err;
    ASSERT_EQ(Run("cut " + cube + " --plane 0,0,0,0,1,0 --repeat 3 -o " + result, out, err), 0) << err;
    const auto line = nlohmann::json::parse(out);
    // 6 corners from the two whole top triangles, 48 from the 16 pieces of the eight cut side
    // triangles and 27 from the nine cap triangles. These are the figures of a single cut, even
    // with --repeat 3.
    EXPECT_EQ(line["vertices"], 81);
    EXPECT_EQ(line["triangles"], nlohmann::json::array({18, 9}));
    EXPECT_EQ(line["outline_points"], 16);
    EXPECT_EQ(line["bounds_max"], nlohmann::json::array({0.5, 0.5, 0.5}));
    // The squared sides of the kept half added up: 1 + 0.25 + 1. The whole cube, measured below,
    // gives 3.
    EXPECT_FLOAT_EQ(line["bounds_measure"].get<float>(), 2.25f);
    EXPECT_GE(line["ms_median"].get<double>(), 0.0);

    // The written half reads back with its two submeshes.
    const platform::Mesh half = objio::ReadObj(result);
    EXPECT_EQ(half.Positions().size(), 81u);
    EXPECT_EQ(half.Submesh(0).size(), 54u);
    EXPECT_EQ(half.Submesh(1).size(), 27u);

    ASSERT_EQ(Run("measure " + cube, out, err), 0) << err;
    // Both sides are parsed, so key order and spacing in the tool's output do not matter.
    EXPECT_EQ(nlohmann::json::parse(out), nlohmann::json::parse(R"({"vertices": 24, "triangles": [12, 0], "bounds_measure": 3})"));
}

TEST_F(MeshTool, BadUsageAndBrokenFilesStopWithExitCodeTwo) {
    const std::string cube = Write("cube.obj", kCube);
    const std::string broken = Write("broken.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 4/1/1\n");
    // Files that read as no mesh at all: compressed bytes, a text without faces.
    const std::string packed = Write("packed.obj", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) +
                                                      std::string(200, '\x7f') + "\n");
    const std::string pointsOnly = Write("points.obj", "# just points\nv 0 0 0\nv 1 0 0\n");
    struct Case {
        std::string arguments, expectedError;
    };
    const Case cases[] = {
        {"polish " + cube, "unknown command 'polish'"},
        {"cut " + cube + " --plane 0,0,0,0,1,0 --sharpen", "unknown flag '--sharpen'"},
        {"cut " + cube + " --plane 0,0,0,0,1", "--plane needs"},
        {"cut " + cube + " --plane 0,0,0,0,0,0", "non-zero normal"},
        {"cut " + cube + " --plane 0,0,0,0,1,0 --repeat 0", "--repeat needs"},
        {"cut " + cube, "at least one --plane"},
        {"cut " + broken + " --plane 0,0,0,0,1,0", "broken.obj:6: position index 4 out of range"},
        {"measure " + (dir_ / "missing.obj").string(), "missing.obj:0: cannot be opened"},
        {"measure " + packed, "packed.obj"},
        {"measure " + pointsOnly, "holds no mesh"},
        {"cut " + pointsOnly + " --plane 0,0,0,0,1,0", "holds no mesh"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(Run(c.arguments, out, err), 2) << c.arguments;
        EXPECT_NE(err.find(c.expectedError), std::string::npos) << c.arguments << "\n" << err;
        // Output on failure could be taken for a result line by whatever reads the JSON.
        EXPECT_TRUE(out.empty()) << c.arguments;
    }
}

TEST(ObjReader, ReportsTheLineAndTheProblemOfMalformedFiles) {
    const std::string header = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";  // lines 1-5
    struct Case {
        std::string body;
        int line;
        std::string problem;
    };
    const Case cases[] = {
        {"v 1 2 x\n", 6, "bad number 'x'"},
        {"v 1 2\n", 6, "a position needs 3 to 4 numbers, not 2"},
        {"vn 1 2 3e99\n", 6, "number '3e99' is out of range"},
        {"vt 0 inf\n", 6, "number 'inf' is not finite"},
        {"f 1/1/1 2/1/1\n", 6, "at least 3 corners"},
        {"f 1/1/1 2/1/1 3/1/2\n", 6, "normal index 2 out of range"},
        {"f 1/1/1 2/1/1 0/1/1\n", 6, "position index 0 out of range"},
        {"f 1/1/1 2/1/1 -4/1/1\n", 6, "position index -4 out of range"},
        {"f 1/1/1 2/1/1 3/\n", 6, "face corner '3/' has no texture coordinate index"},
        {"f 1/1/1 2/1/1 3//\n", 6, "face corner '3//' has no normal index"},
        {"f 1/1/1 2/1/1 /1/1\n", 6, "face corner '/1/1' has no position index"},
        {"f 1/1/1 2/1/1 3/1/1/1\n", 6, "is not v, v/vt, v//vn or v/vt/vn"},
        {"f 1 2 -4\n", 6, "position index -4 out of range"},
        {"f 1//1 2//1 3//2\n", 6, "normal index 2 out of range"},
        // Coordinates that a cut would square beyond the floats, or NaN.
        {"v 1 2 1.5e18\n", 6, "number '1.5e18' is beyond 1e18"},
        {"v -3e38 0 0\n", 6, "number '-3e38' is beyond 1e18"},
        {"vn 0 nan 1\n", 6, "number 'nan' is not finite"},
        {"v 0 0 0\nv 1 0 -inf\n", 7, "number '-inf' is not finite"},
        {"\n# fine\nf 1/1/1 2/1/1 3/1/z\n", 8, "bad normal index 'z'"},
        {"usemtl a\nusemtl b\nusemtl a\nusemtl c\n", 9, "a third material 'c'"},
        // A long bad token is quoted by its first 77 characters and "...".
        {"v 1 2 " + std::string(5000000, 'z') + "\n", 6, "bad number '" + std::string(77, 'z') + "...'"},
        {"f 1/1/1 2/1/1 3/1/" + std::string(300, 'q') + "\n", 6, "bad normal index '" + std::string(77, 'q') + "...'"},
        {"usemtl a\nusemtl b\nusemtl " + std::string(200, 'm') + "\n", 8, "'" + std::string(77, 'm') + "...'"},
    };
    for (const Case& c : cases) {
        std::istringstream in(header + c.body);
        try {
            objio::ParseObj(in, "stone.obj");
            ADD_FAILURE() << "accepted: " << c.body.substr(0, 100);
        } catch (const objio::ObjError& e) {
            EXPECT_EQ(e.File(), "stone.obj");
            EXPECT_EQ(e.Line(), c.line) << c.body;
            EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << c.body.substr(0, 100) << " -> " << e.Problem();
            EXPECT_LT(e.Problem().size(), 200u) << c.body.substr(0, 100);
        }
    }
}

TEST(ObjReader, NumbersVerticesByTripletAndSubmeshesByMaterial) {
    std::istringstream in(
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
        "f 1/1/1 2/1/1 3/1/1 4/1/1\n"   // no material yet: submesh 0, a quad fanned into two triangles
        "usemtl rock\nf -4/2/1 -3/1/1 -2/1/1\n"  // the first material: still submesh 0
        "usemtl cut\nf 1/1/1 3/1/1 4/2/1\n");
    const platform::Mesh mesh = objio::ParseObj(in, "x.obj");
    // Triplets 1/1/1 2/1/1 3/1/1 4/1/1 1/2/1 4/2/1, in order of first appearance.
    EXPECT_EQ(mesh.Positions().size(), 6u);
    // The quad is fanned from its first corner: 0, 1, 2 and 0, 2, 3. With four positions, -4/2/1
    // means 1/2/1, a new triplet and so vertex 4, while -3/1/1 and -2/1/1 find vertices 1 and 2
    // again.
    EXPECT_EQ(mesh.Submesh(0), (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 1, 2}));
    // Vertices are shared across submeshes: 1/1/1 and 3/1/1 are still 0 and 2, and only 4/2/1 is
    // new.
    EXPECT_EQ(mesh.Submesh(1), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(mesh.Uvs()[4], (platform::Vector2{1, 1}));
}

namespace {

// Every float the writer can produce reads back to the same bits, whichever
// way the reader takes: plain decimals, exponents, nine-digit mantissas,
// values next to the points halfway between two floats, tiny and huge ones.
TEST(ObjReader, ReadsEveryWrittenFloatBackToTheSameBits) {
    std::mt19937 random(11);
    std::vector<float> values = {0.f, -0.f, 1.f, -1.f, 0.1f, 1e-5f, 1e18f, -1e18f, 1.1754944e-38f, 1e-40f, 16777217.f,
                                 0.30000001f, 123456789.f, 1e-45f};
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t bits = static_cast<std::uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::fabs(f) <= 1e18f) values.push_back(f);  // the largest the reader takes
        values.push_back(std::ldexp(static_cast<float>(random() % 100000) / 100000.f, static_cast<int>(random() % 20) - 10));
    }
    std::string text;
    char buffer[64];
    for (float f : values) {
        auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
        text += "v " + std::string(buffer, end) + " 0 0\n";
        // The same value written long-hand (nine digits, exponent form).
        std::snprintf(buffer, sizeof buffer, "%.8e", static_cast<double>(f));
        text += "v " + std::string(buffer) + " 0 0\n";
    }
    text += "vt 0 0\nvn 0 0 1\n";
    for (std::size_t i = 1; i + 2 <= values.size() * 2; i += 3)
        text += "f " + std::to_string(i) + "/1/1 " + std::to_string(i + 1) + "/1/1 " + std::to_string(i + 2) + "/1/1\n";
    std::istringstream in(text);
    const platform::Mesh mesh = objio::ParseObj(in, "floats.obj");
    std::istringstream lines(text);
    std::string line;
    std::size_t k = 0, checked = 0;
    std::vector<float> expected;
    while (std::getline(lines, line) && line[0] == 'v' && line[1] == ' ') {
        float f = 0;
        const char* start = line.c_str() + 2;
        std::from_chars(start, start + std::strcspn(start, " "), f);
        expected.push_back(f);
    }
    // Vertices come in first-use order, which here is the order written.
    ASSERT_GE(expected.size(), mesh.Positions().size());
    for (k = 0; k < mesh.Positions().size(); ++k, ++checked) {
        std::uint32_t a, b;
        std::memcpy(&a, &mesh.Positions()[k].x, 4);
        std::memcpy(&b, &expected[k], 4);
        ASSERT_EQ(a, b) << "vertex " << k << ": read " << mesh.Positions()[k].x << ", expected " << expected[k];
    }
    EXPECT_GT(checked, 60000u);
}

// Lines cut by the reader's blocks, CRLF line ends, comments after numbers,
// tabs, a w coordinate, and a last line without a line end all read as the
// plain lines do.
TEST(ObjReader, ReadsTheSameWhateverTheLayoutOfTheLines) {
    // Both texts hold the same numbers in the same order; only the layout of the second varies, by
    // i % 3.
    std::string plain, fancy;
    const int n = 60000;  // well over a megabyte of text: several blocks
    for (int i = 0; i < n; ++i) {
        std::string x = std::to_string(i * 0.001), y = std::to_string(i % 7), z = std::to_string(-i * 0.5);
        plain += "v " + x + " " + y + " " + z + "\n";
        if (i % 3 == 0) fancy += "v\t" + x + "  " + y + " " + z + " 1 # weight\r\n";
        else if (i % 3 == 1) fancy += "v " + x + " " + y + " " + z + "\r\n";
        else fancy += "  v " + x + " " + y + " " + z + "\n";
    }
    plain += "vt 0.5 0.25\nvn 0 1 0\n";
    fancy += "vt 0.5 0.25 # uv\nvn\t0 1 0\r\n";
    for (int i = 1; i + 2 <= n; i += 3) {
        std::string a = std::to_string(i), b = std::to_string(i + 1), c = std::to_string(i + 2);
        plain += "f " + a + "/1/1 " + b + "/1/1 " + c + "/1/1\n";
        // With a single vt and a single vn, -1 and 1 name the same one.
        fancy += "f " + a + "/1/1\t" + b + "/1/-1 " + c + "/-1/1";
        // Only the last face, i = 59998, gets no line end. i grows by 3, so odd and even alternate
        // and both other endings occur.
        fancy += i + 5 > n ? "" : (i % 2 ? " # face\n" : "\r\n");
    }
    std::istringstream a(plain), b(fancy);
    const platform::Mesh p = objio::ParseObj(a, "plain.obj"), f = objio::ParseObj(b, "fancy.obj");
    // Must hold before the memcmp, which reads as many bytes from f as p has.
    ASSERT_EQ(p.Positions().size(), f.Positions().size());
    EXPECT_EQ(0, std::memcmp(p.Positions().data(), f.Positions().data(), p.Positions().size() * sizeof(platform::Vector3)));
    EXPECT_EQ(p.Submesh(0), f.Submesh(0));
    EXPECT_EQ(p.Uvs().back(), f.Uvs().back());
}

// Files whose corners are all i/i/i (as the tool writes them) keep their
// vertices in first-use order too, unused ones dropped, also when a later
// face breaks the pattern.
TEST(ObjReader, NumbersSameIndexCornersByFirstUse) {
    // Each x is its position's number less one, which tells where a vertex came from. The face
    // uses 3, 1 and 4, so position 2 is dropped.
    const std::string head =
        "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nvt 0 0\nvt 1 0\nvt 2 0\nvt 3 0\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvn 1 1 0\n"
        "f 3/3/3 1/1/1 4/4/4\n";
    std::istringstream same(head);
    const platform::Mesh a = objio::ParseObj(same, "same.obj");
    ASSERT_EQ(a.Positions().size(), 3u);
    EXPECT_EQ(a.Positions()[0].x, 2);
    EXPECT_EQ(a.Positions()[1].x, 0);
    EXPECT_EQ(a.Positions()[2].x, 3);
    EXPECT_EQ(a.Uvs()[2].x, 3);
    EXPECT_EQ(a.Normals()[0], (platform::Vector3{1, 0, 0}));
    EXPECT_EQ(a.Submesh(0), (std::vector<int>{0, 1, 2}));

    // 2/1/2 breaks the pattern, yet 1/1/1 and 3/3/3 must still be found as vertices 1 and 0. The
    // new corner becomes vertex 3, so the face reads 1, 3, 0.
    std::istringstream mixed(head + "f 1/1/1 2/1/2 3/3/3\n");
    const platform::Mesh b = objio::ParseObj(mixed, "mixed.obj");
    ASSERT_EQ(b.Positions().size(), 4u);
    EXPECT_EQ(b.Submesh(0), (std::vector<int>{0, 1, 2, 1, 3, 0}));
    EXPECT_EQ(b.Positions()[3].x, 1);
    EXPECT_EQ(b.Normals()[3], (platform::Vector3{0, 1, 0}));

    // What the tool writes reads back as it was.
    std::ostringstream written;
    // The numbering survives the round trip because all of b's vertices are used and already stand
    // in first-use order.
    objio::WriteObj(written, b);
    std::istringstream back(written.str());
    const platform::Mesh c = objio::ParseObj(back, "back.obj");
    EXPECT_EQ(c.Positions().size(), b.Positions().size());
    EXPECT_EQ(0, std::memcmp(c.Positions().data(), b.Positions().data(), b.Positions().size() * sizeof(platform::Vector3)));
    EXPECT_EQ(c.Submesh(0), b.Submesh(0));
}

// Every corner form an exporter may write reads as the full form would: a
// missing texture coordinate is (0, 0), a missing normal the one of the
// faces around the position, and negative indices count back from the last.
TEST(ObjReader, ReadsEveryCornerForm) {
    // A square in the z = 0 plane as two triangles, facing +z.
    const std::string head = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.5 0.5\nvn 0 0 1\n";
    struct Case {
        const char* name;
        std::string faces;
        platform::Vector2 uv;
    };
    const Case cases[] = {
        {"v/vt/vn", "f 1/1/1 2/1/1 3/1/1\nf 1/1/1 3/1/1 4/1/1\n", {0.5f, 0.5f}},
        {"v", "f 1 2 3\nf 1 3 4\n", {0, 0}},
        {"v/vt", "f 1/1 2/1 3/1\nf 1/1 3/1 4/1\n", {0.5f, 0.5f}},
        {"v//vn", "f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n", {0, 0}},
        {"negative", "f -4/-1/-1 -3/-1/-1 -2/-1/-1\nf -4 -2 -1\n", {0.5f, 0.5f}},
        {"a quad, mixed", "f 1 2/1 3//1 4/1/1\n", {0, 0}},
    };
    for (const Case& c : cases) {
        std::istringstream in(head + c.faces);
        const platform::Mesh mesh = objio::ParseObj(in, "square.obj");
        ASSERT_EQ(mesh.Submesh(0).size(), 6u) << c.name;
        for (std::size_t k = 0; k < 6; ++k) {
            const std::size_t v = static_cast<std::size_t>(mesh.Submesh(0)[k]);
            const platform::Vector3 expected[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            EXPECT_EQ(mesh.Positions()[v], expected[k]) << c.name << " corner " << k;
            EXPECT_EQ(mesh.Normals()[v], (platform::Vector3{0, 0, 1})) << c.name << " corner " << k;
        }
        EXPECT_EQ(mesh.Uvs()[static_cast<std::size_t>(mesh.Submesh(0)[0])], c.uv) << c.name;
    }
}

// The cube written with plain corners (f 1 2 3 ...) gets outward normals
// and cuts as the full form does.
TEST_F(MeshTool, PlainFacesGetOutwardNormalsAndCutAsTheFullFormDoes) {
    std::string plain;
    std::istringstream lines(kCube);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("f ", 0) == 0)
            for (std::size_t slash; (slash = line.find('/')) != std::string::npos;)
                line.erase(slash, line.find(' ', slash) == std::string::npos ? std::string::npos : line.find(' ', slash) - slash);
        if (line.rfind("vt", 0) != 0 && line.rfind("vn", 0) != 0) plain += line + "\n";
    }
    ASSERT_NE(plain.find("f 2 3 7 6\n"), std::string::npos) << plain;
    const std::string full = Write("cube.obj", kCube), bare = Write("bare.obj", plain);

    const platform::Mesh mesh = objio::ReadObj(bare);
    ASSERT_EQ(mesh.Positions().size(), 8u);
    for (std::size_t v = 0; v < 8; ++v) {
        const platform::Vector3 p = mesh.Positions()[v], n = mesh.Normals()[v];
        EXPECT_NEAR(n.Length(), 1.f, 1e-6f) << v;
        EXPECT_GT(platform::Vector3::Dot(p.Normalized(), n), 0.9f) << v;  // the three faces' areas at a corner differ
    }
    std::string out, err, fullOut;
    ASSERT_EQ(Run("cut " + full + " --plane 0.1,0.2,0,0.3,1,0.2", fullOut, err), 0) << err;
    ASSERT_EQ(Run("cut " + bare + " --plane 0.1,0.2,0,0.3,1,0.2", out, err), 0) << err;
    auto a = nlohmann::json::parse(out), b = nlohmann::json::parse(fullOut);
    a.erase("ms_median");
    b.erase("ms_median");
    EXPECT_EQ(a, b);
}

}  // namespace
