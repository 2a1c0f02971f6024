// The machines' models and shop pictures, built from the data file.
#include "content/machines/machine_models.h"

#include <algorithm>

#include "content/shapes.h"
#include "content/ui/sprites.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/graphics/material.h"
#include "platform/math/quaternion.h"
#include "platform/storage/built_once.h"

namespace content {
namespace {

using platform::Color;
using platform::Material;
using platform::SceneObject;
using platform::Shading;
using platform::Vector3;

struct Palette {
    std::shared_ptr<Material> body, accent, pad, dark;
    float spin = 0;  // turns per second of the pad
};

// Turns the pad about its own axis, so a faster machine looks it.
class PadSpin final : public platform::Component {
public:
    const char* TypeName() const override { return "PadSpin"; }
    void OnFrame() override {
        Object().Rotate({0, 0, 1}, 360.f * turnsPerSecond * Runtime().GetTime().FrameDuration(), platform::Space::Self);
    }
    std::unique_ptr<platform::Component> Clone() const override { return std::make_unique<PadSpin>(*this); }
    float turnsPerSecond = 0;
};

Palette MaterialsOf(const MachineSpec& spec) {
    Palette p;
    p.body = std::make_shared<Material>(spec.name + " Body", Shading::Metal, spec.body);
    p.body->SetFloat("_Metallic", 0.8f);
    p.body->SetFloat("_Glossiness", 0.6f);
    p.accent = std::make_shared<Material>(spec.name + " Accent", Shading::Lit, spec.accent);
    p.pad = std::make_shared<Material>(spec.name + " Pad", Shading::Lit, spec.pad);
    p.dark = std::make_shared<Material>(spec.name + " Grip", Shading::Lit, Color::Hex(0x2a2d36));
    p.spin = spec.padSpin;
    return p;
}

SceneObject& Part(SceneObject& parent, const std::string& name, std::shared_ptr<platform::Mesh> mesh,
                  std::shared_ptr<Material> material, Vector3 at) {
    SceneObject& o = parent.AddChild(name);
    o.AddComponent<platform::MeshComponent>(std::move(mesh));
    o.AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<Material>>{std::move(material)});
    o.SetLocalPosition(at);
    return o;
}

// A pad with its felt face, looking along +z, centred at `at`; it turns on
// its own axis, and a mark on the backing's rim shows how fast. The turning
// node is the body's "Pad", at the felt's centre, which is what keeps the
// pad under the finger while polishing.
void Pad(SceneObject& body, const Palette& m, Vector3 at, float radius) {
    SceneObject& pad = body.AddChild("Pad");
    pad.SetLocalPosition(at + Vector3{0, 0, 0.01f});
    pad.AddComponent<PadSpin>().turnsPerSecond = m.spin;
    Part(pad, "Backing", PadDisc("Backing", radius, 0.07f), m.dark, Vector3{0, 0, -0.06f});
    Part(pad, "Felt", PadDisc("Pad", radius * 0.94f, 0.06f), m.pad, Vector3{0, 0, 0});
    Part(pad, "Mark", BoxMesh("Mark", {radius * 0.2f, radius * 0.12f, 0.05f}), m.accent, Vector3{radius * 0.9f, 0, -0.07f});
}

// Angle-grinder shape: a motor barrel to the side of the pad and a side grip.
void Buffer(SceneObject& b, const Palette& m, Vector3 pad) {
    Pad(b, m, pad, 0.34f);
    Part(b, "Head", CylinderMesh("Head", 0.17f, 0.22f, Axis::Z), m.body, pad - Vector3{0, 0, 0.19f});
    Part(b, "Barrel", CylinderMesh("Barrel", 0.13f, 0.85f, Axis::X), m.body, pad + Vector3{0.5f, 0, -0.22f});
    Part(b, "Band", CylinderMesh("Band", 0.14f, 0.12f, Axis::X), m.accent, pad + Vector3{0.32f, 0, -0.22f});
    Part(b, "Tail", CylinderMesh("Tail", 0.1f, 0.18f, Axis::X), m.dark, pad + Vector3{1.0f, 0, -0.22f});
    Part(b, "Grip", CylinderMesh("Grip", 0.055f, 0.5f, Axis::Y), m.dark, pad + Vector3{0, -0.5f, -0.2f});
}

// Palm sander: a domed block right behind a wide pad, a knob, a handle below.
void Orbital(SceneObject& b, const Palette& m, Vector3 pad) {
    Pad(b, m, pad, 0.4f);
    Part(b, "Base", CylinderMesh("Base", 0.33f, 0.12f, Axis::Z), m.body, pad - Vector3{0, 0, 0.14f});
    Part(b, "Housing", BoxMesh("Housing", {0.42f, 0.42f, 0.26f}), m.accent, pad - Vector3{0, 0, 0.32f});
    Part(b, "Knob", CylinderMesh("Knob", 0.14f, 0.14f, Axis::Z), m.dark, pad - Vector3{0, 0, 0.52f});
    Part(b, "Handle", BoxMesh("Handle", {0.13f, 0.75f, 0.14f}), m.body, pad + Vector3{0, -0.55f, -0.32f});
}

// Pistol drill: a small pad on a chuck, a body running back, a grip below.
void Drill(SceneObject& b, const Palette& m, Vector3 pad) {
    Pad(b, m, pad, 0.24f);
    Part(b, "Chuck", CylinderMesh("Chuck", 0.07f, 0.22f, Axis::Z), m.body, pad - Vector3{0, 0, 0.16f});
    Part(b, "Nose", CylinderMesh("Nose", 0.12f, 0.14f, Axis::Z), m.dark, pad - Vector3{0, 0, 0.32f});
    Part(b, "Body", BoxMesh("Body", {0.24f, 0.28f, 0.62f}), m.accent, pad - Vector3{0, 0, 0.68f});
    Part(b, "Grip", BoxMesh("Grip", {0.17f, 0.6f, 0.2f}), m.dark, pad + Vector3{0, -0.42f, -0.8f});
    Part(b, "Battery", BoxMesh("Battery", {0.3f, 0.13f, 0.34f}), m.body, pad + Vector3{0, -0.76f, -0.82f});
}

// Bench spindle: a motor drum behind the pad, carried by an arm on a column.
void Spindle(SceneObject& b, const Palette& m, Vector3 pad) {
    Pad(b, m, pad, 0.3f);
    Part(b, "Shaft", CylinderMesh("Shaft", 0.05f, 0.2f, Axis::Z), m.body, pad - Vector3{0, 0, 0.15f});
    Part(b, "Motor", CylinderMesh("Motor", 0.22f, 0.4f, Axis::Z), m.accent, pad - Vector3{0, 0, 0.45f});
    Part(b, "Arm", BoxMesh("Arm", {0.7f, 0.14f, 0.14f}), m.body, pad + Vector3{0.38f, 0, -0.45f});
    Part(b, "Column", CylinderMesh("Column", 0.08f, 1.1f, Axis::Y), m.body, pad + Vector3{0.7f, -0.5f, -0.45f});
    Part(b, "Foot", BoxMesh("Foot", {0.5f, 0.1f, 0.5f}), m.dark, pad + Vector3{0.7f, -1.05f, -0.45f});
}

// Rotary pen: a small pad on a long slim barrel, a cable out of its tail.
void Pen(SceneObject& b, const Palette& m, Vector3 pad) {
    Pad(b, m, pad, 0.2f);
    Part(b, "Collet", CylinderMesh("Collet", 0.05f, 0.16f, Axis::Z), m.body, pad - Vector3{0, 0, 0.13f});
    Part(b, "Barrel", CylinderMesh("Barrel", 0.1f, 0.9f, Axis::Z), m.body, pad - Vector3{0, 0, 0.66f});
    Part(b, "Grip", CylinderMesh("Grip", 0.11f, 0.26f, Axis::Z), m.accent, pad - Vector3{0, 0, 0.4f});
    Part(b, "Cable", CylinderMesh("Cable", 0.035f, 0.8f, Axis::Y), m.dark, pad + Vector3{0, -0.4f, -1.1f});
}

// Belt polisher: a flat housing with two rollers and a handle on top.
void Belt(SceneObject& b, const Palette& m, Vector3 pad) {
    Pad(b, m, pad, 0.36f);
    Part(b, "Housing", BoxMesh("Housing", {0.95f, 0.34f, 0.3f}), m.accent, pad + Vector3{0.25f, 0, -0.3f});
    Part(b, "Roller", CylinderMesh("Roller", 0.15f, 0.36f, Axis::Y), m.body, pad + Vector3{0.72f, 0, -0.3f});
    Part(b, "Belt", BoxMesh("Belt", {0.8f, 0.38f, 0.04f}), m.dark, pad + Vector3{0.3f, 0, -0.13f});
    Part(b, "Handle", BoxMesh("Handle", {0.5f, 0.12f, 0.14f}), m.body, pad + Vector3{0.3f, 0.3f, -0.38f});
    Part(b, "Post", BoxMesh("Post", {0.1f, 0.2f, 0.1f}), m.dark, pad + Vector3{0.52f, 0.18f, -0.38f});
}

// Twin head: two motors on a cross bar above the pad, a T handle below.
void Twin(SceneObject& b, const Palette& m, Vector3 pad) {
    Pad(b, m, pad, 0.38f);
    Part(b, "Gearbox", BoxMesh("Gearbox", {0.7f, 0.2f, 0.2f}), m.body, pad - Vector3{0, 0, 0.2f});
    Part(b, "MotorL", CylinderMesh("MotorL", 0.14f, 0.44f, Axis::Z), m.accent, pad + Vector3{-0.3f, 0, -0.48f});
    Part(b, "MotorR", CylinderMesh("MotorR", 0.14f, 0.44f, Axis::Z), m.accent, pad + Vector3{0.3f, 0, -0.48f});
    Part(b, "Stem", BoxMesh("Stem", {0.12f, 0.6f, 0.12f}), m.dark, pad + Vector3{0, -0.45f, -0.3f});
    Part(b, "Bar", CylinderMesh("Bar", 0.06f, 0.6f, Axis::X), m.body, pad + Vector3{0, -0.78f, -0.3f});
}

}  // namespace

SceneObject& BuildMachineTemplate(SceneObject& parent, const MachineSpec& spec, Vector3 padAt) {
    SceneObject& root = parent.AddChild(spec.name);
    // A vertical machine's node turns its down axis onto the surface normal,
    // a horizontal one its back axis. The body is pre-turned by the inverse
    // of the resting turn, so both kinds face the stone alike when it looks
    // straight at the camera: with the pad into the surface in either case.
    SceneObject& body = root.AddChild("Body");
    if (!spec.IsHorizontal)
        body.SetLocalRotation(platform::Quaternion::FromToRotation({0, -1, 0}, {0, 0, -1}).Inverse());
    Palette m = MaterialsOf(spec);
    switch (spec.style) {
        case MachineStyle::Buffer: Buffer(body, m, padAt); break;
        case MachineStyle::Orbital: Orbital(body, m, padAt); break;
        case MachineStyle::Drill: Drill(body, m, padAt); break;
        case MachineStyle::Spindle: Spindle(body, m, padAt); break;
        case MachineStyle::Pen: Pen(body, m, padAt); break;
        case MachineStyle::Belt: Belt(body, m, padAt); break;
        case MachineStyle::Twin: Twin(body, m, padAt); break;
    }
    root.Hide();
    return root;
}

namespace {

// The machine seen from the front: the pad as a disc with the body's shape
// behind it, in the machine's own colours.
void PaintMachine(Painter& p, const MachineSpec& s, float size) {
    float c = size * 0.5f, u = size / 96.f;
    Color dark = Color::Hex(0x2a2d36);
    switch (s.style) {
        case MachineStyle::Buffer:
            p.RoundedBox(c, c - 9 * u, c + 38 * u, c + 9 * u, 8 * u, s.body);
            p.RoundedBox(c + 14 * u, c - 10 * u, c + 20 * u, c + 10 * u, 2 * u, s.accent);
            p.Line(c - 4 * u, c - 10 * u, c - 4 * u, c - 36 * u, 8 * u, dark);
            break;
        case MachineStyle::Orbital:
            p.RoundedBox(c - 14 * u, c - 40 * u, c - 2 * u, c, 4 * u, s.body);
            p.RoundedBox(c - 20 * u, c - 20 * u, c + 20 * u, c + 20 * u, 8 * u, s.accent);
            break;
        case MachineStyle::Drill:
            p.RoundedBox(c - 8 * u, c - 34 * u, c + 8 * u, c, 4 * u, dark);
            p.RoundedBox(c - 16 * u, c - 40 * u, c + 16 * u, c - 30 * u, 3 * u, s.body);
            break;
        case MachineStyle::Spindle:
            p.RoundedBox(c + 26 * u, c - 40 * u, c + 34 * u, c + 6 * u, 3 * u, s.body);
            p.RoundedBox(c, c - 5 * u, c + 34 * u, c + 5 * u, 3 * u, s.body);
            p.RoundedBox(c + 14 * u, c - 42 * u, c + 44 * u, c - 36 * u, 2 * u, dark);
            break;
        case MachineStyle::Pen:
            p.Line(c, c, c + 30 * u, c - 30 * u, 12 * u, s.body);
            p.Line(c + 12 * u, c - 12 * u, c + 20 * u, c - 20 * u, 14 * u, s.accent);
            p.Line(c + 30 * u, c - 30 * u, c + 40 * u, c - 44 * u, 4 * u, dark);
            break;
        case MachineStyle::Belt:
            p.RoundedBox(c - 6 * u, c - 12 * u, c + 42 * u, c + 12 * u, 8 * u, s.accent);
            p.RoundedBox(c + 2 * u, c + 12 * u, c + 34 * u, c + 18 * u, 3 * u, s.body);
            break;
        case MachineStyle::Twin:
            p.RoundedBox(c - 34 * u, c - 8 * u, c + 34 * u, c + 8 * u, 4 * u, s.body);
            p.Disc(c - 26 * u, c, 10 * u, s.accent);
            p.Disc(c + 26 * u, c, 10 * u, s.accent);
            p.Line(c, c - 8 * u, c, c - 40 * u, 7 * u, dark);
            break;
    }
    float pad = s.style == MachineStyle::Drill || s.style == MachineStyle::Pen
                    ? 14 * u
                    : (s.style == MachineStyle::Orbital ? 24 * u : 21 * u);
    float padY = s.style == MachineStyle::Orbital || s.style == MachineStyle::Drill ? c + 8 * u : c;
    p.Disc(c, padY, pad, dark);
    p.Disc(c, padY, pad - 3 * u, s.pad);
    p.Disc(c, padY, pad * 0.25f, s.body);
}

// Everything a machine's picture is painted from.
std::string PictureKey(const char* kind, const MachineSpec& s) {
    auto rgba = [](Color c) { return platform::KeyOf(c.r, c.g, c.b, c.a); };
    return platform::KeyOf(kind, s.name, static_cast<int>(s.style), rgba(s.body), rgba(s.accent), rgba(s.pad));
}

}  // namespace

// The pictures are painted once per process; a level change reuses them.
std::shared_ptr<platform::Sprite> MachineButtonSprite(const MachineSpec& spec) {
    return platform::BuiltOnce::Get<platform::Sprite>(PictureKey("button", spec), [&] {
        Painter p(96, 96);
        p.RoundedBox(2, 2, 94, 94, 22, spec.accent);
        p.RoundedBox(8, 8, 88, 88, 18, Color::Hex(0xffffff, 0.85f));
        PaintMachine(p, spec, 96);
        return p.ToSprite(spec.name + " Button");
    });
}

std::shared_ptr<platform::Sprite> MachineCellSprite(const MachineSpec& spec) {
    return platform::BuiltOnce::Get<platform::Sprite>(PictureKey("cell", spec), [&] {
        // No backdrop of its own: it stands on the cell's.
        Painter p(128, 128);
        p.Disc(64, 64, 54, Color(spec.accent.r, spec.accent.g, spec.accent.b, 0.35f));
        PaintMachine(p, spec, 128);
        return p.ToSprite(spec.name + " Cell");
    });
}

namespace {

// The middle of the box round a template's vertices, in its root's own
// coordinates (the root's scale aside).
Vector3 ModelMiddle(const SceneObject& root) {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    bool any = false;
    const platform::Matrix4 toRoot = root.WorldToLocal();
    auto visit = [&](auto& self, const SceneObject& o) -> void {
        if (auto* mc = o.GetComponent<platform::MeshComponent>(); mc && mc->mesh) {
            const platform::Matrix4 m = toRoot * o.LocalToWorld();
            for (const Vector3& v : mc->mesh->Positions()) {
                const Vector3 p = m.MultiplyPoint3x4(v);
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                any = true;
            }
        }
        for (const auto& child : o.Children()) self(self, *child);
    };
    visit(visit, root);
    return any ? (lo + hi) * 0.5f : Vector3{};
}

}  // namespace

MachineCatalogue BuildMachineTemplates(platform::Scene& scene, const PolishingData& data) {
    MachineCatalogue cat;
    SceneObject& hidden = scene.CreateObject("PolishMachineTemplates");
    hidden.Hide();
    cat.templates = &hidden;
    // The pad sits on the pointer: the node is at the pointer's point plus
    // the mouse offset, so the pad is at minus that offset from the node.
    Vector3 padAt{-data.mouseOffset.x, -data.mouseOffset.y, kMachinePadDepth};
    for (std::size_t i = 0; i < data.machines.size(); ++i) {
        const MachineSpec& spec = data.machines[i];
        PolishMachineStruct e;
        e.Id = static_cast<int>(i);
        e.MachineTemplate = &BuildMachineTemplate(hidden, spec, padAt);
        e.MachineTemplate->SetLocalScale(Vector3::One() * kMachinePolishScale);
        e.Position = spec.Position;
        e.IsHorizontal = spec.IsHorizontal;
        e.eraserRadius = spec.eraserRadius;
        e.ShopBtnSprite = MachineButtonSprite(spec);
        e.ShopOpenedElemSprite = MachineCellSprite(spec);
        e.ShopScale = spec.ShopScale;
        // The shop's turntable turns about its own origin: each model
        // stands with its middle there (plus the designer's nudge), so it
        // spins in place instead of swinging round.
        e.ShopPosition = spec.ShopPosition - Vector3::Scale(ModelMiddle(*e.MachineTemplate), spec.ShopScale);
        e.ShopRotation = spec.ShopRotation;
        cat.entries.push_back(e);
    }
    return cat;
}

}  // namespace content
