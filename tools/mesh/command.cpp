// The command table of the mesh tool; see command.h.
#include "command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

namespace meshtool {

namespace {

// Built on first use, so registrations from any file's static initialisation find it.
std::vector<Command>& Table() {
    static std::vector<Command> commands;
    return commands;
}

}  // namespace

CommandRegistration::CommandRegistration(Command command) {
    auto& table = Table();
    table.push_back(command);
    std::sort(table.begin(), table.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
}

const Command* FindCommand(std::string_view name) {
    for (const Command& c : Table())
        if (c.name == name) return &c;
    return nullptr;
}

void PrintUsage(std::ostream& out) {
    out << "usage:\n";
    for (const Command& c : Table()) out << "  glintora-mesh " << c.name << ' ' << c.usage << '\n';
}

int UsageError(const std::string& message) {
    std::cerr << "glintora-mesh: " << message << '\n';
    PrintUsage(std::cerr);
    return 2;
}

std::string JsonNumber(float value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

}  // namespace meshtool
