// The models of the user-interface widgets: state and behaviour; the window
// backend draws them. Widgets are components on scene objects under a
// UiCanvas. Layout is in reference pixels of a portrait 540x960 screen; the
// canvas scales that to the real screen so that everything stays visible
// (uniform scale = min(width/540, height/960); the canvas then covers the
// whole screen, and widgets anchored to an edge follow it).
// Rectangles are in screen pixels, origin bottom-left, y up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/engine/event.h"
#include "platform/engine/scene/component.h"
#include "platform/graphics/texture.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace platform {

class Scene;
class Input;

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// What a notch, a status bar or a home indicator takes from each edge of
// the screen, in screen pixels. Backgrounds still cover the whole screen;
// everything placed on them (buttons, labels, panels) stays inside the
// rest, and the canvas scale fits the reference screen into that rest.
struct SafeInsets {
    float top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const SafeInsets&) const = default;
};

class UiCanvas final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "UiCanvas"; }
    Vector2 referenceSize{540, 960};
    int sortOrder = 0;  // higher canvases are drawn and hit-tested on top
};

// Placement of a widget inside its parent's rectangle. With anchorMin ==
// anchorMax the widget has the fixed `size`; otherwise it spans the anchors'
// region plus `size` (negative size insets it). `offset` moves the pivot.
class UiRect final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "UiRect"; }
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 offset{};
    Vector2 size{100, 100};
};

class UiImage final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "UiImage"; }
    std::shared_ptr<Sprite> sprite;  // null: a plain rectangle of `color`
    Color color = Color::White();
    float cornerRadius = 0;          // reference pixels, for plain rectangles
    float fillAmount = 1.f;          // horizontal fill, 0..1 (bars)
    bool raycastTarget = true;
};

enum class TextAlign { Left, Center, Right };

class UiLabel final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "UiLabel"; }
    std::string text;
    float fontSize = 32;  // reference pixels
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    bool bold = true;
    bool raycastTarget = false;
};

class UiTextOutline final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "UiTextOutline"; }
    Color effectColor = Color::Black();
    float width = 2;  // reference pixels
};

class UiButton final : public Component {
public:
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "UiButton"; }
    bool interactable = true;
    bool pressed = false;  // held down right now (for the look)
    std::string clickSound;  // the effect each click plays; empty: none

    EventSink<> Clicked() { return clicked_.Sink(); }
    // A tap released on the button: raises Clicked when the button is
    // interactable and live. The UI system calls it; tests may too.
    void Click();

private:
    Event<> clicked_;
};

class UiSlider final : public Component {
public:
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "UiSlider"; }
    float Value() const { return value_; }
    void SetValue(float v);  // clamped to [minValue, maxValue]
    float Normalized() const;
    float minValue = 0, maxValue = 1;
    bool interactable = false;  // game bars are not dragged by the player
    Color fillColor = Color::Hex(0x5fd36b);
    Color backColor = Color::Hex(0x2b2f45);
    EventSink<float> ValueChanged() { return valueChanged_.Sink(); }

private:
    float value_ = 0;
    Event<float> valueChanged_;
};

class UiToggle final : public Component {
public:
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "UiToggle"; }
    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);  // raises ValueChanged when the value changes
    bool interactable = true;
    EventSink<bool> ValueChanged() { return valueChanged_.Sink(); }

private:
    bool isOn_ = false;
    Event<bool> valueChanged_;
};

class UiTextInput final : public Component {
public:
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "UiTextInput"; }
    std::string text;
    std::string placeholder;
    std::size_t maxLength = 2000;
    bool focused = false;
    void AppendText(std::string_view utf8);  // from the platform's text input
    void Backspace();                         // removes the last UTF-8 character
};

// Opacity of an object and everything below it.
class UiGroupOpacity final : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    const char* TypeName() const override { return "UiGroupOpacity"; }
    float alpha = 1.f;
};

// Layout, hit tests and pointer dispatch for all canvases of a scene.
class UiSystem {
public:
    // Screen rectangle of a widget (zero when it has no UiRect or canvas).
    static ScreenRect RectOf(const SceneObject& o, Vector2 screenSize);
    static float CanvasScale(Vector2 screenSize, Vector2 referenceSize = {540, 960});
    // The screen's safe insets for every canvas (zero unless the host sets them).
    static void SetSafeInsets(SafeInsets insets);
    static SafeInsets GetSafeInsets();
    // Opacity from every UiGroupOpacity above and on the object.
    static float OpacityOf(const SceneObject& o);

    // Called by the engine once per frame after input: presses, releases,
    // clicks, toggles, sliders and text focus.
    // Clicks play their button's clickSound on `audio` when it is given.
    void Dispatch(const std::vector<Scene*>& scenes, const Input& input, Vector2 screenSize, Audio* audio = nullptr);
    // True when the pointer is over a widget that catches the pointer.
    bool IsPointerOverUi(const std::vector<Scene*>& scenes, Vector2 pointer, Vector2 screenSize) const;
    // The topmost widget under the point that catches the pointer, or null.
    SceneObject* TopmostAt(const std::vector<Scene*>& scenes, Vector2 pointer, Vector2 screenSize) const;
    UiTextInput* FocusedInput() const { return focused_.Get(); }
    void Reset();

private:
    Ref<SceneObject> pressTarget_;
    Ref<UiTextInput> focused_;
};

}  // namespace platform
