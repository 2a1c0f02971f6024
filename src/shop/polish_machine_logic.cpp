#include "shop/polish_machine_logic.h"

#include "platform/engine/engine.h"

namespace {
// An empty catalogue is a scene error the content loader already refuses;
// answering a blank entry keeps a broken test scene from reading past the end.
const PolishMachineStruct kNoMachine{};
}  // namespace

void PolishMachineLogic::OnStart() {
    _curMachineId = GetUserCurPolichMachineId();
    _openedMachines = GetOpenedPolishMachinesList();
}

const PolishMachineStruct& PolishMachineLogic::GetMachineConfigById(int id) const {
    if (PolishMachinesList.empty()) return kNoMachine;
    if (id < 0 || static_cast<std::size_t>(id) >= PolishMachinesList.size()) return PolishMachinesList.front();
    return PolishMachinesList[static_cast<std::size_t>(id)];
}

int PolishMachineLogic::GetUserCurPolichMachineId() const { return Runtime().Prefs().GetInt(PrefsKeyCurMachineId); }

void PolishMachineLogic::SetUserCurPolishMachineId(int id) { Runtime().Prefs().SetInt(PrefsKeyCurMachineId, id); }

const PolishMachineStruct& PolishMachineLogic::GetUserCurPolishMachineConfig() const {
    return GetMachineConfigById(GetUserCurPolichMachineId());
}

std::vector<int> PolishMachineLogic::GetOpenedPolishMachinesList() {
    auto& prefs = Runtime().Prefs();
    int mask = prefs.GetInt(PrefsKeyOpenedMachinesIds) & 0xff;
    if (mask == 0) {
        // Machine 0 is everybody's first machine.
        prefs.SetInt(PrefsKeyOpenedMachinesIds, 1);
        mask = 1;
    }
    std::vector<int> owned;
    for (const auto& m : PolishMachinesList)
        if ((mask >> (m.Id & 31)) & 1) owned.push_back(m.Id);
    return owned;
}

void PolishMachineLogic::AddMachineIdToUserOpened(int id) {
    if (id < 0 || id > 30) return;
    auto& prefs = Runtime().Prefs();
    // An or, not an add: recording a machine twice must not carry into the
    // next machine's bit.
    prefs.SetInt(PrefsKeyOpenedMachinesIds, prefs.GetInt(PrefsKeyOpenedMachinesIds) | (1 << id));
}

void PolishMachineLogic::SaveOpenedMahinesIdsBitMask(int bitMask) {
    Runtime().Prefs().SetInt(PrefsKeyOpenedMachinesIds, bitMask);
}

int PolishMachineLogic::GetCurMachinePrice() {
    std::size_t n = GetOpenedPolishMachinesList().size();
    if (MachinePrices.empty()) return 0;
    if (n >= MachinePrices.size()) n = MachinePrices.size() - 1;
    return MachinePrices[n];
}
