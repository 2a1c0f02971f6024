// The mesh tool's commands. Each command lives in its own file and registers
// itself with one `static const meshtool::CommandRegistration`; main() only
// looks the name up, so a new command is a new file and nothing else.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace meshtool {

// Runs with the arguments after the command name; returns the exit code
// (0 done, 1 could not write the result, 2 bad usage or unreadable input).
using CommandFunction = int (*)(const std::vector<std::string>& args);

struct Command {
    std::string_view name;
    std::string_view usage;  // the arguments, e.g. "IN.obj [-o OUT.obj]"
    CommandFunction run;
};

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

const Command* FindCommand(std::string_view name);
void PrintUsage(std::ostream& out);
// Prints `message` and the usage to stderr; returns 2.
int UsageError(const std::string& message);

// Shortest text that reads back as the same float; "null" when not finite,
// so the line stays JSON.
std::string JsonNumber(float value);

}  // namespace meshtool
