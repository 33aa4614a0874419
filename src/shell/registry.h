#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The one place that owns the long-lived services and models of a run. Screens ask it for a type and
// get the single shared instance. An entry registered as a factory is made on its first get(), and
// that factory may itself get() the entries it is built from. Whatever was made is destroyed in reverse
// order of creation when the registry is destroyed, so an entry never outlives what it was built from.
class Registry {
public:
    template <typename T> using Factory = std::function<std::unique_ptr<T>(Registry&)>;

    Registry() = default;
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    template <typename T> void registerFactory(Factory<T> factory) {
        _factories[typeid(T)] = [factory = std::move(factory)](Registry& registry) {
            return own(factory(registry));
        };
    }

    // An object that already exists; it counts as made now.
    template <typename T> void registerInstance(std::unique_ptr<T> instance) {
        _adopt(typeid(T), own(std::move(instance)));
    }

    // The entry of that type, made now if it was not yet. Asking for a type that was never registered,
    // or for one whose factory asks for itself, is a programming error (std::logic_error).
    template <typename T> T& get() { return *static_cast<T*>(_get(typeid(T))); }

    template <typename T> bool isCreated() const { return _instances.contains(typeid(T)); }

private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;

    template <typename T> static Owned own(std::unique_ptr<T> instance) {
        return Owned(instance.release(), [](void* object) { delete static_cast<T*>(object); });
    }

    void* _get(std::type_index type);
    void* _adopt(std::type_index type, Owned instance);

    std::unordered_map<std::type_index, std::function<Owned(Registry&)>> _factories;
    std::unordered_map<std::type_index, void*> _instances;
    std::unordered_set<std::type_index> _underConstruction;
    std::vector<Owned> _creationOrder;
};
