#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/event.h"

using platform::Event;
using platform::EventSink;

// A listener holds only the sink: it can join and leave, never raise.
template <class E>
concept CanRaise = requires(E e) { e.Raise(1); };
static_assert(CanRaise<Event<int>>);
static_assert(!CanRaise<EventSink<int>>);

TEST(Event, RaisesInJoinOrderOverASnapshotOfTheHandlers) {
    Event<int> owner;
    EventSink<int> sink = owner.Sink();
    std::vector<std::string> calls;
    int second = 0;
    sink.Join([&](int v) {
        calls.push_back(std::string("a").append(std::to_string(v)));
        sink.Leave(second);                                   // still called in this raise
        sink.Join([&](int w) { calls.push_back("late" + std::to_string(w)); });  // only from the next one
    });
    second = sink.Join([&](int v) { calls.push_back(std::string("b").append(std::to_string(v))); });
    owner.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    calls.clear();
    owner.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
}
