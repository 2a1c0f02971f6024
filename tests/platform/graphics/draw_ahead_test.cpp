// What is handed to the renderer ahead, and when a screen may stop waiting
// for it: with no renderer taking it (headless), or nobody having asked it
// to get ready, at once; otherwise once it has taken everything and
// finished preparing.
#include <gtest/gtest.h>

#include "platform/graphics/draw_ahead.h"

using platform::DrawAhead;

TEST(DrawAhead, ScreensWaitOnlyForARendererThatIsStillGettingReady) {
    DrawAhead ahead;
    auto picture = std::make_shared<platform::Texture>(4, 4, "picture");
    ahead.Add(picture);
    ahead.Add(std::shared_ptr<platform::Texture>());  // nothing to upload
    EXPECT_TRUE(ahead.Settled()) << "no renderer takes anything: nothing to wait for";

    ahead.SetTaker(true);
    EXPECT_TRUE(ahead.Settled()) << "nobody asked the renderer to get ready";
    ahead.AskToPrepare();
    EXPECT_FALSE(ahead.Settled()) << "a picture is waiting";
    DrawAhead::Handed handed = ahead.Take();
    ASSERT_EQ(handed.textures.size(), 1u) << "handed over before the renderer came, kept for it";
    EXPECT_EQ(handed.textures[0], picture);
    EXPECT_FALSE(ahead.Settled()) << "taken, but still uploading";
    ahead.SetPreparing(false);
    EXPECT_TRUE(ahead.Settled());
    EXPECT_TRUE(ahead.Take().Empty());

    ahead.Add(std::make_shared<platform::Mesh>("late"));
    EXPECT_FALSE(ahead.Settled()) << "handed over after the renderer was ready";
    ahead.SetTaker(false);
    EXPECT_TRUE(ahead.Settled()) << "the renderer is gone";
}
