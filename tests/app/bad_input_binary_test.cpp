// Bad input given to the real binary: each case ends at once with exit 2 and
// a message naming what is wrong, never a quiet exit 0 or an endless run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::TempDir;

// The input files are written first, then each table row pairs an option or an environment prefix
// with the text expected on stderr, and one loop runs the game once per row. A new case needs a
// row and, if it reads a file, that file.
TEST(BadInputBinary, EachCaseStopsWithExitTwoAndSaysWhatIsWrong) {
    TempDir d("glintora-badin");
    const fs::path& D = d.Path();
    fs::create_directories(D / "folder");
    // Each temporary stream closes at its semicolon, so the file is complete on disk before a run
    // reads it.
    std::ofstream(D / "settings.json") << "{}";
    std::ofstream(D / "far.txt") << "9000000000000000000 down 10 10\n";
    std::ofstream(D / "seed.txt") << "# seed -1\n";
    std::ofstream(D / "tiny.txt") << "# size 1x1\n";
    std::ofstream(D / "huge.txt") << "1 " << std::string(1 << 20, 'q') << "\n";
    std::ofstream(D / "no-ca.json") << "{\"collector_ca_file\": \"" << (D / "missing-ca.pem").string() << "\"}";
    // A typo in the password's line: the reader stops inside the password.
    std::ofstream(D / "open-quote.json") << "{\n\"feedback_email\": \"f@example.test\",\n"
                                            "\"feedback_password\": \"SECRETPW-q81z\n}\n";
    // A copy of the designer files with a number beyond float range.
    fs::copy(GLINTORA_ASSETS_SOURCE, D / "assets", fs::copy_options::recursive);
    {
        std::string gems = ReadAll(D / "assets" / "gems.json");
        // The searched text is 21 characters long, so the sum is the index of the number's first
        // digit, and the distance to the next comma is the old number's length. 1e39 is valid
        // JSON, but the largest float is about 3.4e38.
        const std::size_t at = gems.find("\"success_threshold\": ") + 21;
        gems.replace(at, gems.find(',', at) - at, "1e39");
        std::ofstream(D / "assets" / "gems.json") << gems;
    }
    struct Case {
        std::string env, arguments, expected;
    } cases[] = {
        {"", "--input " + (D / "folder").string(), "is not a file"},
        {"", "--input " + (D / "missing.txt").string(), "does not exist"},
        {"", "--settings " + (D / "folder").string(), "is not a file"},
        {"", "--settings " + (D / "no-ca.json").string(),
         "no-ca.json: key \"collector_ca_file\": \"" + (D / "missing-ca.pem").string() + "\" does not exist"},
        {"", "--settings " + (D / "open-quote.json").string(),
         "open-quote.json:3: not valid JSON (column 36, at the entry \"feedback_password\")"},
        {"", "--input " + (D / "far.txt").string(), "far.txt:1: expected a frame number"},
        {"", "--input " + (D / "seed.txt").string(), "seed.txt:1: bad seed"},
        {"", "--input " + (D / "tiny.txt").string(), "tiny.txt:1: bad size"},
        {"", "--input " + (D / "huge.txt").string(), "huge.txt:1:"},
        {"", "--frames 9000000000000000000", "--frames: expected a whole number from 0 to 10000000"},
        {"", "--size 1x1", "--size: expected WxH"},
        {"", "--seed -1", "--seed: expected a whole number"},
        {"", "--safe-area 40,0,30", "--safe-area: expected T,R,B,L"},
        {"", "--safe-area 40,0,30,0,5", "--safe-area: expected T,R,B,L"},
        {"GLINTORA_ASSETS=" + (D / "assets").string() + " ", "", "gems.json: gems[0].\"success_threshold\" must be a finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.substr(0, 120));
        // The row's arguments follow the defaults, so a row with its own --settings or --frames
        // gives that option twice and expects the later value to be checked. The env text ends in
        // a space, so the shell reads it as an assignment for this one command.
        std::string command = c.env + "\"" + GLINTORA_BINARY + "\" --headless --scene Release_Game --frames 5 " +
                              "--data-dir \"" + (D / "data").string() + "\" --settings \"" +
                              (D / "settings.json").string() + "\" " + c.arguments + " >\"" +
                              (D / "out.txt").string() + "\" 2>\"" + (D / "err.txt").string() + "\"";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        std::string err = ReadAll(D / "err.txt");
        EXPECT_EQ(WEXITSTATUS(status), 2) << err.substr(0, 500);
        EXPECT_NE(err.find(c.expected), std::string::npos) << err.substr(0, 500);
        EXPECT_LT(err.size(), 2000u) << "bad input is quoted, not echoed whole";
        // Looks for the tail of the password from the open-quote file, so even a partly shortened
        // quotation of that line would fail.
        EXPECT_EQ(err.find("q81z"), std::string::npos) << "a password was shown: " << err;
    }
}

}  // namespace
