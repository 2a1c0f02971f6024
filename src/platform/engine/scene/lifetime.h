// Weak references to engine-owned things. A Ref reads as empty once the
// object or component it points at has been destroyed (for instance with its
// scene), so "the first live instance wins" survives a scene reload.
#pragma once

#include <memory>

namespace platform {

// Base of everything a Ref can point at.
class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) : token_(std::make_shared<char>(0)) {}  // a copy is a new life
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() = default;
    std::weak_ptr<char> LifetimeToken() const { return token_; }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : ptr_(p) {  // NOLINT: implicit on purpose, Ref<T> r = obj;
        if (p) alive_ = p->LifetimeToken();
    }
    T* Get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { ptr_ = nullptr; alive_.reset(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> alive_;
};

}  // namespace platform
