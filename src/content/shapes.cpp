#include "shapes.h"

#include <cmath>
#include <vector>

namespace content {

using platform::Vector2;
using platform::Vector3;

namespace {

struct Builder {
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> uv;
    std::vector<int> idx;
    void Tri(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc) {
        Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
        for (auto [p, t] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}}) {
            idx.push_back(static_cast<int>(pos.size()));
            pos.push_back(p);
            nrm.push_back(n);
            uv.push_back(t);
        }
    }
    // Corners in order around the face, so that (b - a) x (c - a) points outwards.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        Tri(a, b, c, {0, 0}, {1, 0}, {1, 1});
        Tri(a, c, d, {0, 0}, {1, 1}, {0, 1});
    }
    std::shared_ptr<platform::Mesh> Done(const std::string& name) {
        auto m = std::make_shared<platform::Mesh>(name);
        m->SetPositions(std::move(pos));
        m->SetNormals(std::move(nrm));
        m->SetUvs(std::move(uv));
        m->SetSubmeshCount(1);
        m->SetSubmesh(0, std::move(idx));
        return m;
    }
};

}  // namespace

std::shared_ptr<platform::Mesh> QuadMesh(const std::string& name, float w, float h) {
    Builder b;
    float x = w / 2, y = h / 2;
    // Normal towards -z, the camera's side.
    b.Quad({-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0});
    // Texture v grows upwards.
    b.uv = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    return b.Done(name);
}

std::shared_ptr<platform::Mesh> BoxMesh(const std::string& name, Vector3 s) {
    Builder b;
    float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    Vector3 p[8] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}};
    int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    for (auto& f : faces) b.Quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]]);
    return b.Done(name);
}

std::shared_ptr<platform::Mesh> CylinderMesh(const std::string& name, float r, float h, int sides) {
    Builder b;
    float y0 = -h / 2, y1 = h / 2;
    for (int i = 0; i < sides; ++i) {
        float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides;
        Vector3 p0{r * std::cos(a0), 0, r * std::sin(a0)}, p1{r * std::cos(a1), 0, r * std::sin(a1)};
        Vector3 b0{p0.x, y0, p0.z}, b1{p1.x, y0, p1.z}, t0{p0.x, y1, p0.z}, t1{p1.x, y1, p1.z};
        b.Quad(b0, t0, t1, b1);
        b.Tri({0, y1, 0}, t1, t0, {0.5f, 0.5f}, {0.5f + std::cos(a1) / 2, 0.5f + std::sin(a1) / 2},
              {0.5f + std::cos(a0) / 2, 0.5f + std::sin(a0) / 2});
        b.Tri({0, y0, 0}, b0, b1, {0.5f, 0.5f}, {0.5f + std::cos(a0) / 2, 0.5f + std::sin(a0) / 2},
              {0.5f + std::cos(a1) / 2, 0.5f + std::sin(a1) / 2});
    }
    return b.Done(name);
}

}  // namespace content
