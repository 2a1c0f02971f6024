/*
 * Checks that a recording parses into pointer events, seed, size and frame durations, and that
 * malformed text throws an InputScriptError naming its source.
 */
#include <gtest/gtest.h>

#include "platform/headless/input_script.h"

using platform::InputScript;
using platform::InputScriptError;
using platform::PointerAction;

namespace {

TEST(InputScript, ReadsEventsAndTheRecordedExtras) {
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
    // This has to be an ASSERT, because the next check dereferences size.
    ASSERT_TRUE(s.size);
    EXPECT_FLOAT_EQ(s.size->x, 720);
    EXPECT_FLOAT_EQ(s.frameDurations.at(0), 0.016f);
}

TEST(InputScript, ALineThatDoesNotParseNamesTheFileAndLine) {
    // The last entry is two lines, each well formed; it is bad because frame 6 follows frame 7.
    const char* bad[] = {"x down 1 2", "-1 down 1 2", "5 press 1 2", "5 down 1", "5 down 1 2 3",
                         "5 dt 0",     "5 dt abc",    "# size 10",  "7 down 1 2\n6 up 1 2"};
    for (const char* text : bad) {
        std::string all = std::string("1 move 0 0\n") + text + "\n";
        try {
            // The name passed here is only a label for messages, as the text itself is the first
            // argument.
            InputScript::Parse(all, "in.txt");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const InputScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("in.txt:"), std::string::npos) << e.what();
        }
    }
    try {
        InputScript::Parse("1 move 0 0\n2 jump 1 1\n", "in.txt");
    } catch (const InputScriptError& e) {
        // Lines are counted from 1, so the jump on the second line is reported as 2.
        EXPECT_NE(std::string(e.what()).find("in.txt:2:"), std::string::npos) << e.what();
    }
}

}  // namespace
