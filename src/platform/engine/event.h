// A notification any number of handlers can join, raised by its owner only.
// The owner keeps the Event itself (private) and hands out an EventSink, the
// joining side: a listener can join and leave but cannot raise another
// object's event.
// Raise() calls the handlers in the order they joined, over a snapshot: a
// handler joined during a raise waits for the next raise, one that leaves
// during a raise is still called in it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class EventSink;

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

    void Raise(Args... args) const {
        auto snapshot = handlers_;
        for (auto& [id, h] : snapshot) h(args...);
    }

    EventSink<Args...> Sink() { return EventSink<Args...>(*this); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

// What an owner hands out for joining its Event. Valid as long as the owner.
template <class... Args>
class EventSink {
public:
    using Handler = typename Event<Args...>::Handler;

    explicit EventSink(Event<Args...>& event) : event_(&event) {}
    int Join(Handler h) { return event_->Join(std::move(h)); }  // answers the id for Leave
    void Leave(int id) { event_->Leave(id); }

private:
    Event<Args...>* event_;
};

}  // namespace platform
