// Materials: a shading model, a base colour, and float and texture properties
// by name ("_Metallic", "_Glossiness", "_SplashTex", "_MainTex", ...).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/texture.h"
#include "platform/math/color.h"

namespace platform {

enum class Shading {
    Unlit,    // colour times "_MainTex"
    Lit,      // diffuse and a little specular
    Gem,      // faceted, glossy, reflective, sparkling; dirt from "_SplashTex"
    Rock,     // rough stone surface
    Metal,    // machine parts
};

class Material {
public:
    explicit Material(std::string name = "Material", Shading shading = Shading::Lit, Color color = Color::White())
        : name(std::move(name)), shading(shading), color(color) {}

    float GetFloat(std::string_view prop) const {
        auto it = floats.find(prop);
        return it == floats.end() ? 0.f : it->second;
    }
    void SetFloat(std::string_view prop, float v) { floats[std::string(prop)] = v; }
    std::shared_ptr<Texture> GetTexture(std::string_view prop) const {
        auto it = textures.find(prop);
        return it == textures.end() ? nullptr : it->second;
    }
    void SetTexture(std::string_view prop, std::shared_ptr<Texture> t) { textures[std::string(prop)] = std::move(t); }

    std::string name;
    Shading shading;
    Color color;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
};

}  // namespace platform
