// Content built once per process: a level change builds nothing again and
// hands out the very same sprites, meshes and masks.
#include <gtest/gtest.h>

#include <cmath>

#include "content/machines/machine_models.h"
#include "content/polishing/polishing.h"
#include "content/ui/sprites.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/ui/ui.h"
#include "platform/storage/built_once.h"
#include "shop/polish_machine_logic.h"
#include "support/game_fixture.h"

namespace {

using platform::BuiltOnce;

TEST(BuiltOnce, BuildsEachKeyOnceAndKeepsTypesApart) {
    platform::BuiltOnce::Clear();
    int calls = 0;
    auto make = [&calls] {
        ++calls;
        return std::make_shared<int>(calls);
    };
    auto a = platform::BuiltOnce::Get<int>("answer", make);
    auto b = platform::BuiltOnce::Get<int>("answer", make);
    EXPECT_EQ(a, b);
    EXPECT_EQ(calls, 1);
    auto other = platform::BuiltOnce::Get<int>(platform::KeyOf("answer", 2), make);
    EXPECT_NE(other, a);
    // The same key for another type is another entry, never a reinterpreted one.
    auto text = platform::BuiltOnce::Get<std::string>("answer", [] { return std::make_shared<std::string>("forty-two"); });
    EXPECT_EQ(*text, "forty-two");
    EXPECT_EQ(platform::BuiltOnce::Builds(), 3u);
    // Keys of floats keep every digit: two nearby sizes are two shapes.
    EXPECT_NE(platform::KeyOf(0.1f), platform::KeyOf(std::nextafter(0.1f, 1.f)));
}

TEST(BuiltOnce, NestedBuildsDoNotDeadlock) {
    platform::BuiltOnce::Clear();
    auto outer = platform::BuiltOnce::Get<int>("outer", [] {
        auto inner = platform::BuiltOnce::Get<int>("inner", [] { return std::make_shared<int>(2); });
        return std::make_shared<int>(*inner + 1);
    });
    EXPECT_EQ(*outer, 3);
    EXPECT_EQ(platform::BuiltOnce::Size(), 2u);
}

class LevelChange : public testing_support::GameFixture {};

std::vector<std::shared_ptr<platform::Sprite>> MachineSprites() {
    std::vector<std::shared_ptr<platform::Sprite>> out;
    auto* logic = platform::Engine::Current().Find("PolishMachineLogic")->GetComponent<PolishMachineLogic>();
    for (const auto& e : logic->PolishMachinesList) out.insert(out.end(), {e.ShopBtnSprite, e.ShopOpenedElemSprite});
    return out;
}

TEST_F(LevelChange, ReusesEverythingBuiltForTheFirstLevel) {
    StartLevel();
    std::size_t builds = platform::BuiltOnce::Builds();
    auto sprites = MachineSprites();
    auto wheel = t->Find("Wheel")->GetComponent<platform::MeshComponent>()->mesh;
    ASSERT_FALSE(sprites.empty());

    StartLevel();  // what a finished level does: the game scene again
    EXPECT_EQ(platform::BuiltOnce::Builds(), builds) << "a level change built content again";
    EXPECT_EQ(MachineSprites(), sprites);
    EXPECT_EQ(t->Find("Wheel")->GetComponent<platform::MeshComponent>()->mesh, wheel);
}

}  // namespace
