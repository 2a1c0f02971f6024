/*
 * Paints the 2-D interface as a series of quads, all made from one unit square whose place,
 * colours, texture and corner radius are set through uniforms. Begin sets the GL state, then
 * DrawCanvases sorts the canvases and Visit walks each tree, painting an object before its
 * children so that children lie on top. Scale, opacity and vertical shift travel down in a
 * Context, and the widget methods turn components into quads that end in DrawQuad. Prepare runs
 * the same walk with drawing_ off, which loads textures and text without painting.
 */
#include "platform/window/drawing/ui_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/scene/scene.h"
#include "platform/window/drawing/shaders.h"

namespace platform {

namespace {

constexpr Color kAccent = Color::Hex(0x3d8bff);
constexpr Color kInk = Color::Hex(0x23263a);
constexpr Color kPlaceholder = Color::Hex(0x8a8fa3);
constexpr Color kFieldBorder = Color::Hex(0xc9cddc);

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
// Moves each channel towards white by the share k and keeps alpha: 0.5 with k = 0.1 becomes 0.55.
Color Lighter(Color c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }
// Keeps 45% of the colour and takes 55% from its luminance. Pure red has y = 0.3 and becomes about
// (0.615, 0.165, 0.165).
Color Grayed(Color c) {
    float y = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {c.r * 0.45f + y * 0.55f, c.g * 0.45f + y * 0.55f, c.b * 0.45f + y * 0.55f, c.a};
}

// The size goes negative when d is over half a side, as with width 10 and d 6; DrawQuad skips such
// rects.
ScreenRect Inset(ScreenRect r, float d) { return {r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d}; }

// The search starts at the object itself, so a canvas is its own canvas; null means there is none
// up to the root.
const SceneObject* CanvasOf(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p->GetComponent<UiCanvas>()) return p;
    return nullptr;
}

}  // namespace

UiRenderer::UiRenderer(TextureCache& textures, VariantLog& variants, const std::string& fontDirectory)
    : textures_(textures), variants_(variants), text_(fontDirectory), program_(shaders::kQuadVertex, shaders::kQuadFragment, "ui") {
    // Two triangles covering the unit square. The buffer is never rewritten, because each draw
    // gives its rectangle in uRect.
    const float corners[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// Must run before any quad is painted: DrawQuad sets only the per-quad uniforms and relies on the
// program, vertex array and blending chosen here. It also cancels BehindState.
void UiRenderer::Begin(Vector2 screen) {
    screen_ = screen;
    // Screen quads are built y-up but any mirrored one would be culled: 2-D never culls.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    glUniform2f(program_.Uniform("uScreen"), screen.x, screen.y);
    glUniform1i(program_.Uniform("uTexture"), 0);
    glUniform1f(program_.Uniform("uDepth"), 0.f);
    behind_ = false;
    glBindVertexArray(vao_);
}

// Call it after Begin, which would undo it. LEQUAL, unlike the default LESS, lets a fragment at
// depth 1 pass where the depth buffer still holds 1. Depth writes stay off, as Begin left them.
void UiRenderer::BehindState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUniform1f(program_.Uniform("uDepth"), 1.f);
    behind_ = true;
}

void UiRenderer::DrawBackdropBehind(Vector2 screen) {
    Begin(screen);
    BehindState();
    DrawBackdrop();
    // Back to the plain screen state, so that quads drawn next are not depth tested.
    Begin(screen);
}

// Paints a one-pixel quad in the state and texture shape the variant names, so that this
// combination has been through the driver before a real frame needs it. It leaves screen_ at 1 x
// 1, so call Begin with the true size before drawing.
void UiRenderer::WarmUp(const DrawVariant& v) {
    Begin({1, 1});
    if (v.state == DrawState::Behind) BehindState();
    Quad q;
    q.rect = {0, 0, 1, 1};
    q.texture = textures_.Shape(v.main);
    q.textureShape = v.main;
    variants_.Warmed(v);
    DrawQuad(q);
    Begin({1, 1});
}

// The last step for every quad. With drawing_ off it returns before touching GL, which is what
// makes Prepare a dry run.
void UiRenderer::DrawQuad(const Quad& q) {
    if (!drawing_ || q.rect.width <= 0 || q.rect.height <= 0) return;
    // Both ends of the gradient must be transparent to skip the quad; a fade from nothing to a
    // visible colour is still drawn.
    if (q.color.a <= 0.f && q.colorBottom.a <= 0.f) return;
    glUniform4f(program_.Uniform("uRect"), q.rect.x, q.rect.y, q.rect.width, q.rect.height);
    glUniform4f(program_.Uniform("uUvRect"), q.uv[0], q.uv[1], q.uv[2], q.uv[3]);
    glUniform4f(program_.Uniform("uColor"), q.color.r, q.color.g, q.color.b, q.color.a);
    glUniform4f(program_.Uniform("uColorBottom"), q.colorBottom.r, q.colorBottom.g, q.colorBottom.b, q.colorBottom.a);
    glUniform1f(program_.Uniform("uRadius"), q.radius);
    glUniform1f(program_.Uniform("uSoftness"), q.softness);
    glUniform1f(program_.Uniform("uClipX"), q.clipWidth);
    glUniform1i(program_.Uniform("uTextured"), q.texture ? 1 : 0);
    // A plain quad still has a texture bound, never a leftover of another
    // draw: the shader variant the driver picks follows what is bound.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, q.texture ? q.texture : textures_.White());
    // Logs the combination about to be drawn; plain quads are logged with shape 0 although the
    // white texture is bound.
    variants_.Drawn({kScreenProgram, behind_ ? DrawState::Behind : DrawState::Screen, q.texture ? q.textureShape : 0, 0});
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void UiRenderer::DrawBackdrop() {
    Quad q;
    q.rect = {0, 0, screen_.x, screen_.y};
    q.color = Color::Hex(0xfde4d0);        // warm peach at the top
    q.colorBottom = Color::Hex(0xcfc4f2);  // soft lavender below
    DrawQuad(q);
}

void UiRenderer::DrawText(const TextImage& image, float x, float y, Color c) {
    Quad q;
    // Whole pixel positions keep texels lined up with screen pixels; at a fractional offset linear
    // filtering would blur the letters.
    q.rect = {std::round(x), std::round(y), static_cast<float>(image.width), static_cast<float>(image.height)};
    q.color = q.colorBottom = c;
    q.texture = image.texture;
    q.textureShape = TextureShape(image.width, image.height);
    // Text surfaces are stored top row first.
    q.uv[0] = 0, q.uv[1] = 1, q.uv[2] = 1, q.uv[3] = 0;
    DrawQuad(q);
}

void UiRenderer::DrawCanvases(Engine& engine, double seconds) {
    // Kept for the blinking caret, and used again by Prepare, which has no clock of its own.
    seconds_ = seconds;
    std::vector<std::pair<int, const SceneObject*>> canvases;
    for (Scene* s : engine.Scenes())
        for (auto& root : s->Roots())
            for (UiCanvas* c : root->GetComponentsInChildren<UiCanvas>(false))
                if (c->Enabled()) canvases.emplace_back(c->sortOrder, &c->Object());
    // Lower orders are painted first and end up underneath. The sort is stable, so canvases of
    // equal order keep the order in which the scenes yield them.
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, canvasObject] : canvases) {
        if (!canvasObject->ActiveInHierarchy()) continue;
        const auto* canvas = canvasObject->GetComponent<UiCanvas>();
        Context ctx;
        ctx.scale = UiSystem::CanvasScale(screen_, canvas->referenceSize);
        // Opacity set above the canvas still applies.
        ctx.alpha = canvasObject->Parent() ? UiSystem::OpacityOf(*canvasObject->Parent()) : 1.f;
        // Visit applies the canvas's own group opacity, so the context starts from the parent's;
        // starting from the canvas would count it twice.
        Visit(*canvasObject, ctx, true);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Needs no Begin, since no quad reaches GL, but the size must match the coming frame: font sizes
// and wrap widths follow from it and are part of the text cache key.
void UiRenderer::Prepare(Engine& engine, Vector2 screen) {
    screen_ = screen;
    drawing_ = false;
    DrawCanvases(engine, seconds_);
    drawing_ = true;
}

// The context is passed by value, so changes made here reach this object and its subtree but not
// its siblings.
void UiRenderer::Visit(const SceneObject& o, Context ctx, bool isCanvas) {
    if (!o.ActiveSelf()) return;
    if (!isCanvas && o.GetComponent<UiCanvas>()) return;  // a nested canvas is drawn in its own turn
    if (auto* g = o.GetComponent<UiGroupOpacity>()) ctx.alpha *= g->alpha;
    // At 0.002 a full-strength channel adds about half an 8-bit step, so the whole subtree can be
    // skipped.
    if (ctx.alpha <= 0.002f) return;

    // An object without a rect or canvas paints nothing itself, yet its children are still
    // visited.
    const bool hasRect = o.GetComponent<UiRect>() != nullptr && CanvasOf(o) != nullptr;
    ScreenRect r = UiSystem::RectOf(o, screen_);
    r.y += ctx.offsetY;
    const UiButton* button = o.GetComponent<UiButton>();
    const bool disabled = button && !button->interactable;
    const bool pressed = button && button->interactable && button->pressed;

    if (hasRect) {
        if (auto* img = o.GetComponent<UiImage>(); img && img->Enabled()) DrawImage(*img, r, ctx, button);
        if (auto* s = o.GetComponent<UiSlider>(); s && s->Enabled()) DrawSlider(*s, r, ctx);
        if (auto* t = o.GetComponent<UiToggle>(); t && t->Enabled()) DrawToggle(*t, r, ctx);
        if (auto* in = o.GetComponent<UiTextInput>(); in && in->Enabled()) DrawInput(o, *in, r, ctx);
        // Beside a text input the label only supplies font size and colour, which DrawInput reads,
        // so it is not drawn as a label.
        if (auto* label = o.GetComponent<UiLabel>(); label && label->Enabled() && !o.GetComponent<UiTextInput>())
            DrawLabel(o, *label, r, ctx);
    }

    Context inner = ctx;
    if (disabled) inner.alpha *= 0.8f;
    // Screen y runs upwards, so subtracting moves the children down. The button's own body was
    // drawn with ctx and stays where it is.
    if (pressed) inner.offsetY -= 2.f * ctx.scale;
    for (auto& child : o.Children()) Visit(*child, inner, false);
}

void UiRenderer::DrawImage(const UiImage& img, ScreenRect r, const Context& ctx, const UiButton* button) {
    const bool disabled = button && !button->interactable;
    const bool pressed = button && button->interactable && button->pressed;
    const float s = ctx.scale;
    Color c = Faded(img.color, ctx.alpha);
    // "Not yet" rather than broken: the button keeps its body and a hint of
    // its colour, only quieter; see-through buttons read as a fault.
    if (disabled) c = Shade(Grayed(c), 0.8f);
    if (pressed) c = Shade(c, 0.82f);
    const float radius = img.cornerRadius * s;
    const float fill = Clamp01(img.fillAmount);

    if (!img.sprite) {
        // A nearly invisible button gets no shadow, which would otherwise show up on its own.
        if (button && c.a > 0.05f) {
            // A soft shadow under the button; it shrinks while the button is held.
            Quad shadow;
            // At scale 1 a raised button's shadow reaches 7 below the body and stops 1 short of
            // its top; pressed, it reaches 4 below and 2 above.
            float lift = pressed ? 1.f * s : 4.f * s;
            shadow.rect = {r.x - 3 * s, r.y - lift - 3 * s, r.width + 6 * s, r.height + 6 * s};
            shadow.color = shadow.colorBottom = Color{0.1f, 0.08f, 0.2f, (disabled ? 0.12f : 0.26f) * c.a};
            shadow.radius = radius + 3 * s;
            shadow.softness = 5 * s;
            DrawQuad(shadow);
        }
        Quad q;
        q.rect = r;
        // A partial fill narrows the quad itself, so its right end keeps the rounded corners:
        // width 100 at fill 0.5 is drawn 50 wide.
        q.rect.width = r.width * fill;
        q.radius = radius;
        q.color = q.colorBottom = c;
        if (button && !disabled) {
            // A gentle top-light so buttons read as raised.
            q.color = Lighter(c, 0.10f);
            q.colorBottom = Shade(c, 0.92f);
        }
        DrawQuad(q);
        return;
    }
    const Sprite& sp = *img.sprite;
    if (!sp.texture) return;
    Quad q;
    q.rect = r;
    q.radius = radius;
    q.color = q.colorBottom = c;
    q.texture = textures_.Get(sp.texture);
    q.textureShape = TextureCache::ShapeOf(sp.texture);
    float tw = static_cast<float>(sp.texture->Width()), th = static_cast<float>(sp.texture->Height());
    // An empty sprite rect means the whole texture. Otherwise the pixels become fractions: x 16
    // and width 32 in a texture 64 wide give u from 0.25 to 0.75.
    PixelRect pr = sp.rect.Empty() ? PixelRect{0, 0, sp.texture->Width(), sp.texture->Height()} : sp.rect;
    // Texture rows run from the bottom, as screen y does: no flip.
    q.uv[0] = static_cast<float>(pr.x) / tw;
    q.uv[1] = static_cast<float>(pr.y) / th;
    q.uv[2] = static_cast<float>(pr.x + pr.width) / tw;
    q.uv[3] = static_cast<float>(pr.y + pr.height) / th;
    // The fill goes in as a clip width while rect and uv stay whole, since narrowing the rect
    // alone would squeeze the picture.
    q.clipWidth = r.width * fill;
    DrawQuad(q);
}

void UiRenderer::DrawLabel(const SceneObject& o, const UiLabel& label, ScreenRect r, const Context& ctx) {
    int px = static_cast<int>(std::lround(label.fontSize * ctx.scale));
    px = std::clamp(px, 6, 400);
    // Rendered unwrapped first to learn the natural width; only a label more than a pixel too wide
    // is rendered again with wrapping. If that fails, the unwrapped image is used.
    const TextImage* image = text_.Get(label.text, px, label.bold, 0, label.align);
    if (!image) return;
    if (r.width > 0 && image->width > r.width + 1.f) {
        const TextImage* wrapped = text_.Get(label.text, px, label.bold, static_cast<int>(r.width), label.align);
        if (wrapped) image = wrapped;
    }
    float x = r.x + (r.width - static_cast<float>(image->width)) * 0.5f;
    if (label.align == TextAlign::Left) x = r.x;
    if (label.align == TextAlign::Right) x = r.x + r.width - static_cast<float>(image->width);
    float y = r.y + (r.height - static_cast<float>(image->height)) * 0.5f;
    // The outline is eight tinted copies of the text image, painted first so that the label covers
    // their middle. The diagonals use 0.7, about 1/√2, to lie as far out as the straight ones.
    for (const UiTextOutline* outline : o.GetComponents<UiTextOutline>()) {
        if (!outline->Enabled()) continue;
        // At least one pixel, so that a thin outline does not vanish on a small screen.
        float w = std::max(outline->width * ctx.scale, 1.f);
        Color oc = Faded(outline->effectColor, ctx.alpha * label.color.a);
        const float dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
        for (auto& d : dirs) DrawText(*image, x + d[0] * w, y + d[1] * w, oc);
    }
    DrawText(*image, x, y, Faded(label.color, ctx.alpha));
}

void UiRenderer::DrawSlider(const UiSlider& sl, ScreenRect r, const Context& ctx) {
    float radius = r.height * 0.5f;
    Quad back;
    back.rect = r;
    back.radius = radius;
    back.color = Faded(Lighter(sl.backColor, 0.06f), ctx.alpha);
    back.colorBottom = Faded(sl.backColor, ctx.alpha);
    DrawQuad(back);
    float n = Clamp01(sl.Normalized());
    if (n <= 0.f) return;
    Quad fill;
    // The margin is capped at 15% of the height so that it does not swallow a thin bar: at height
    // 10 and scale 1 it is 1.5, not 2.
    fill.rect = Inset(r, std::min(2.f * ctx.scale, r.height * 0.15f));
    // Never thinner than its own height, so the rounded end stays round.
    fill.rect.width = std::max(fill.rect.width * n, std::min(fill.rect.height, fill.rect.width));
    fill.radius = fill.rect.height * 0.5f;
    fill.color = Faded(Lighter(sl.fillColor, 0.18f), ctx.alpha);
    fill.colorBottom = Faded(sl.fillColor, ctx.alpha);
    DrawQuad(fill);
}

void UiRenderer::DrawToggle(const UiToggle& t, ScreenRect r, const Context& ctx) {
    float side = std::min(r.width, r.height);
    // The box is the largest square that fits, at the left edge and centred vertically.
    ScreenRect box{r.x, r.y + (r.height - side) * 0.5f, side, side};
    float a = ctx.alpha * (t.interactable ? 1.f : 0.55f);
    Quad border;
    border.rect = box;
    border.radius = side * 0.22f;
    border.color = border.colorBottom = Faded(t.IsOn() ? kAccent : kFieldBorder, a);
    DrawQuad(border);
    Quad inner;
    // The smaller square covers all but a rim of the first, which is what remains visible as the
    // border. When the toggle is on, both are accent coloured and read as one solid box.
    inner.rect = Inset(box, std::max(2.f * ctx.scale, 1.f));
    inner.radius = border.radius * 0.8f;
    inner.color = inner.colorBottom = Faded(t.IsOn() ? kAccent : Color::White(), a);
    DrawQuad(inner);
    if (t.IsOn())
        if (const TextImage* check = text_.Get("\u2713", static_cast<int>(side * 0.8f), true))
            DrawText(*check, box.x + (side - static_cast<float>(check->width)) * 0.5f,
                     box.y + (side - static_cast<float>(check->height)) * 0.5f, Faded(Color::White(), a));
}

// Stacks shadow, border and white field, each covering most of the one before, then draws the text
// clipped to the padded area.
void UiRenderer::DrawInput(const SceneObject& o, const UiTextInput& in, ScreenRect r, const Context& ctx) {
    const float s = ctx.scale;
    const UiLabel* style = o.GetComponent<UiLabel>();
    Quad shadow;
    shadow.rect = {r.x - 2 * s, r.y - 4 * s, r.width + 4 * s, r.height + 4 * s};
    shadow.color = shadow.colorBottom = Color{0.1f, 0.08f, 0.2f, 0.14f * ctx.alpha};
    shadow.radius = 14 * s;
    shadow.softness = 4 * s;
    DrawQuad(shadow);
    Quad border;
    border.rect = r;
    border.radius = 12 * s;
    border.color = border.colorBottom = Faded(in.focused ? kAccent : kFieldBorder, ctx.alpha);
    DrawQuad(border);
    Quad field;
    field.rect = Inset(r, 2 * s);
    field.radius = 10 * s;
    field.color = field.colorBottom = Faded(Color::White(), ctx.alpha);
    DrawQuad(field);

    const float pad = 12 * s;
    ScreenRect area = Inset(r, pad);
    // Leaves before the scissor is turned on, as a negative width or height is an error for
    // glScissor.
    if (area.width <= 0 || area.height <= 0) return;
    int px = static_cast<int>(std::lround((style ? style->fontSize : 26.f) * s));
    px = std::clamp(px, 6, 200);
    // Lit for the first 0.55 of each second while focused: on at 12.3 s, off at 12.7 s.
    bool caretOn = in.focused && std::fmod(seconds_, 1.0) < 0.55;
    bool empty = in.text.empty();
    std::string shown = empty ? in.placeholder : in.text;
    // The caret is part of the string, so it wraps with the text and needs no position of its own.
    if (!empty && caretOn) shown += "|";
    Color color = empty ? kPlaceholder : (style ? style->color : kInk);
    const TextImage* image = text_.Get(shown, px, false, static_cast<int>(area.width), TextAlign::Left);
    glEnable(GL_SCISSOR_TEST);
    // glScissor counts from the bottom left, as these rects do, so y needs no flip.
    glScissor(static_cast<GLint>(area.x), static_cast<GLint>(area.y), static_cast<GLsizei>(area.width),
              static_cast<GLsizei>(area.height));
    float textLeft = area.x;
    // In an empty field the caret is a separate image in the accent colour, and the placeholder
    // moves right by its width while it is lit.
    if (empty && caretOn)
        if (const TextImage* caret = text_.Get("|", px, false)) {
            DrawText(*caret, area.x, area.y + area.height - static_cast<float>(caret->height), Faded(kAccent, ctx.alpha));
            textLeft += static_cast<float>(caret->width);
        }
    if (image) {
        float h = static_cast<float>(image->height);
        // One line sits in the middle; long text starts at the top and, once
        // it overflows, scrolls so the end being typed stays visible.
        float y = area.y + area.height - h;
        // With px 26 a text under 41.6 high in an area under 65 high counts as a single line and
        // is centred.
        if (h < px * 1.6f && area.height < px * 2.5f) y = area.y + (area.height - h) * 0.5f;
        // Must follow the other placements, as it overrides them. Text 160 high in an area of 100
        // has its bottom on the area's bottom, and the top 60 are clipped.
        if (h > area.height) y = area.y;
        DrawText(*image, textLeft, y, Faded(color, ctx.alpha));
    }
    // Without this, everything painted after the field would be clipped to it.
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace platform
