// Content that does not change while the game runs (generated meshes,
// painted sprites and icons, masks, textures, synthesised sounds) is built
// the first time it is asked for and then shared for the life of the
// process, so a level change only builds the scene objects themselves.
//
// Whatever is handed out is shared by every scene that asks for it: treat it
// as read-only. Anything a level changes (a stone being cut, a mask being
// rubbed) must be a copy of its own.
//
// The key names everything the builder's result depends on (use KeyOf to join
// the parts); the same key with another type is a different entry.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class BuiltOnce {
public:
    template <class T, class Build>
    static std::shared_ptr<T> Get(const std::string& key, Build&& build) {
        std::string full = std::string(typeid(T).name()) + '\n' + key;
        Store& s = Instance();
        // A recursive lock: a builder may ask for other cached parts.
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto it = s.entries.find(full);
        if (it != s.entries.end()) return std::static_pointer_cast<T>(it->second);
        std::shared_ptr<T> made = build();
        ++s.builds;
        s.entries.emplace(std::move(full), made);
        return made;
    }

    // Every entry of type T built so far, in no particular order.
    template <class T>
    static std::vector<std::shared_ptr<T>> All() {
        const std::string prefix = std::string(typeid(T).name()) + '\n';
        Store& s = Instance();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        std::vector<std::shared_ptr<T>> out;
        for (const auto& [key, entry] : s.entries)
            if (key.compare(0, prefix.size(), prefix) == 0) out.push_back(std::static_pointer_cast<T>(entry));
        return out;
    }

    // How many entries were built so far (a level change should add none).
    static std::size_t Builds();
    static std::size_t Size();
    // Forgets every entry (tests that count builds start from nothing).
    static void Clear();

private:
    struct Store {
        std::recursive_mutex mutex;
        std::unordered_map<std::string, std::shared_ptr<void>> entries;
        std::size_t builds = 0;
    };
    static Store& Instance();
};

// Joins the values a built thing depends on into one key.
template <class... Parts>
std::string KeyOf(const Parts&... parts) {
    std::ostringstream out;
    out.precision(9);  // floats round-trip: two different sizes never share a key
    ((out << parts << '|'), ...);
    return out.str();
}

}  // namespace platform
