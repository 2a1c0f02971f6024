// A linked GLSL ES program with its uniform locations looked up once by name.
// Requires a current OpenGL ES 3.0 context; compile or link errors throw
// WindowError with the driver's log, so a broken shader is found at start.
#pragma once

#include <string>
#include <unordered_map>

namespace platform {

class GlProgram {
public:
    GlProgram(const char* vertexSource, const char* fragmentSource, const char* name);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const;
    int Uniform(const std::string& name);  // -1 for a uniform the compiler dropped

private:
    unsigned id_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

}  // namespace platform
