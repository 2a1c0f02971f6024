// The cutter's triangle pass: every triangle's fate read from its corners'
// flags without branching, the kept ones listed per final submesh (as runs
// of vertices when the mesh shares none, as it never does after a cut) and
// the split ones in order (see mesh_cut.cpp's header).
#include <cstring>

#include "meshcut/mesh_cut_passes.h"

using platform::Mesh;

namespace mesh_cut_detail {
namespace {

// Which final submesh a whole kept triangle of the list being sorted goes to:
// submesh 0's follow their first corner's membership in submesh 1, submesh
// 1's all go to 1, and without a submesh 1 everything goes to 0.
enum class Route { ToFirst, ToSecond, ByFlag };

// Where the kept triangles' corners and the split triangles are listed.
struct CornerSorting {
    int* at[2];
    const int** splitAt;
    unsigned seen;  // the flags of every corner, or-ed
};

// Lists the kept triangles' corners and the split triangles of one submesh.
// Without branches: every triangle's corners are written to the lists it may
// go to, and a cursor only moves on past those of a kept one.
template <Route route>
void SortCorners(const std::vector<int>& list, const std::uint8_t* flags, CornerSorting& out) {
    const int* corners = list.data();
    const std::size_t count = list.size();
    int* at0 = out.at[0];
    int* at1 = out.at[1];
    const int** splitAt = out.splitAt;
    unsigned seen = out.seen;
    for (std::size_t t = 0; t < count; t += 3) {
        // Read unsigned: every index was checked against the vertex count.
        const unsigned a = static_cast<unsigned>(corners[t]), b = static_cast<unsigned>(corners[t + 1]),
                       c = static_cast<unsigned>(corners[t + 2]);
        const unsigned fa = flags[a], fb = flags[b], fc = flags[c];
        const unsigned all = fa & fb & fc, any = fa | fb | fc;
        const unsigned kept = all & 1u;
        seen |= any;
        *splitAt = corners + t;
        splitAt += (any ^ all) & 1u;
        if constexpr (route != Route::ToSecond) {
            at0[0] = static_cast<int>(a);
            at0[1] = static_cast<int>(b);
            at0[2] = static_cast<int>(c);
        }
        if constexpr (route != Route::ToFirst) {
            at1[0] = static_cast<int>(a);
            at1[1] = static_cast<int>(b);
            at1[2] = static_cast<int>(c);
        }
        if constexpr (route == Route::ToFirst) {
            at0 += 3 * kept;
        } else if constexpr (route == Route::ToSecond) {
            at1 += 3 * kept;
        } else {
            const unsigned second = kept & (fa >> 1);
            at0 += 3 * (kept ^ second);
            at1 += 3 * second;
        }
    }
    out.at[0] = at0;
    out.at[1] = at1;
    out.splitAt = splitAt;
    out.seen = seen;
}

// Per final submesh; class-level, like the cutter's other lists.
KeptRuns keptRuns;

// The kept triangles of a mesh whose triangles are three consecutive vertices
// each, as runs per final submesh, and the split triangles in order. A run
// stays open until a triangle does not continue it, across submeshes too.
struct RunSorting {
    explicit RunSorting(const int** splits) : splitAt(splits) {
        keptRuns[0].clear();
        keptRuns[1].clear();
    }
    void Close() {
        for (std::size_t l = 0; l < 2; ++l) {
            if (open[l].count > 0) keptRuns[l].push_back(open[l]);
            for (const KeptRun& run : keptRuns[l]) whole[l] += static_cast<std::size_t>(run.count);
        }
    }
    KeptRun open[2] = {{-1, 0}, {-1, 0}};
    std::size_t whole[2] = {0, 0};
    const int** splitAt;
};

// Extends the open run by `corners` vertices from `a`, or closes it and opens
// one there.
void ExtendRun(KeptRun& open, std::vector<KeptRun>& runs, int a, int corners) {
    if (a == open.first + open.count) {
        open.count += corners;
        return;
    }
    if (open.count > 0) runs.push_back(open);
    open = {a, corners};
}

// Triangles [t, end) of SortRuns one by one; false at the first kept one
// that is not three consecutive vertices.
template <Route route>
bool SortRunTriangles(const int* corners, std::size_t t, std::size_t end, const std::uint8_t* flags,
                      const int**& splitAt, KeptRun& open0, KeptRun& open1) {
    for (; t < end; t += 3) {
        const int a = corners[t], b = corners[t + 1], c = corners[t + 2];
        const unsigned fa = flags[a], fb = flags[b], fc = flags[c];
        const unsigned kept = fa & fb & fc & 1u;
        *splitAt = corners + t;
        splitAt += ((fa | fb | fc) & 1u) ^ kept;
        if (!kept) continue;
        const unsigned first = static_cast<unsigned>(a);
        if (static_cast<unsigned>(b) != first + 1u || static_cast<unsigned>(c) != first + 2u) return false;
        if (route == Route::ToFirst || (route == Route::ByFlag && !((fa >> 1) & 1u)))
            ExtendRun(open0, keptRuns[0], a, 3);
        else
            ExtendRun(open1, keptRuns[1], a, 3);
    }
    return true;
}

// Corners per block that SortRuns tries to take whole: sixteen triangles.
constexpr std::size_t kRunBlock = 48;

// As SortCorners, in runs; false at the first kept triangle that is not three
// consecutive vertices, leaving the lists unfinished.
template <Route route>
bool SortRuns(const std::vector<int>& list, const std::uint8_t* flags, RunSorting& out) {
    const int* corners = list.data();
    const std::size_t count = list.size();
    const int** splitAt = out.splitAt;
    KeptRun open0 = out.open[0], open1 = out.open[1];
    bool consecutive = true;
    for (std::size_t t = 0, blockEnd = 0; t < count; t = blockEnd) {
        // A block of triangles over consecutive vertices whose flags are all
        // alike is kept or cut away whole: it goes where its triangles would
        // go one by one, and none of them is split.
        blockEnd = t + kRunBlock;
        if (blockEnd > count) {
            blockEnd = count;
        } else {
            const unsigned first = static_cast<unsigned>(corners[t]);
            unsigned stray = 0;
            for (std::size_t k = 0; k < kRunBlock; ++k)
                stray |= static_cast<unsigned>(corners[t + k]) ^ (first + static_cast<unsigned>(k));
            if (stray == 0) {
                // Every index was checked against the vertex count already.
                std::uint8_t bytes[kRunBlock];
                std::memcpy(bytes, flags + first, kRunBlock);
                unsigned all = 0xffu, any = 0;
                for (std::uint8_t f : bytes) {
                    all &= f;
                    any |= f;
                }
                if ((any & 1u) == 0) continue;
                if (all == any) {
                    const int a = static_cast<int>(first), block = static_cast<int>(kRunBlock);
                    if (route == Route::ToFirst || (route == Route::ByFlag && !((all >> 1) & 1u)))
                        ExtendRun(open0, keptRuns[0], a, block);
                    else
                        ExtendRun(open1, keptRuns[1], a, block);
                    continue;
                }
            }
        }
        if (!SortRunTriangles<route>(corners, t, blockEnd, flags, splitAt, open0, open1)) {
            consecutive = false;
            break;
        }
    }
    out.open[0] = open0;
    out.open[1] = open1;
    out.splitAt = splitAt;
    return consecutive;
}

}  // namespace

SortedTriangles SortTriangles(const Mesh& source, const std::uint8_t* flags, bool unshared, int* kept0, int* kept1,
                              const int** splitBegin) {
    const std::vector<int>& list0 = source.Submesh(0);
    const std::vector<int>& list1 = source.Submesh(1);
    RunSorting runs(splitBegin);
    bool asRuns = unshared;
    if (asRuns) {
        asRuns = list1.empty() ? SortRuns<Route::ToFirst>(list0, flags, runs)
                               : SortRuns<Route::ByFlag>(list0, flags, runs) && SortRuns<Route::ToSecond>(list1, flags, runs);
        runs.Close();
    }
    CornerSorting corners{{kept0, kept1}, splitBegin, 0};
    if (!asRuns) {
        if (list1.empty()) {
            SortCorners<Route::ToFirst>(list0, flags, corners);
        } else {
            SortCorners<Route::ByFlag>(list0, flags, corners);
            SortCorners<Route::ToSecond>(list1, flags, corners);
        }
    }
    SortedTriangles sorted;
    sorted.asRuns = asRuns;
    sorted.keptSideHolds = !unshared && (corners.seen & kExtremeMarks) == kExtremeMarks;
    sorted.splitEnd = asRuns ? runs.splitAt : corners.splitAt;
    sorted.whole[0] = asRuns ? runs.whole[0] : static_cast<std::size_t>(corners.at[0] - kept0);
    sorted.whole[1] = asRuns ? runs.whole[1] : static_cast<std::size_t>(corners.at[1] - kept1);
    sorted.kept[0] = {kept0, corners.at[0]};
    sorted.kept[1] = {kept1, corners.at[1]};
    sorted.runs = &keptRuns;
    return sorted;
}

void DropCollapsed(const Mesh& source, const std::uint8_t* flags, const int** splitBegin, SortedTriangles& sorted) {
    const platform::Vector3* positions = source.Positions().data();
    const int** kept = splitBegin;
    unsigned dropped = 0;  // the flags of the dropped triangles' corners, or-ed
    for (const int** at = splitBegin; at != sorted.splitEnd; ++at) {
        const int* corners = *at;
        const unsigned a = flags[corners[0]], b = flags[corners[1]], c = flags[corners[2]];
        const platform::Vector3 p = positions[corners[0]], q = positions[corners[1]], r = positions[corners[2]];
        if (p == q || q == r || r == p) {
            dropped |= a | b | c;
            continue;
        }
        *kept++ = corners;
    }
    sorted.splitEnd = kept;
    // An extreme of the kept side's loose fold that only a dropped triangle
    // reached is not in the final list: the bounds are then folded in order.
    if (dropped & kExtremeMarks) sorted.keptSideHolds = false;
}

}  // namespace mesh_cut_detail
