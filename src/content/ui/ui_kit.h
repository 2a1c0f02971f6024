// Small builders for the interface of the scenes: panels, labels and buttons
// in the game's palette, placed in reference pixels of a 540x960 screen.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"
#include "platform/math/color.h"

namespace content {

namespace palette {
inline constexpr platform::Color Ink = platform::Color::Hex(0x1f2340);
inline constexpr platform::Color Panel = platform::Color::Hex(0x2b2f55, 0.92f);
inline constexpr platform::Color Green = platform::Color::Hex(0x35c46a);
inline constexpr platform::Color Orange = platform::Color::Hex(0xff9f1c);
inline constexpr platform::Color Blue = platform::Color::Hex(0x3a86ff);
inline constexpr platform::Color Pink = platform::Color::Hex(0xff5d8f);
inline constexpr platform::Color Gold = platform::Color::Hex(0xffc83d);
inline constexpr platform::Color White = platform::Color::White();
inline constexpr platform::Color Shade = platform::Color(0, 0, 0, 0.55f);
}  // namespace palette

struct Anchor {
    platform::Vector2 anchor{0.5f, 0.5f};  // point in the parent, 0..1
    platform::Vector2 offset{};            // reference pixels from it
    platform::Vector2 size{100, 100};
};
inline Anchor Top(float y, platform::Vector2 size, float x = 0) { return {{0.5f, 1}, {x, -y}, size}; }
inline Anchor Bottom(float y, platform::Vector2 size, float x = 0) { return {{0.5f, 0}, {x, y}, size}; }
inline Anchor Center(platform::Vector2 offset, platform::Vector2 size) { return {{0.5f, 0.5f}, offset, size}; }
inline Anchor TopLeft(platform::Vector2 offset, platform::Vector2 size) { return {{0, 1}, {offset.x, -offset.y}, size}; }
inline Anchor TopRight(platform::Vector2 offset, platform::Vector2 size) { return {{1, 1}, {-offset.x, -offset.y}, size}; }

platform::SceneObject& Canvas(platform::SceneObject& parent, std::string name, int sortOrder = 0);
platform::SceneObject& Node(platform::SceneObject& parent, std::string name, Anchor a);
// A node over its parent's whole width, at a fixed height from the top.
platform::SceneObject& TopStrip(platform::SceneObject& parent, std::string name, float height);
// A panel that covers its whole parent.
platform::SceneObject& FullPanel(platform::SceneObject& parent, std::string name, platform::Color color);
platform::SceneObject& Panel(platform::SceneObject& parent, std::string name, Anchor a, platform::Color color,
                             float radius = 24);
platform::UiLabel& Label(platform::SceneObject& parent, std::string name, Anchor a, std::string text,
                         float fontSize, platform::Color color = palette::White, bool outline = true);
// A button with a child "Text" that carries an outline effect.
platform::UiButton& Button(platform::SceneObject& parent, std::string name, Anchor a, std::string text,
                           platform::Color color, float fontSize = 34);
platform::UiButton& IconButton(platform::SceneObject& parent, std::string name, Anchor a,
                               std::shared_ptr<platform::Sprite> icon, platform::Color color);
// A bar with a child "Money" label on it.
platform::UiSlider& Bar(platform::SceneObject& parent, std::string name, Anchor a, std::string caption,
                        platform::Color fill);

}  // namespace content
