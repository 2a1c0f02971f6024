// Plain little-endian writing and bounds-checked reading of what the disk
// cache keeps: numbers, strings, meshes and textures. A reader that runs
// past its end, or meets a count larger than what is left, fails and stays
// failed; the caller then treats the entry as absent.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/mesh.h"
#include "platform/graphics/texture.h"

namespace platform {

class ByteWriter {
public:
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Text(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    template <class T, class Allocator>
    void List(const std::vector<T, Allocator>& v) {
        U32(static_cast<std::uint32_t>(v.size()));
        Raw(v.data(), v.size() * sizeof(T));
    }
    void Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    std::vector<std::uint8_t> bytes;
};

class ByteReader {
public:
    explicit ByteReader(const std::vector<std::uint8_t>& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    std::uint32_t U32() {
        std::uint32_t v = 0;
        Raw(&v, 4);
        return v;
    }
    float F32() {
        float v = 0;
        Raw(&v, 4);
        return v;
    }
    std::string Text() {
        std::uint32_t n = U32();
        if (!Fits(n, 1)) return {};
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    template <class T, class Container = std::vector<T>>
    Container List() {
        std::uint32_t n = U32();
        if (!Fits(n, sizeof(T))) return {};
        Container v(n);
        Raw(v.data(), n * sizeof(T));
        return v;
    }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && p_ == end_; }

private:
    bool Fits(std::size_t count, std::size_t each) {
        if (ok_ && count <= static_cast<std::size_t>(end_ - p_) / each) return true;
        ok_ = false;
        return false;
    }
    void Raw(void* out, std::size_t n) {
        if (!Fits(n, 1) || n == 0) return;  // an empty list may come with no storage at all
        std::memcpy(out, p_, n);
        p_ += n;
    }
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

void WriteMesh(ByteWriter& w, const platform::Mesh& m);
// Null when the bytes do not make a whole, consistent mesh.
std::shared_ptr<platform::Mesh> ReadMesh(ByteReader& r);
void WriteTexture(ByteWriter& w, const platform::Texture& t);
std::shared_ptr<platform::Texture> ReadTexture(ByteReader& r);

}  // namespace platform
