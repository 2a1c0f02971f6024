// Every key the game keeps in the persistent preferences, in one place.
// All values are integers; a key never written reads 0. Each entry says who
// owns the key (writes it), what the value means and what a fresh install
// holds. Saved games depend on these names: never rename one.
#pragma once

#include <string_view>

namespace keys {

// Owner: GameController. The level number, 1 or more; raised by one at each
// payout, back to 1 on a progress reset. Fresh: written as 1 when missing or
// not positive.
inline constexpr std::string_view CurrentLevel = "current_level";

// Owner: PolishMachine (the next gem index when polishing completes);
// GameController writes 0 on a progress reset. Index into the gem templates;
// one past the end or negative picks the first. Fresh: 0.
inline constexpr std::string_view CurGem = "cur_gem";

// Owner: the sell step (created as 0, raised by each payout) and the shop
// (lowered by each purchase). The coin balance. Fresh: 0, written when the
// sell step first shows it.
inline constexpr std::string_view PlayerMoney = "PlayerMoney";

// Owner: GameController. 1 = vibration on, 0 = off. Fresh: written as 0.
inline constexpr std::string_view VibroEnabled = "VibroEnabled";

// Owner: SoundToggle. 1 = sound on, 0 = off. Fresh: absent, which means on;
// written at the first press of the sound switch.
inline constexpr std::string_view SoundEnabled = "SoundEnabled";

// Owner: PolishMachine. 1 once the player has polished for the first time
// (nothing reads it back). Fresh: absent.
inline constexpr std::string_view PolishTutorial = "polishTutorial";

// Owner: PolishMachineLogic (and the shop's development reset, 0). Bit mask
// of owned polishing machines, bit i = machine i. Fresh: 1 (machine 0) from
// the first read.
inline constexpr std::string_view OpenedMachinesIds = "opened_machines_ids";

// Owner: PolishMachineLogic (and the shop's development reset, 0). Id of the
// machine in use. Fresh: 0.
inline constexpr std::string_view CurMachineId = "cur_machine_id";

// Owner: Loading. 1 once the player accepted the privacy policy; anything
// else shows the consent panel. Fresh: absent.
inline constexpr std::string_view PolicyAccepted = "PolicyAccepted";

// Owner: RatingPopupController. 1 once the player rated 4 stars or more or
// sent a review; the popup is never offered again. Fresh: absent.
inline constexpr std::string_view RatePopupWasRate = "rt_pop_was_rate";

// Owner: RatingPopupController. Seconds since 1970 on the device's local
// clock (not UTC) when the popup was last closed with its close button; the
// next offer waits 24 hours. Fresh: absent (reads 0, so the popup may show).
inline constexpr std::string_view RatePopupLastCloseTime = "rt_pop_last_close_time";

// Owner: Statistics::Statistic. Seconds since 1970 UTC of the last visit
// report; a new one goes out after 20 minutes. Fresh: absent.
inline constexpr std::string_view VisitTime = "fs_visit";

// Owner: LevelOpening. The banner the next level opens with, noted at TAKE
// for a page that reloads into a new build between the two levels (which
// loses what the game held in memory): 1 while that banner is owed, 0 once
// it has been shown or a level opened without it; any launch but such a
// reload sets 0. Fresh: absent.
inline constexpr std::string_view OpeningOwed = "opening_owed";
// Owner: LevelOpening. The finished gem of that banner: its quality in
// percent (0 to 100) and its payout in coins. Fresh: absent.
inline constexpr std::string_view OpeningQuality = "opening_quality";
inline constexpr std::string_view OpeningPayout = "opening_payout";

// Owner: Statistics::Statistic. The first-time funnel: 1 once that step was
// reported. The first four steps are keys of their own; the grind, polish and
// finish steps are reported per level, their key followed by the level
// number 1 to 10 ("ap_grind_step3"). Fresh: absent.
namespace funnel {
inline constexpr std::string_view OpenApp = "ap_open_app";
inline constexpr std::string_view LoadedApp = "ap_loaded_app";
inline constexpr std::string_view PolicyScreen = "ap_policy_screen";
inline constexpr std::string_view PolicyAccept = "ap_policy_accept";
inline constexpr std::string_view GrindStep = "ap_grind_step";      // + level
inline constexpr std::string_view PolishStep = "ap_polish_step";    // + level
inline constexpr std::string_view FinishStep = "ap_finish_step";    // + level
}  // namespace funnel

}  // namespace keys
