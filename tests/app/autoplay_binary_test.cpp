// build/glintora --headless --autoplay 5 from an empty data folder: the
// player gets through the consent panel and five whole levels, prints one
// line per level, and the saves and both event logs show what a person who
// played those levels would leave behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "keys/preference_keys.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct PlayRun {
    testing_support::TempDir folder{"glintora-autoplay"};
    const fs::path& dir = folder.Path();
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string errors;
};

std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

std::vector<json> ReadJsonLines(const fs::path& file) {
    std::vector<json> out;
    for (const std::string& l : ReadLines(file)) out.push_back(json::parse(l));
    return out;
}

void Play(PlayRun& run, int levels) {
    fs::create_directories(run.dir / "data");
    std::ofstream(run.dir / "settings.json") << R"({"analytics_service": true, "attribution_service": true})";
    std::string command = std::string("\"") + GLINTORA_BINARY + "\" --headless --autoplay " + std::to_string(levels) +
                          " --seed 7 --data-dir \"" + (run.dir / "data").string() + "\" --settings \"" +
                          (run.dir / "settings.json").string() + "\" >\"" + (run.dir / "out.txt").string() +
                          "\" 2>\"" + (run.dir / "err.txt").string() + "\"";
    int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.lines = ReadLines(run.dir / "out.txt");
    std::ifstream err(run.dir / "err.txt");
    std::stringstream s;
    s << err.rdbuf();
    run.errors = s.str();
}

// Whether an event line ({"event": E, "params": {K: V}}) carries the parameter K.
bool HasParam(const json& e, const std::string& key) { return e.contains("params") && e["params"].contains(key); }

// The shop fields of one line: the current machine is owned, and coins were
// spent exactly when a machine came with the level.
void ExpectShopFields(const json& line, std::vector<int>& ownedBefore) {
    const std::vector<int> owned = line["owned"].get<std::vector<int>>();
    EXPECT_NE(std::find(owned.begin(), owned.end(), line["machine"].get<int>()), owned.end());
    EXPECT_EQ(line["spent"].get<int>() > 0, owned.size() > ownedBefore.size());
    ownedBefore = owned;
}

TEST(AutoplayBinary, FiveLevelsFromAFirstRun) {
    PlayRun run;
    Play(run, 5);
    ASSERT_EQ(run.exitCode, 0) << run.errors.substr(run.errors.size() > 2000 ? run.errors.size() - 2000 : 0);
    ASSERT_EQ(run.lines.size(), 5u);

    // One line per level, in order; the balance is the running sum of the
    // payouts less what the shop took.
    int balance = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(run.lines[static_cast<std::size_t>(i)]);
        json l = json::parse(run.lines[static_cast<std::size_t>(i)]);
        for (const char* key : {"level", "gem", "cuts", "cut_quality", "payout", "balance", "machine", "owned", "spent", "failures", "seconds"})
            EXPECT_TRUE(l.contains(key)) << key;
        EXPECT_EQ(l["level"].get<int>(), i + 1);
        EXPECT_EQ(l["gem"].get<int>(), i);  // a fresh start makes the gems in order
        EXPECT_GE(l["cuts"].get<int>(), 1);
        EXPECT_GT(l["cut_quality"].get<double>(), 0.0);
        EXPECT_LE(l["cut_quality"].get<double>(), 1.0);
        EXPECT_GT(l["payout"].get<int>(), 0);
        EXPECT_LE(l["payout"].get<int>(), 300);
        EXPECT_EQ(l["failures"].get<int>(), 0);  // the built-in player grinds every gem without a failed try
        balance += l["payout"].get<int>() - l["spent"].get<int>();
        EXPECT_EQ(l["balance"].get<int>(), balance);
        EXPECT_GT(l["seconds"].get<double>(), 0.0);
        EXPECT_LT(l["seconds"].get<double>(), 600.0);
    }

    std::vector<int> owned{0};
    for (const std::string& line : run.lines) ExpectShopFields(json::parse(line), owned);

    {
        platform::SqlitePreferences prefs(run.dir / "data" / "prefs.sqlite3");
        EXPECT_EQ(prefs.GetInt(keys::CurrentLevel), 6);
        EXPECT_EQ(prefs.GetInt(keys::PlayerMoney), balance);
        EXPECT_EQ(prefs.GetInt(keys::PolicyAccepted), 1);
        EXPECT_GT(prefs.GetInt(keys::RatePopupLastCloseTime), 0);  // the popup after level 4 was closed
        EXPECT_EQ(prefs.GetInt(keys::RatePopupWasRate), 0);
    }

    // Per level, in order: start, polishing, finish, then the level report
    // and the popup's query. The query answers yes (and reports) at every
    // payout until the popup is closed after level 4; level 5 comes within
    // the day, so its payout is not asked about.
    std::vector<json> events = ReadJsonLines(run.dir / "data" / "analytics.jsonl");
    std::map<std::string, int> since;  // counts since the previous level report
    std::vector<int> deep, rateSeenAfter;
    for (const json& e : events) {
        for (const char* key : {"ap_levelStart", "ap_polishStepStart", "ap_finishStepStart"})
            if (e["event"] == "ap_mainGroup" && HasParam(e, key)) ++since[key];
        if (e["event"] == "ap_gameDeepGroup" && HasParam(e, "ap_gameDeep")) {
            int level = e["params"]["ap_gameDeep"].get<int>();
            deep.push_back(level);
            for (const char* key : {"ap_levelStart", "ap_polishStepStart", "ap_finishStepStart"})
                EXPECT_GE(since[key], 1) << key << " before the report of level " << level;
            since.clear();
        }
        if (e["event"] == "ap_gameRateGroup" && HasParam(e, "ap_rateSeen")) {
            EXPECT_EQ(e["params"]["ap_rateSeen"].get<int>(), 1);
            rateSeenAfter.push_back(deep.empty() ? 0 : deep.back());
        }
    }
    EXPECT_EQ(deep, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rateSeenAfter, (std::vector<int>{1, 2, 3, 4}));

    std::vector<int> fsLevels;
    for (const json& e : ReadJsonLines(run.dir / "data" / "attribution.jsonl"))
        if (e.contains("event") && e["event"] == "fs_level") fsLevels.push_back(std::stoi(e["params"]["fs_level"].get<std::string>()));
    EXPECT_EQ(fsLevels, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Twelve levels buy machines: every purchase is in the lines, and the saves
// hold what the payouts brought less what the shop took.
TEST(AutoplayBinary, TwelveLevelsBuyMachinesAndTheCoinsAddUp) {
    PlayRun run;
    Play(run, 12);
    ASSERT_EQ(run.exitCode, 0) << run.errors.substr(run.errors.size() > 2000 ? run.errors.size() - 2000 : 0);
    ASSERT_EQ(run.lines.size(), 12u);
    int payouts = 0, spent = 0;
    std::vector<int> owned{0};
    json last;
    for (const std::string& text : run.lines) {
        SCOPED_TRACE(text);
        last = json::parse(text);
        payouts += last["payout"].get<int>();
        spent += last["spent"].get<int>();
        ExpectShopFields(last, owned);
    }
    EXPECT_GT(spent, 0);
    platform::SqlitePreferences prefs(run.dir / "data" / "prefs.sqlite3");
    const int mask = prefs.GetInt(keys::OpenedMachinesIds);
    EXPECT_GT(std::popcount(static_cast<unsigned>(mask & 0xff)), 1);
    const int current = prefs.GetInt(keys::CurMachineId);
    EXPECT_NE(current, 0) << "the machine in use is a bought one";
    EXPECT_TRUE(mask & (1 << current));
    EXPECT_EQ(current, last["machine"].get<int>());
    EXPECT_EQ(prefs.GetInt(keys::PlayerMoney), payouts - spent);
    EXPECT_EQ(prefs.GetInt(keys::PlayerMoney), last["balance"].get<int>());
}

}  // namespace
