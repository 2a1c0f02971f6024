// `glintora-mesh measure IN.obj`: vertex and triangle counts and the bounds
// measure the grinding step judges a stone by. Changes nothing.
#include <iostream>

#include "command.h"
#include "mesh/obj_io.h"

namespace {

int Measure(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return meshtool::UsageError(args.size() == 1 ? "unknown flag '" + args[0] + "'" : "measure takes one OBJ file");
    try {
        const platform::Mesh mesh = objio::ReadObj(args[0]);
        // Binary junk or a text file without faces reads as no mesh at all:
        // say so instead of measuring nothing.
        if (mesh.Positions().empty() || (mesh.Submesh(0).empty() && mesh.Submesh(1).empty())) {
            std::cerr << "glintora-mesh: " << args[0] << ": holds no mesh (no vertices or no faces)\n";
            return 2;
        }
        std::cout << "{\"vertices\": " << mesh.Positions().size() << ", \"triangles\": [" << mesh.Submesh(0).size() / 3
                  << ", " << mesh.Submesh(1).size() / 3 << "], \"bounds_measure\": "
                  << meshtool::JsonNumber(mesh.BoundsMeasure()) << "}\n";
        return 0;
    } catch (const objio::ObjError& e) {
        std::cerr << "glintora-mesh: " << e.what() << '\n';
        return 2;
    }
}

const meshtool::CommandRegistration registration({"measure", "IN.obj", &Measure});

}  // namespace
