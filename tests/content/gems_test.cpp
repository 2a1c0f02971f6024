// The gem catalogue and its thresholds file: shapes fit inside each other,
// texture space is not shared between facets, the thresholds sit in the
// order grinding needs, and every way the file can be wrong is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "content/gems/gem_thresholds.h"
#include "content/gems/gems.h"
#include "platform/engine/physics/physics_bvh.h"
#include "platform/system/settings.h"

using platform::Vector2;
using platform::Vector3;

namespace {

// Keeps the catalogue's order. The threshold tests compare the loaded lists with the catalogue
// index by index, so sorting or filtering here would pair a gem with another gem's numbers.
std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (const auto& g : content::GemCatalog()) n.push_back(g.name);
    return n;
}

// Twice the signed area of the triangle a, b, c: (0,0), (1,0), (0,1) gives 1, and swapping two
// corners gives -1. The sign also tells on which side of the line from a to b the point c lies.
float Cross2(Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Interiors of two texture-space triangles overlap (shared edges do not count).
bool UvOverlap(const Vector2* a, const Vector2* b) {
    // Slack for rounding: a corner on the line, or this little across it, still counts as outside,
    // which lets neighbouring facets share an edge.
    const float eps = 1e-5f;
    // Two triangles are apart when an edge of one has the other wholly on its outer side. That
    // edge may belong to either triangle, so both take a turn as t.
    for (const Vector2* t : {a, b}) {
        const Vector2* o = t == a ? b : a;
        // Corners may run either way round. Multiplying by this sign makes the inner side positive
        // for both windings.
        float sign = Cross2(t[0], t[1], t[2]) > 0 ? 1.f : -1.f;
        for (int e = 0; e < 3; ++e) {
            Vector2 p = t[e], q = t[(e + 1) % 3];
            bool allOutside = true;
            for (int k = 0; k < 3; ++k)
                if (sign * Cross2(p, q, o[k]) > eps) allOutside = false;
            // One separating edge settles it. For (0,0), (1,0), (0,1) against (1,0), (1,1), (0,1),
            // the slanted edge gives 0, -1 and 0, so the two merely touch.
            if (allOutside) return false;
        }
    }
    return true;
}

}  // namespace

TEST(GemCatalog, DistinctCutsEachInsideItsRockWithTexturesThatDoNotOverlap) {
    const auto& gems = content::GemCatalog();
    ASSERT_GE(gems.size(), 6u);
    for (const content::GemShapes& g : gems) {
        SCOPED_TRACE(g.name);
        // The pointers are asserted before use, because the checks below dereference them.
        for (const auto* m : {g.stone.get(), g.clean.get(), g.inner.get()}) {
            ASSERT_TRUE(m);
            // Normals and texture coordinates run parallel to the positions: one index reads all
            // three lists.
            EXPECT_EQ(m->Normals().size(), m->Positions().size());
            EXPECT_EQ(m->Uvs().size(), m->Positions().size());
            // The second submesh exists but is empty, so reading submesh 0 further down covers the
            // whole cut.
            EXPECT_EQ(m->SubmeshCount(), 2);
            EXPECT_TRUE(m->Submesh(1).empty());
        }
        EXPECT_GE(g.stone->TriangleCount(), 2000u);
        EXPECT_LE(g.stone->TriangleCount(), 10000u);
        float across = g.stone->GetBounds().Size().x;
        EXPECT_GT(across, 1.5f);
        EXPECT_LT(across, 2.4f);  // later gems come in larger rocks

        // Every corner of the cut lies inside the rock, with room to grind.
        platform::TriangleBvh rock(*g.stone);
        // A ray from the origin through each corner finds the rock's surface in that direction.
        // This relies on the origin lying inside the rock.
        for (const Vector3& v : g.clean->Positions()) {
            Vector3 dir = v.Normalized();
            // A corner at the origin has no direction to cast along.
            if (dir.SquaredLength() == 0) continue;
            platform::BvhRayHit hit;
            ASSERT_TRUE(rock.Raycast({0, 0, 0}, dir, 10.f, hit));
            // A corner 0.60 from the origin needs the rock's surface more than 0.65 away on the
            // same ray.
            EXPECT_GT(hit.distance, v.Length() + 0.05f);
        }
        // The inner part sits inside the cut.
        auto gb = g.clean->GetBounds(), ib = g.inner->GetBounds();
        // Compares squared box diagonals, which order the same way as the diagonals themselves.
        EXPECT_LT(ib.Size().SquaredLength(), gb.Size().SquaredLength());
        EXPECT_GT(ib.min.x, gb.min.x);
        EXPECT_LT(ib.max.y, gb.max.y);

        // The cut's texture coordinates stay in the unit square, one facet each.
        const auto& uv = g.clean->Uvs();
        const auto& idx = g.clean->Submesh(0);
        for (const Vector2& t : uv) {
            EXPECT_GE(std::min(t.x, t.y), 0.f);
            EXPECT_LE(std::max(t.x, t.y), 1.f);
        }
        std::vector<std::array<Vector2, 3>> tris;
        // Three indices make a triangle; the i + 2 bound keeps the last read inside the list.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
            tris.push_back({uv[static_cast<std::size_t>(idx[i])], uv[static_cast<std::size_t>(idx[i + 1])],
                            uv[static_cast<std::size_t>(idx[i + 2])]});
        int overlaps = 0;
        // Starting j after i takes each pair once and keeps a triangle from being tested against
        // itself. Triangles of nearly no area are passed over: they have no interior, and their
        // winding sign would be rounding noise.
        for (std::size_t i = 0; i < tris.size(); ++i)
            for (std::size_t j = i + 1; j < tris.size(); ++j)
                if (std::fabs(Cross2(tris[i][0], tris[i][1], tris[i][2])) > 1e-7f &&
                    std::fabs(Cross2(tris[j][0], tris[j][1], tris[j][2])) > 1e-7f && UvOverlap(tris[i].data(), tris[j].data()))
                    ++overlaps;
        EXPECT_EQ(overlaps, 0);
    }
    // Distinct cuts: no two have the same size.
    for (std::size_t i = 0; i < gems.size(); ++i)
        for (std::size_t j = i + 1; j < gems.size(); ++j)
            EXPECT_NE(gems[i].clean->BoundsMeasure(), gems[j].clean->BoundsMeasure());
}

TEST(GemThresholds, FailBelowTargetBelowSuccessBelowStoneForEveryGem) {
    // The names go in catalogue order, and index i below stands for the same gem in the lists and
    // in the catalogue.
    auto lists = content::LoadGemThresholds(content::DefaultGemThresholdsFile(), Names());
    const auto& gems = content::GemCatalog();
    ASSERT_EQ(lists.success.size(), gems.size());
    for (std::size_t i = 0; i < gems.size(); ++i) {
        SCOPED_TRACE(gems[i].name);
        // The three checks chain into fail < cut < success < stone. A measure falling from the
        // whole stone's therefore meets the success threshold first, then the cut's own size, and
        // the fail threshold last.
        EXPECT_LT(lists.fail[i], gems[i].clean->BoundsMeasure());
        EXPECT_LT(gems[i].clean->BoundsMeasure(), lists.success[i]);
        EXPECT_LT(lists.success[i], gems[i].stone->BoundsMeasure());
    }
}

TEST(GemThresholds, TheShippedGemsEachHaveAColourOfTheirOwnAndTheFirstIsADiamond) {
    auto lists = content::LoadGemThresholds(content::DefaultGemThresholdsFile(), Names());
    // Must hold before colors[0] is read.
    ASSERT_EQ(lists.colors.size(), Names().size());
    EXPECT_EQ(lists.colors[0], content::kDiamondWhite);
    for (std::size_t i = 0; i < lists.colors.size(); ++i)
        for (std::size_t j = i + 1; j < lists.colors.size(); ++j)
            EXPECT_NE(lists.colors[i], lists.colors[j]) << lists.names[i] << " and " << lists.names[j];
}

TEST(GemThresholds, EveryFaultOfTheFileIsASetUpErrorNamingFileAndKey) {
    const std::vector<std::string> names{"A", "B"};
    // A faultless entry for gem A. Cases that start with it put their fault in the second entry,
    // which is why their messages speak of gems[1].
    const std::string ok = R"({"name": "A", "success_threshold": 5, "fail_threshold": 2})";
    // The expected text is a fragment, so the rest of the message may be reworded. Equal
    // thresholds, 2 and 2, are among the faults: fail has to be strictly below success.
    struct Case {
        std::string json;
        std::string mentions;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"other": []})", "\"gems\""},
        {R"({"gems": {}})", "\"gems\""},
        {R"({"gems": [)" + ok + "]}", "list \"gems\" has 1 entries, but there are 2 gem templates"},
        {R"({"gems": [)" + ok + R"(, {"name": "C", "success_threshold": 5, "fail_threshold": 2}]})", "gems[1].\"name\""},
        {R"({"gems": [)" + ok + R"(, {"name": "B", "fail_threshold": 2}]})", "gems[1].\"success_threshold\" is missing"},
        {R"({"gems": [)" + ok + R"(, {"name": "B", "success_threshold": "5", "fail_threshold": 2}]})",
         "gems[1].\"success_threshold\" must be a number"},
        {R"({"gems": [)" + ok + R"(, {"name": "B", "success_threshold": 2, "fail_threshold": 2}]})",
         "gems[1].\"fail_threshold\" must be below"},
        {R"({"gems": [)" + ok + R"(, {"name": "B", "success_threshold": 5, "fail_threshold": 2, "color": "red"}]})",
         "gems[1].\"color\" must be a colour"},
        {R"({"gems": [)" + ok + R"(, {"name": "B", "success_threshold": 5, "fail_threshold": 2, "color": "#12345g"}]})",
         "gems[1].\"color\" must be a colour"},
    };
    for (const Case& c : cases) {
        try {
            content::ParseGemThresholds(c.json, "gems-test.json", names);
            // Reached when the parser threw nothing. An exception of another type passes the catch
            // below and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const platform::ConfigError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("gems-test.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }
    auto fine = content::ParseGemThresholds(
        R"({"gems": [)" + ok + R"(, {"name": "B", "success_threshold": 6.5, "fail_threshold": 1.25, "color": "#E0245e"}]})",
        "x", names);
    // 6.5 and 1.25 have exact float values, so comparing for equality is sound here.
    EXPECT_EQ(fine.success, (std::vector<float>{5.f, 6.5f}));
    EXPECT_EQ(fine.fail, (std::vector<float>{2.f, 1.25f}));
    // A gem without a colour is a white diamond; a written one is read in either case.
    ASSERT_EQ(fine.colors.size(), 2u);
    EXPECT_EQ(fine.colors[0], content::kDiamondWhite);
    EXPECT_EQ(fine.colors[1], platform::Color::Hex(0xe0245e));
    // A file that cannot be opened gives the same kind of error as a faulty one, not empty lists.
    EXPECT_THROW(content::LoadGemThresholds("/nonexistent/gems.json", names), platform::ConfigError);
}
