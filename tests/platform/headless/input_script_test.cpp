/*
 * Checks how recorded input text is parsed. Numbered lines become pointer events or frame
 * durations, and lines starting with # carry extras such as the seed and size. Text that does not
 * parse must throw an InputScriptError whose message gives the file, the line and the reason,
 * without growing with the input.
 */
#include <gtest/gtest.h>

#include "platform/headless/input_script.h"

using platform::InputScript;
using platform::InputScriptError;
using platform::PointerAction;

namespace {

TEST(InputScript, ReadsEventsAndTheRecordedExtras) {
    // Four lines start with a frame number but only three become events: the dt line goes into
    // frameDurations under frame 0. The blank line and the \r before one line end must do no harm,
    // and the later resize must leave the starting size at 720.
    InputScript s = InputScript::Parse(
        "# glintora recording 1\n# seed 42\n# size 720x1280\n\n0 dt 0.016\n3 down 10 20\n3 move 11.5 21\n"
        "4 up 12 22\r\n# resize 9 100x200\n",
        "rec.txt");
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].frame, 3);
    EXPECT_EQ(s.events[0].event.action, PointerAction::Down);
    EXPECT_FLOAT_EQ(s.events[1].event.x, 11.5f);
    EXPECT_EQ(s.events[2].event.action, PointerAction::Up);
    EXPECT_EQ(s.seed, 42u);
    ASSERT_TRUE(s.size);
    EXPECT_FLOAT_EQ(s.size->x, 720);
    EXPECT_FLOAT_EQ(s.frameDurations.at(0), 0.016f);
}

TEST(InputScript, ALineThatDoesNotParseNamesTheFileAndLine) {
    struct Case {
        std::string text, expected;
    } bad[] = {
        {"x down 1 2", "expected a frame number"},
        {"-1 down 1 2", "expected a frame number"},
        {"9000000000000000000 down 1 2", "expected a frame number from 0 to 9999999"},  // would run for ages
        {"5 press 1 2", "expected down, move, up or dt"},
        {"5 down 1", "expected X and Y"},
        {"5 down 1 2 3", "unexpected text"},
        {"5 down inf 2", "expected X and Y"},
        {"5 down 1e39 2", "expected X and Y"},
        {"5 dt 0", "frame duration"},
        {"5 dt abc", "frame duration"},
        {"5 dt 1e400", "frame duration"},
        {"# size 10", "bad size"},
        {"# size 1x1", "bad size"},  // the same limits as --size
        {"# size 64x99999", "bad size"},
        {"# seed -1", "bad seed"},  // would wrap to 4294967295
        {"# seed 4294967296", "bad seed"},
        {"7 down 1 2\n6 up 1 2", "backwards"},
    };
    // A valid line at frame 1 comes first, so each case also shows that parsing gets past good
    // input before it stops. In the last case both lines are well formed, and the fault is frame 6
    // coming after frame 7.
    for (const Case& c : bad) {
        std::string all = "1 move 0 0\n" + c.text + "\n";
        try {
            InputScript::Parse(all, "in.txt");
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const InputScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("in.txt:"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // A huge bad line is quoted only in part.
    try {
        // The line is "1 " and 1 << 20 letters, 2 + 1048576 = 1048578 characters; the line end is
        // not counted.
        InputScript::Parse("1 " + std::string(1 << 20, 'z') + "\n", "in.txt");
        ADD_FAILURE() << "accepted a 1 MB line";
    } catch (const InputScriptError& e) {
        EXPECT_LT(std::string(e.what()).size(), 300u);
        EXPECT_NE(std::string(e.what()).find("1048578 characters"), std::string::npos) << e.what();
    }
    try {
        InputScript::Parse("1 move 0 0\n2 jump 1 1\n", "in.txt");
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("in.txt:2:"), std::string::npos) << e.what();
    }
}

}  // namespace
