// The catalogue of polishing machines and the player's ownership of them.
// Ownership and the current machine live in the persistent preferences; the
// catalogue and the prices are scene configuration and are never changed
// here. Passive: no per-frame work, no messages. It does not charge coins
// or pick machines; the shop does that and records the result here.
#pragma once

#include <string>
#include <vector>

#include "keys/preference_keys.h"
#include "platform/engine/scene/component.h"
#include "shop/polish_machine_struct.h"

class PolishMachineLogic final : public platform::Component {
public:
    const char* TypeName() const override { return "PolishMachineLogic"; }
    void OnStart() override;

    std::vector<PolishMachineStruct> PolishMachinesList;  // at most 8 entries, Id == position
    std::vector<int> MachinePrices;                       // entry k: price of the next machine when k are owned

    static inline const std::string PrefsKeyCurMachineId{keys::CurMachineId};
    static inline const std::string PrefsKeyOpenedMachinesIds{keys::OpenedMachinesIds};

    // The entry at position id; the first entry when id is out of range.
    const PolishMachineStruct& GetMachineConfigById(int id) const;
    std::vector<PolishMachineStruct>& GetFullConfig() { return PolishMachinesList; }  // shared, not a copy
    int GetUserCurPolichMachineId() const;   // stored id, not checked against the catalogue
    void SetUserCurPolishMachineId(int id);  // stored unchecked
    const PolishMachineStruct& GetUserCurPolishMachineConfig() const;
    // Owned ids in catalogue order; stores the default mask 1 when the low
    // 8 bits of the stored mask are all zero.
    std::vector<int> GetOpenedPolishMachinesList();
    // Sets bit id of the stored mask (ids 0..30; others are ignored). Setting
    // an already set bit changes nothing.
    void AddMachineIdToUserOpened(int id);
    void SaveOpenedMahinesIdsBitMask(int bitMask);  // stored unchanged
    int GetCurMachinePrice();  // 0 when no price is configured

private:
    std::vector<int> _openedMachines;
    int _curMachineId = 0;
};
