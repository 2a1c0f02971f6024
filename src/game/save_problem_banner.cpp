#include "game/save_problem_banner.h"

#include "platform/engine/engine.h"

void SaveProblemBanner::OnFrame() {
    std::string problem = Runtime().Prefs().SaveProblem();
    if (problem == _shown) return;
    _shown = problem;
    if (message) message->text = TextFor(problem);
    if (strip) strip->SetActive(!problem.empty());
}

std::string SaveProblemBanner::TextFor(const std::string& problem) {
    // The reason without the details in brackets, which only a developer reads.
    std::string why = problem.substr(0, problem.find(" ("));
    if (why.size() > 60) why = why.substr(0, 57) + "...";
    return "Progress cannot be saved: " + why;
}
