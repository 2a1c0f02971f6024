// glintora-mesh: the designer's command-line tool for the game's meshes.
// Dispatches to the commands that registered themselves (see command.h);
// it knows none of them by name.
#include <iostream>
#include <string>
#include <vector>

#include "command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return meshtool::UsageError("no command given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        meshtool::PrintUsage(std::cout);
        return 0;
    }
    const meshtool::Command* command = meshtool::FindCommand(args[0]);
    if (!command) return meshtool::UsageError("unknown command '" + args[0] + "'");
    return command->run(std::vector<std::string>(args.begin() + 1, args.end()));
}
