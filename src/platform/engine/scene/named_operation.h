// The named operations of a component: one table per component class that
// delayed calls (Invoke), animation events and RunOperation all read, so a
// name that is scheduled anywhere is a name the component can run.
#pragma once

#include <span>
#include <string_view>

namespace platform {

class Component;

struct NamedOperation {
    std::string_view name;
    void (*run)(Component&);
};

namespace detail {
template <class M>
struct OperationOwner;
template <class C>
struct OperationOwner<void (C::*)()> {
    using type = C;
};
}  // namespace detail

// One table entry: `Operation<&GameController::InitSellStep>("InitSellStep")`.
template <auto Member>
constexpr NamedOperation Operation(std::string_view name) {
    using Owner = typename detail::OperationOwner<decltype(Member)>::type;
    return {name, [](Component& c) { (static_cast<Owner&>(c).*Member)(); }};
}

inline const NamedOperation* FindOperation(std::span<const NamedOperation> table, std::string_view name) {
    for (const NamedOperation& op : table)
        if (op.name == name) return &op;
    return nullptr;
}

}  // namespace platform
