// The real game scene with its shop, on a headless engine with in-memory
// services: helpers to open the shop, press its buttons like a finger and
// watch the roulette.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "content/polishing/polishing_data.h"
#include "keys/preference_keys.h"
#include "polish/polish_machine.h"
#include "shop/polish_shop_controller.h"
#include "support/game_fixture.h"

namespace shop_test {

class ShopFixture : public testing_support::GameFixture {
protected:
    // What the next machine costs when `owned` machines are owned, as the
    // designer set it in assets/polishing.json.
    static int Price(int owned) {
        return content::PolishingDataFile().MachinePrices.at(static_cast<std::size_t>(owned));
    }

    void Start(int money, int ownedMask = 1, int current = 0) {
        t.prefs.SetInt(keys::PlayerMoney, money);
        t.prefs.SetInt(keys::OpenedMachinesIds, ownedMask);
        t.prefs.SetInt(keys::CurMachineId, current);
        StartLevel();
        Frames(1);
        shop = t->Find("PolishShop")->GetComponent<PolishShopController>();
        ASSERT_NE(shop, nullptr);
        shop->RouletteJump().Join([this](int id) { jumps.push_back(id); });
        shop->CurMachineChanged().Join([this] { ++changed; });
        shop->NewCurMachineOpened().Join([this] { ++opened; });
        shop->ShopClosed().Join([this] { ++closed; });
    }
    void OpenShop() {
        Tap(Gc().PolishShopBtn->Object());
        Frames(1);
    }
    void PressUnlock() { Tap(shop->OpenNewRandomBtn->Object()); }
    void Close() { Tap(shop->CloseShopBtn->Object()); }
    PolishShopMachineElem& Cell(int id) { return *shop->polishElemList.at(static_cast<std::size_t>(id)); }
    // Frames until the roulette has shown its result (at most `seconds`).
    void RunRoulette(float seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 64) && shop->IsUnlocking(); ++i) Frames(1);
    }
    std::vector<int> HighlightedCells() {
        std::vector<int> ids;
        for (auto* c : shop->polishElemList)
            if (c->HighlightShown()) ids.push_back(c->Id);
        return ids;
    }
    std::vector<int> FramedCells() {
        std::vector<int> ids;
        for (auto* c : shop->polishElemList)
            if (c->FrameShown()) ids.push_back(c->Id);
        return ids;
    }
    int Money() { return t.prefs.GetInt(keys::PlayerMoney); }
    int Mask() { return t.prefs.GetInt(keys::OpenedMachinesIds); }
    int Current() { return t.prefs.GetInt(keys::CurMachineId); }
    PolishMachine& Polisher() { return *t->Find("PolishMachine")->GetComponent<PolishMachine>(); }

    PolishShopController* shop = nullptr;
    std::vector<int> jumps;
    int changed = 0, opened = 0, closed = 0;
};

}  // namespace shop_test
