// The run's debug log: every line in the file, only warnings and errors on
// stderr unless every line is asked for, and the file bounded with one
// rotated copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/storage/debug_log_file.h"
#include "platform/system/log.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the code under test writes to stderr while `fn` runs.
template <class F>
std::string StderrOf(const fs::path& into, F&& fn) {
    std::fflush(stderr);
    // Descriptor 2 itself is redirected, so output that bypasses the stdio stream is caught too;
    // the copy in saved is the way back.
    int saved = dup(2);
    FILE* f = std::fopen(into.c_str(), "w");
    dup2(fileno(f), 2);
    fn();
    // Flushed before the switch back, or text still buffered would go to the real stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(f);
    return Read(into);
}

class DebugLogFileTest : public ::testing::Test {
protected:
    // Members are initialised in order of declaration, so folder has to stand before dir, which
    // refers into it.
    testing_support::TempDir folder{"glintora-debug-log"};
    const fs::path& dir = folder.Path();
};

TEST_F(DebugLogFileTest, EveryLineGoesToTheFileAndOnlyWarningsAndErrorsToStderr) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        fs::path log = dir / (verbose ? "verbose.log" : "quiet.log");
        std::string err = StderrOf(dir / "stderr.txt", [&] {
            // The mail line comes in through DebugLog, not DebugWarning, and is still expected on
            // stderr in the quiet run; a plain line such as the GRIND one shows there only when
            // verbose.
            platform::DebugLogFile file(log, verbose);
            platform::DebugLog("GRIND newVolume stone 5.3");
            platform::DebugWarning("the settings file names no store");
            platform::DebugLog("Error sending mail: refused");
            platform::DebugLog("two\nlines");
        });
        EXPECT_EQ(Read(log),
                  "GRIND newVolume stone 5.3\nWarning: the settings file names no store\n"
                  "Error sending mail: refused\ntwo\nlines\n");
        EXPECT_NE(err.find("Warning: the settings file names no store\n"), std::string::npos) << err;
        EXPECT_NE(err.find("Error sending mail: refused\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("GRIND") != std::string::npos, verbose) << err;
    }
    // Gone with the object: the log is back on its earlier sink.
    std::string after = StderrOf(dir / "stderr.txt", [] { platform::DebugLog("after"); });
    EXPECT_EQ(after, "after\n");
}

TEST_F(DebugLogFileTest, ALongRunKeepsTheFileAndOneRotatedCopyWithinTheBound) {
    fs::path log = dir / "debug.log";
    {
        // Lines are 30 to 32 bytes, so 1000 of them come to almost 32000, more than seven times
        // the bound of 4096. The log is rotated several times over, and an earlier copy has to
        // give way to the next.
        platform::DebugLogFile file(log, false, 4096);
        for (int i = 0; i < 1000; ++i) platform::DebugLog("GRIND newVolume clear stone " + std::to_string(i));
    }
    ASSERT_TRUE(fs::exists(dir / "debug.log.1"));
    EXPECT_LE(fs::file_size(log), 4096u);
    EXPECT_LE(fs::file_size(dir / "debug.log.1"), 4096u);
    std::string last = Read(log);
    EXPECT_NE(last.find("clear stone 999\n"), std::string::npos) << "the newest lines are kept";
    EXPECT_EQ(fs::file_size(dir / "debug.log.1") > 0, true);
    EXPECT_EQ(platform::DebugLogFile::kMaxBytes, 1u << 20);
}

}  // namespace
