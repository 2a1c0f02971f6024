// The layers are checked, not promised: a library under src/ may include the
// headers of its own folder and of the libraries it links, and the headers of
// SDL, GL, stb, SQLite and libcurl only in the backend that wraps them. Every
// other include would compile (those headers are on the default path) and
// quietly tie a game library to a platform it must not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One line of the map file, split at '|' into these four fields in this order. The two lists
// differ in effect: links opens the headers of those libraries to this target alone, while usage
// opens them to whoever links this target.
struct Target {
    std::string name;
    std::string dir;                  // relative to the source root
    std::vector<std::string> links;   // what it links itself
    std::vector<std::string> usage;   // what it passes on to whoever links it
};

// Splits a semicolon-separated list. Empty items are dropped, so an empty field gives an empty
// list. CMake's $<LINK_ONLY:...> entries are dropped too: they stand for a dependency needed at
// link time only, which grants no right to its headers. "a;;$<LINK_ONLY:b>;c" gives a and c.
std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ';');)
        if (!item.empty() && item.rfind("$<LINK_ONLY:", 0) != 0) out.push_back(item);
    return out;
}

// Third-party headers and the one folder each may appear in.
struct Foreign {
    std::regex header;
    std::string what;
    std::vector<std::string> dirs;  // empty: nowhere under src/
};

// Built on the first call and kept, so the expressions are compiled once and pointers into the
// list stay good. ForeignOf takes the first entry that matches, so the order would matter if two
// patterns ever overlapped.
const std::vector<Foreign>& ForeignHeaders() {
    static const std::vector<Foreign> list = {
        {std::regex(R"(^(SDL2/.*|SDL\.h|SDL_.*\.h)$)"), "SDL", {"src/platform/window"}},
        {std::regex(R"(^(GLES2|GLES3|EGL|GL|KHR)/.*$)"), "GL", {"src/platform/window"}},
        {std::regex(R"(^(stb/.*|stb_.*\.h)$)"), "stb", {"src/platform/window"}},
        {std::regex(R"(^sqlite3\.h$)"), "SQLite", {"src/platform/sqlite"}},
        {std::regex(R"(^curl/.*$)"), "libcurl", {"src/platform/curl", "src/platform/smtp", "src/platform/http"}},
        {std::regex(R"(^emscripten(\.h|/.*)$)"), "the page's runtime", {"src/platform/web", "src/platform/window"}},
        {std::regex(R"(^(gtest|gmock|benchmark)/.*$)"), "a test framework", {}},
    };
    return list;
}

class Layers {
public:
    Layers(fs::path root, const std::string& mapFile) : root_(std::move(root)) {
        std::ifstream in(mapFile);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> f;
            std::stringstream s(line);
            for (std::string part; std::getline(s, part, '|');) f.push_back(part);
            // getline yields no part after a final '|', so "a|dir|b|" splits into three. Padding
            // to four makes f[2] and f[3] valid for targets with empty lists.
            f.resize(4);
            // The folder is made relative to the root, with forward slashes, because OwnerOf
            // compares it as plain text with paths written the same way.
            Target t{f[0], fs::relative(f[1], root_).generic_string(), SplitList(f[2]), SplitList(f[3])};
            targets_[t.name] = t;
        }
    }

    bool Has(const std::string& target) const { return targets_.count(target) > 0; }

    // The target whose folder holds the file (the deepest one).
    const Target* OwnerOf(const std::string& relPath) const {
        const Target* best = nullptr;
        // The added "/" keeps src/platform/math from claiming a file in a folder such as
        // src/platform/mathx. Where target folders nest, the longest match wins, so a file in the
        // inner folder is judged by the inner target's links. The pointer returned leads into
        // targets_, which does not change after construction.
        for (const auto& [name, t] : targets_)
            if (relPath.rfind(t.dir + "/", 0) == 0 && (!best || t.dir.size() > best->dir.size())) best = &t;
        return best;
    }

    // Every target whose headers `t` may include: itself, what it links,
    // and what those pass on.
    std::set<std::string> Reachable(const Target& t) const {
        // The walk starts from the target's own links but from there follows usage only. If t
        // links A, A passes on B and A merely links C, the result is t, A and B; an include of C's
        // headers is then a problem.
        std::set<std::string> seen{t.name};
        std::vector<std::string> todo(t.links.begin(), t.links.end());
        while (!todo.empty()) {
            std::string n = todo.back();
            todo.pop_back();
            // A name already seen is not expanded again, which also ends the walk when libraries
            // pass each other on in a circle.
            if (!seen.insert(n).second) continue;
            // A name without a line in the map, such as a system library, stays in the set but
            // leads nowhere further.
            if (auto it = targets_.find(n); it != targets_.end())
                todo.insert(todo.end(), it->second.usage.begin(), it->second.usage.end());
        }
        return seen;
    }

    // One line per include that breaks the layers, naming file and line.
    std::vector<std::string> CheckFile(const std::string& relPath, const std::string& text) const {
        std::vector<std::string> problems;
        const Target* self = OwnerOf(relPath);
        // A file in no target's folder has no links to be judged by, so it yields no problems.
        if (!self) return problems;
        const std::set<std::string> reachable = Reachable(*self);
        const std::string selfDir = fs::path(relPath).parent_path().generic_string();
        // Group 1 is the opening quote or bracket, group 2 the path. The match is on text alone:
        // an include inside an #if counts whichever way the condition goes, while one behind //
        // does not match, since only blanks may precede the '#'.
        static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
        std::stringstream in(text);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            // Counted before any continue, so skipped lines still count and the reported number
            // starts from 1.
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string header = m[2].str();
            const std::string where = relPath + ":" + std::to_string(number) + ": ";
            // Tested before the kind of quote, so "stb_image.h" is caught in quotes as well as in
            // brackets. The continue below keeps such a header from being looked up as one of the
            // tree's own and reported twice.
            if (const Foreign* f = ForeignOf(header)) {
                // Permission goes by the includer's folder or one below it, not by its target. An
                // empty dirs list makes any_of false, which forbids the header everywhere.
                bool allowed = std::any_of(f->dirs.begin(), f->dirs.end(), [&](const std::string& d) {
                    return selfDir == d || selfDir.rfind(d + "/", 0) == 0;
                });
                if (!allowed)
                    problems.push_back(where + "includes <" + header + "> (" + f->what + "), which " + self->name +
                                       " must not see" + AllowedIn(*f));
                continue;
            }
            if (m[1] != "\"") continue;  // the standard library and other system headers
            std::string resolved = Resolve(selfDir, header);
            // Nothing by that name lies beside the includer or under src/, so there is no owner to
            // compare with.
            if (resolved.empty()) continue;
            const Target* owner = OwnerOf(resolved);
            // The target itself is in the reachable set, so its own headers pass here too.
            if (!owner || reachable.count(owner->name)) continue;
            problems.push_back(where + "includes \"" + header + "\" of " + owner->name + ", which " + self->name +
                               " does not link");
        }
        return problems;
    }

    std::vector<std::string> CheckTree() const {
        std::vector<std::string> problems;
        for (const auto& e : fs::recursive_directory_iterator(root_ / "src")) {
            auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            auto found = CheckFile(fs::relative(e.path(), root_).generic_string(), text.str());
            problems.insert(problems.end(), found.begin(), found.end());
        }
        std::sort(problems.begin(), problems.end());
        return problems;
    }

private:
    // The whole header name must match, not just a part of it. Null means the header is not one of
    // the listed third-party ones.
    static const Foreign* ForeignOf(const std::string& header) {
        for (const Foreign& f : ForeignHeaders())
            if (std::regex_match(header, f.header)) return &f;
        return nullptr;
    }
    // The ending of a problem message, such as " (only in src/platform/sqlite/)"; empty for
    // headers that are allowed nowhere.
    static std::string AllowedIn(const Foreign& f) {
        if (f.dirs.empty()) return "";
        std::string s = " (only in";
        for (const auto& d : f.dirs) s += " " + d + "/";
        return s + ")";
    }
    // As the compiler looks: beside the includer first, then from src/.
    std::string Resolve(const std::string& selfDir, const std::string& header) const {
        // Normalizing turns src/game/../polish/a.h into src/polish/a.h; without it OwnerOf would
        // see the prefix src/game/ and name the wrong owner. Only the included header has to exist
        // on disk, not the includer.
        for (fs::path candidate : {fs::path(selfDir) / header, fs::path("src") / header}) {
            candidate = candidate.lexically_normal();
            if (fs::exists(root_ / candidate)) return candidate.generic_string();
        }
        return "";
    }

    fs::path root_;
    std::map<std::string, Target> targets_;
};

// The map is read once, on the first call, and shared by all the tests here; they only read it.
const Layers& TreeLayers() {
    static const Layers layers(GLINTORA_SOURCE_DIR, GLINTORA_LAYER_MAP);
    return layers;
}

TEST(LayerIncludes, EveryLibraryIncludesOnlyWhatItLinks) {
    const Layers& layers = TreeLayers();
    // With an empty map OwnerOf would find no owner for any file and CheckTree would report
    // nothing, so the test would pass without checking anything.
    ASSERT_TRUE(layers.Has("glintora_game") && layers.Has("glintora_platform_window") && layers.Has("glintora_math"));  // the map was read
    for (const auto& problem : layers.CheckTree()) ADD_FAILURE() << problem;
}

std::vector<std::string> CheckOneInclude(const char* file, const char* include) {
    return TreeLayers().CheckFile(file, std::string("// line one\n") + include + "\n");
}

// The expected text is matched against the wording built in CheckFile and AllowedIn, so a change
// to those messages must be carried into the cases below.
struct Wrong {
    const char* file;
    const char* include;
    const char* expected;  // a part of the one problem reported
};

// What gtest prints for a case instead of its bytes.
void PrintTo(const Wrong& c, std::ostream* out) { *out << c.file << ": " << c.include; }

class WrongIncludes : public ::testing::TestWithParam<Wrong> {};

TEST_P(WrongIncludes, AreReportedWithFileAndLine) {
    const Wrong& c = GetParam();
    auto problems = CheckOneInclude(c.file, c.include);
    // An ASSERT, not an EXPECT: it leaves the test before problems[0] is read from an empty list.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(std::string(c.file) + ":2: "), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
}

INSTANTIATE_TEST_SUITE_P(
    Layers, WrongIncludes,
    ::testing::Values(
        Wrong{"src/game/x.cpp", "#include <SDL2/SDL.h>", "(SDL), which glintora_game must not see"},
        Wrong{"src/polish/x.cpp", "#include <GLES3/gl3.h>", "(GL)"},
        Wrong{"src/content/x.cpp", "#include \"stb_image.h\"", "(stb)"},
        Wrong{"src/platform/window/x.cpp", "#include <sqlite3.h>", "only in src/platform/sqlite/"},
        Wrong{"src/statistics/x.cpp", "#include <curl/curl.h>", "(libcurl)"},
        Wrong{"src/screens/x.cpp", "#include \"game/game_controller.h\"", "of glintora_game, which glintora_screens does not link"},
        Wrong{"src/game/x.cpp", "#include \"platform/window/window_runtime.h\"", "of glintora_platform_window"},
        Wrong{"src/platform/system/x.cpp", "#include <gtest/gtest.h>", "(a test framework)"},
        // The engine layer's own arrows point down only.
        Wrong{"src/platform/math/vector.h", "#include \"platform/engine/engine.h\"",
              "of glintora_engine, which glintora_math does not link"},
        Wrong{"src/platform/storage/x.cpp", "#include \"platform/engine/scene/scene.h\"",
              "of glintora_engine, which glintora_storage does not link"},
        Wrong{"src/platform/graphics/x.h", "#include \"platform/audio/audio.h\"",
              "of glintora_audio, which glintora_graphics does not link"},
        // The engine and the game see the analytics interfaces, not the pipeline behind them.
        Wrong{"src/platform/engine/x.cpp", "#include \"platform/analytics/pipeline/event_pipeline.h\"",
              "of glintora_analytics_pipeline, which glintora_engine does not link"},
        Wrong{"src/statistics/x.cpp", "#include \"platform/analytics/pipeline/event_queue.h\"",
              "of glintora_analytics_pipeline"},
        Wrong{"src/game/x.cpp", "#include \"platform/analytics/pipeline/queued_clients.h\"",
              "of glintora_analytics_pipeline, which glintora_game does not link"},
        Wrong{"src/platform/mail/x.cpp", "#include \"platform/sqlite/sqlite_preferences.h\"",
              "of glintora_platform_sqlite, which glintora_mail does not link"},
        Wrong{"src/content/x.cpp", "#include \"platform/headless/headless_runtime.h\"",
              "of glintora_platform_headless, which glintora_content does not link"},
        Wrong{"src/game/x.cpp", "#include <sqlite3.h>", "(SQLite), which glintora_game must not see"},
        Wrong{"src/app/x.cpp", "#include <emscripten.h>", "(the page's runtime), which glintora must not see"}),
    [](const ::testing::TestParamInfo<Wrong>& info) {
        std::string n = std::string(info.param.file) + "_" + info.param.include;
        // gtest accepts only letters, digits and underscores in these names. The cast is needed
        // because isalnum is undefined for a negative char.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        // Different cases can turn into the same text once their punctuation is replaced; the
        // index in front keeps the names unique. The first case becomes
        // 0_src_game_x_cpp__include__SDL2_SDL_h_.
        return std::to_string(info.index) + "_" + n;
    });

// The counterpart of WrongIncludes: it fails if the rules become too strict, for instance if
// Reachable stopped following usage.
TEST(LayerIncludes, WhatALibraryLinksAndItsOwnBackendsHeadersPass) {
    // Directly linked or passed on, the backend's own third-party headers, the standard library.
    const std::pair<const char*, const char*> allowed[] = {
        {"src/platform/window/x.cpp", "#include <SDL2/SDL.h>"},
        {"src/platform/smtp/x.cpp", "#include <curl/curl.h>"},
        {"src/platform/curl/x.cpp", "#include <curl/curl.h>"},
        {"src/content/x.cpp", "#include \"polish/polish_machine.h\""},
        {"src/game/x.cpp", "#include \"statistics/statistic.h\""},
        {"src/game/x.cpp", "#include <vector>"},
        // Passed on through an interface library.
        {"src/statistics/x.cpp", "#include \"platform/analytics/analytics_clients.h\""},
        {"src/platform/analytics/pipeline/x.cpp", "#include \"platform/system/log.h\""},
        {"src/platform/engine/scene/x.cpp", "#include \"platform/math/vector.h\""},
    };
    for (const auto& [file, include] : allowed) {
        const auto problems = CheckOneInclude(file, include);
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

}  // namespace
