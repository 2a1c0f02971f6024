// The shop's sounds: its buttons click, every jump of the roulette ticks,
// and the unlock ends with a fanfare.
#include "shop_fixture.h"
#include "sound/sound_names.h"

namespace {

class ShopSounds : public shop_test::ShopFixture {};

TEST_F(ShopSounds, EachRouletteJumpTicksAndTheUnlockPlaysAFanfare) {
    Start(1000);
    OpenShop();
    PressUnlock();
    RunRoulette();
    ASSERT_FALSE(shop->IsUnlocking());
    ASSERT_FALSE(jumps.empty());
    EXPECT_EQ(t.audio.Count(sounds::kTick), static_cast<int>(jumps.size()));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(t.audio.Count(sounds::kFanfare), 1);
    EXPECT_EQ(t.audio.Count(sounds::kClick), 2) << "the shop button and the unlock button";
}

}  // namespace
