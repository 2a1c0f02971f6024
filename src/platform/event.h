// A notification any number of handlers can join. Raise() calls them in the
// order they joined, over a snapshot: a handler joined during a raise waits
// for the next raise, one that leaves during a raise is still called in it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    int Join(Handler h) {
        handlers_.emplace_back(++lastId_, std::move(h));
        return lastId_;
    }
    void Leave(int id) {
        std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
    }
    void Clear() { handlers_.clear(); }
    std::size_t HandlerCount() const { return handlers_.size(); }

    void Raise(Args... args) const {
        auto snapshot = handlers_;
        for (auto& [id, h] : snapshot) h(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

}  // namespace platform
