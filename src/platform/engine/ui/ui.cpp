/*
 * Lays out widgets, finds the one under the pointer and turns pointer input into presses, clicks,
 * slider drags and toggles. Dispatch runs the interaction: a press stores its target, holding
 * drives a slider, and a release clicks or toggles only if the pointer is still over that target.
 * Hit tests rebuild each rectangle from the canvas down, using the same safe insets and canvas
 * scale for all widgets. Press target and focus are weak references kept between calls, so an
 * object destroyed meanwhile simply reads as none.
 */
#include "platform/engine/ui/ui.h"

#include <algorithm>

#include "platform/engine/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/system/callback_guard.h"

namespace platform {

std::unique_ptr<Component> UiButton::Clone() const {
    auto c = std::make_unique<UiButton>(*this);
    c->clicked_.Clear();  // handlers belong to whoever joined the original
    c->pressed = false;
    return c;
}

void UiButton::Click() {
    // Checked here too, so a click raised from code obeys the same conditions as one from the
    // pointer.
    if (interactable && IsLive()) clicked_.Raise();
}

std::unique_ptr<Component> UiSlider::Clone() const {
    auto c = std::make_unique<UiSlider>(*this);
    // The copy keeps the current value but none of the listeners.
    c->valueChanged_.Clear();
    return c;
}

void UiSlider::SetValue(float v) {
    // minValue must not exceed maxValue, as std::clamp requires. NaN passes through the clamp
    // because its comparisons are all false, hence the test below.
    float clamped = std::clamp(v, minValue, maxValue);
    if (!(clamped == clamped)) clamped = minValue;  // NaN
    if (clamped == value_) return;
    // Stored before raising, so a handler that sets the same value again returns early instead of
    // looping.
    value_ = clamped;
    valueChanged_.Raise(value_);
}

float UiSlider::Normalized() const {
    // An empty range reads as 0, which avoids a division by zero.
    return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.f;
}

std::unique_ptr<Component> UiToggle::Clone() const {
    auto c = std::make_unique<UiToggle>(*this);
    c->valueChanged_.Clear();
    return c;
}

void UiToggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    valueChanged_.Raise(isOn_);
}

std::unique_ptr<Component> UiTextInput::Clone() const {
    auto c = std::make_unique<UiTextInput>(*this);
    c->focused = false;
    return c;
}

void UiTextInput::AppendText(std::string_view utf8) {
    // The limit counts bytes, not characters, and text that does not fit is refused whole: with 8
    // of 10 bytes used, a three-byte character is dropped rather than cut in the middle.
    if (text.size() + utf8.size() > maxLength) return;
    text.append(utf8);
}

void UiTextInput::Backspace() {
    if (text.empty()) return;
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    // The loop has stepped back over UTF-8 continuation bytes to the lead byte, so a whole
    // character goes: for C3 A9 both bytes are erased.
    text.erase(i);
}

namespace {
SafeInsets g_safeInsets;
}  // namespace

void UiSystem::SetSafeInsets(SafeInsets insets) { g_safeInsets = insets; }
SafeInsets UiSystem::GetSafeInsets() { return g_safeInsets; }

float UiSystem::CanvasScale(Vector2 screen, Vector2 ref) {
    if (ref.x <= 0 || ref.y <= 0) return 1.f;
    const SafeInsets& in = g_safeInsets;
    const float w = std::max(0.f, screen.x - in.left - in.right), h = std::max(0.f, screen.y - in.top - in.bottom);
    // The smaller ratio makes the reference area fit both ways: 1080 by 2400 without insets
    // against 540 by 960 gives min(2, 2.5) = 2.
    return std::min(w / ref.x, h / ref.y);
}

namespace {

const UiCanvas* CanvasAbove(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (auto* c = p->GetComponent<UiCanvas>()) return c;
    return nullptr;
}

// A widget that spans its parent exactly (a backdrop, a shade).
bool SpansParent(const UiRect& r) {
    return r.anchorMin.x == 0 && r.anchorMin.y == 0 && r.anchorMax.x == 1 && r.anchorMax.y == 1 && r.size.x == 0 &&
           r.size.y == 0 && r.offset.x == 0 && r.offset.y == 0;
}

// `wholeScreen` tells whether the rectangle is the whole screen: the canvas
// and what spans it. The children of those, unless they span it too, are
// placed in the part the safe insets leave.
ScreenRect RectRecursive(const SceneObject& o, Vector2 screen, bool& wholeScreen) {
    // The canvas ends the recursion and covers the full screen, insets included.
    if (o.GetComponent<UiCanvas>()) {
        wholeScreen = true;
        return {0, 0, screen.x, screen.y};
    }
    const SceneObject* parent = o.Parent();
    ScreenRect pr{0, 0, screen.x, screen.y};
    wholeScreen = true;
    if (parent) pr = RectRecursive(*parent, screen, wholeScreen);
    const UiRect* r = o.GetComponent<UiRect>();
    if (!r) return pr;  // a plain container fills its parent
    // The insets are taken off once, at the first widget that does not span the screen. Clearing
    // the flag keeps its descendants, which are placed inside its rectangle, from being inset
    // again.
    if (wholeScreen && !SpansParent(*r)) {
        wholeScreen = false;
        const SafeInsets& in = g_safeInsets;
        pr = {pr.x + in.left, pr.y + in.bottom, std::max(0.f, pr.width - in.left - in.right),
              std::max(0.f, pr.height - in.top - in.bottom)};
    }
    const UiCanvas* canvas = CanvasAbove(o);
    float s = UiSystem::CanvasScale(screen, canvas ? canvas->referenceSize : Vector2{540, 960});
    float ax0 = pr.x + pr.width * r->anchorMin.x, ax1 = pr.x + pr.width * r->anchorMax.x;
    float ay0 = pr.y + pr.height * r->anchorMin.y, ay1 = pr.y + pr.height * r->anchorMax.y;
    // Size is added to the span between the anchors. In a parent 1000 wide, anchors 0.25 and 0.75
    // span 500; a size of -20 at scale 2 leaves 460, and a central pivot without offset puts the
    // left edge at 500 - 230 = 270.
    float w = (ax1 - ax0) + r->size.x * s;
    float h = (ay1 - ay0) + r->size.y * s;
    // The pivot sits at the anchors' point (interpolated by the pivot), moved by offset.
    float px = ax0 + (ax1 - ax0) * r->pivot.x + r->offset.x * s;
    float py = ay0 + (ay1 - ay0) * r->pivot.y + r->offset.y * s;
    return {px - w * r->pivot.x, py - h * r->pivot.y, w, h};
}

bool CatchesPointer(const SceneObject& o) {
    if (auto* img = o.GetComponent<UiImage>(); img && img->raycastTarget) return true;
    if (auto* lbl = o.GetComponent<UiLabel>(); lbl && lbl->raycastTarget) return true;
    return false;
}

bool IsInteractive(const SceneObject& o) {
    return o.GetComponent<UiButton>() || o.GetComponent<UiToggle>() || o.GetComponent<UiSlider>() ||
           o.GetComponent<UiTextInput>();
}

// Depth-first drawing order; later entries are on top.
void CollectHits(const SceneObject& o, Vector2 p, Vector2 screen, std::vector<const SceneObject*>& hits) {
    // An inactive object hides its whole subtree. Testing its own flag is enough, since TopmostAt
    // has checked the canvas's ancestors and the recursion stops at each inactive object.
    if (!o.ActiveSelf()) return;
    if (CatchesPointer(o) && UiSystem::OpacityOf(o) > 0.f && o.GetComponent<UiRect>() &&
        UiSystem::RectOf(o, screen).Contains(p))
        hits.push_back(&o);
    // Children follow their parent and later siblings follow earlier ones, which is why the last
    // hit is the topmost.
    for (auto& c : o.Children()) CollectHits(*c, p, screen, hits);
}

}  // namespace

ScreenRect UiSystem::RectOf(const SceneObject& o, Vector2 screen) {
    // Without a canvas above it a widget has no layout, so it gets an empty rectangle.
    if (!CanvasAbove(o)) return {};
    bool wholeScreen = false;
    return RectRecursive(o, screen, wholeScreen);
}

float UiSystem::OpacityOf(const SceneObject& o) {
    float a = 1.f;
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (auto* g = p->GetComponent<UiGroupOpacity>()) a *= g->alpha;
    // Group values multiply, so 0.5 inside 0.5 gives 0.25. A zero at any level also stops the
    // pointer from hitting what lies below, through the test in CollectHits.
    return a;
}

SceneObject* UiSystem::TopmostAt(const std::vector<Scene*>& scenes, Vector2 p, Vector2 screen) const {
    // Canvases by sort order, then scene order.
    std::vector<std::pair<int, const SceneObject*>> canvases;
    for (Scene* s : scenes)
        for (auto& root : s->Roots())
            for (UiCanvas* c : root->GetComponentsInChildren<UiCanvas>(false))
                canvases.emplace_back(c->sortOrder, &c->Object());
    // Stability matters for equal orders: they keep scene and tree order, so the later canvas ends
    // up on top.
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    const SceneObject* top = nullptr;
    for (auto& [order, canvasObj] : canvases) {
        if (!canvasObj->ActiveInHierarchy()) continue;
        std::vector<const SceneObject*> hits;
        CollectHits(*canvasObj, p, screen, hits);
        // There is no early exit, because a hit on a later canvas must replace one on an earlier
        // canvas.
        if (!hits.empty()) top = hits.back();
    }
    return const_cast<SceneObject*>(top);
}

bool UiSystem::IsPointerOverUi(const std::vector<Scene*>& scenes, Vector2 p, Vector2 screen) const {
    return TopmostAt(scenes, p, screen) != nullptr;
}

void UiSystem::Reset() {
    pressTarget_.Reset();
    focused_.Reset();
}

void UiSystem::Dispatch(const std::vector<Scene*>& scenes, const Input& input, Vector2 screen, Audio* audio) {
    Vector2 p = input.PointerPosition();
    auto interactiveAt = [&]() -> SceneObject* {
        // Climbs from the topmost hit to the nearest widget that reacts, so pressing a label
        // inside a button presses the button. A picture with no such ancestor blocks whatever lies
        // beneath it.
        for (SceneObject* o = TopmostAt(scenes, p, screen); o; o = o->Parent())
            if (IsInteractive(*o)) return o;
        return nullptr;
    };

    if (input.PointerDown()) {
        SceneObject* target = interactiveAt();
        pressTarget_ = target;
        // Each press drops the old focus first, even one on empty space; pressing the same field
        // gives it back below.
        if (auto* f = focused_.Get()) f->focused = false;
        focused_.Reset();
        if (target) {
            if (auto* b = target->GetComponent<UiButton>()) b->pressed = b->interactable;
            if (auto* in = target->GetComponent<UiTextInput>()) {
                in->focused = true;
                focused_ = in;
            }
            for (auto* c : target->GetComponents<Component>())
                if (c->IsLive()) GuardCallback(c->TypeName(), "OnUiPress", [&] { c->OnUiPress(); });
        }
    }

    // Read after the press block, so a slider already follows the pointer in the frame it is
    // pressed.
    SceneObject* pressed = pressTarget_.Get();
    if (pressed && input.PointerHeld())
        if (auto* sl = pressed->GetComponent<UiSlider>(); sl && sl->interactable) {
            ScreenRect r = RectOf(*pressed, screen);
            // Maps the pointer across the width: at x 150 on a slider from 100 to 300 with range 0
            // to 10 the value is 2.5. Past either end SetValue clamps, so a drag may leave the
            // widget.
            if (r.width > 0) sl->SetValue(sl->minValue + (sl->maxValue - sl->minValue) * ((p.x - r.x) / r.width));
        }

    if (input.PointerUp()) {
        // Cleared before any callback runs; the local pointer serves the rest of this release.
        pressTarget_.Reset();
        if (pressed && !pressed->IsDestroyed()) {
            // A press that began while the button could not be pressed does
            // not click when it ends, even if the button became pressable.
            bool armed = false;
            if (auto* b = pressed->GetComponent<UiButton>()) {
                armed = b->pressed;
                b->pressed = false;
            }
            for (auto* c : pressed->GetComponents<Component>())
                if (c->IsLive()) GuardCallback(c->TypeName(), "OnUiRelease", [&] { c->OnUiRelease(); });
            // OnUiRelease may have destroyed, hidden or covered the target, so it is tested
            // afresh. Releasing elsewhere cancels the click.
            if (!pressed->IsDestroyed() && pressed->ActiveInHierarchy() && interactiveAt() == pressed) {
                if (auto* b = pressed->GetComponent<UiButton>(); b && armed) {
                    // The sound needs the same conditions as Click and starts before the handlers,
                    // which may change them.
                    if (audio && !b->clickSound.empty() && b->interactable && b->IsLive()) audio->Play(b->clickSound);
                    GuardCallback(b->Object().Name(), "click", [&] { b->Click(); });
                }
                if (auto* t = pressed->GetComponent<UiToggle>(); t && t->interactable && t->IsLive())
                    GuardCallback(t->Object().Name(), "value change", [&] { t->SetIsOn(!t->IsOn()); });
            }
        }
    }
}

}  // namespace platform
