/*
 * Builds interface elements as children of a given parent and returns a reference, to the object
 * or to its main component, for further changes. Except for the canvas, each element gets its
 * rectangle from one shared helper, and images, labels, buttons or sliders are added on top.
 * Richer elements are assembled from simpler ones, so a change to a panel also reaches both kinds
 * of button.
 */
#include "content/ui/ui_kit.h"

#include "sound/sound_names.h"

namespace content {

using namespace platform;

SceneObject& Canvas(SceneObject& parent, std::string name, int sortOrder) {
    SceneObject& c = parent.AddChild(std::move(name));
    c.AddComponent<UiCanvas>().sortOrder = sortOrder;
    return c;
}

namespace {
// Every builder's rectangle: the corners between two points of the parent
// (0..1; the same point for a fixed size), hung from `pivot`.
SceneObject& Rect(SceneObject& parent, std::string name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                  Vector2 offset, Vector2 size) {
    SceneObject& o = parent.AddChild(std::move(name));
    auto& r = o.AddComponent<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.offset = offset;
    r.size = size;
    return o;
}
}  // namespace

SceneObject& Node(SceneObject& parent, std::string name, Anchor a) {
    // The anchor point doubles as the pivot, so an element grows inwards from the corner it hangs
    // on: TopRight({10, 10}, {100, 50}) puts its top right corner 10 pixels in from the parent's.
    return Rect(parent, std::move(name), a.anchor, a.anchor, a.anchor, a.offset, a.size);
}

SceneObject& TopStrip(SceneObject& parent, std::string name, float height) {
    // The anchors already span the parent's width, so the size adds 0 to it; the pivot at the top
    // makes the height extend downwards.
    return Rect(parent, std::move(name), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, height});
}

SceneObject& FullPanel(SceneObject& parent, std::string name, Color color) {
    SceneObject& o = Rect(parent, std::move(name), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    o.AddComponent<UiImage>().color = color;
    return o;
}

SceneObject& Panel(SceneObject& parent, std::string name, Anchor a, Color color, float radius) {
    SceneObject& o = Node(parent, std::move(name), a);
    auto& img = o.AddComponent<UiImage>();
    img.color = color;
    img.cornerRadius = radius;
    return o;
}

UiLabel& Label(SceneObject& parent, std::string name, Anchor a, std::string text, float fontSize, Color color,
               bool outline) {
    SceneObject& o = Node(parent, std::move(name), a);
    auto& l = o.AddComponent<UiLabel>();
    l.text = std::move(text);
    l.fontSize = fontSize;
    l.color = color;
    if (outline) {
        auto& ol = o.AddComponent<UiTextOutline>();
        ol.effectColor = Color(0, 0, 0, 0.6f);
        // Exactly 40 still gets the thin outline: 34 and 40 give 2, 41 gives 3.
        ol.width = fontSize > 40 ? 3.f : 2.f;
    }
    return l;
}

UiButton& Button(SceneObject& parent, std::string name, Anchor a, std::string text, Color color, float fontSize) {
    // Half the height as radius rounds the ends fully: 60 high gives 30.
    SceneObject& o = Panel(parent, std::move(name), a, color, a.size.y * 0.5f);
    auto& b = o.AddComponent<UiButton>();
    b.clickSound = sounds::kClick;
    Anchor fill{{0.5f, 0.5f}, {0, 0}, a.size};
    Label(o, "Text", fill, std::move(text), fontSize);
    return b;
}

UiButton& IconButton(SceneObject& parent, std::string name, Anchor a, std::shared_ptr<Sprite> icon, Color color) {
    SceneObject& o = Panel(parent, std::move(name), a, color, a.size.y * 0.5f);
    auto& b = o.AddComponent<UiButton>();
    b.clickSound = sounds::kClick;
    SceneObject& iconObj = Node(o, "Icon", {{0.5f, 0.5f}, {0, 0}, {a.size.x * 0.72f, a.size.y * 0.72f}});
    auto& img = iconObj.AddComponent<UiImage>();
    img.sprite = std::move(icon);
    // Keeps the icon out of hit tests, so a press lands on the panel that carries the button.
    img.raycastTarget = false;
    return b;
}

UiSlider& Bar(SceneObject& parent, std::string name, Anchor a, std::string caption, Color fill) {
    SceneObject& o = Node(parent, std::move(name), a);
    auto& s = o.AddComponent<UiSlider>();
    s.fillColor = fill;
    Label(o, "Caption", {{0, 0.5f}, {-8, 0}, {160, a.size.y}}, std::move(caption), a.size.y * 0.6f);
    // Node set the pivot to the caption's left edge, which would lay it across the bar; pivoting
    // on the right edge ends it 8 pixels before the bar.
    o.FindChild("Caption")->GetComponent<UiRect>()->pivot = {1, 0.5f};
    o.FindChild("Caption")->GetComponent<UiLabel>()->align = TextAlign::Right;
    Label(o, "Money", {{0.5f, 0.5f}, {0, 0}, a.size}, "0%", a.size.y * 0.62f);
    return s;
}

}  // namespace content
