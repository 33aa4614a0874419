/*
 * Makes entries on demand and keeps them twice: _creationOrder owns the objects, _instances only
 * finds them by type. _get() looks for an instance, then runs the factory, and _adopt() files the
 * result after everything the factory itself asked for.
 */
#include "shell/registry.h"

#include <stdexcept>
#include <string>

Registry::~Registry() {
    // Popped one by one from the back, since a vector's own destructor promises no such order.
    while (!_creationOrder.empty()) {
        _creationOrder.pop_back();
    }
}

void* Registry::_get(std::type_index type) {
    if (auto found = _instances.find(type); found != _instances.end()) {
        return found->second;
    }
    auto factory = _factories.find(type);
    if (factory == _factories.end()) {
        throw std::logic_error(std::string("Nothing registered for ") + type.name());
    }
    // If A's factory gets B and B's gets A, the second insert of A fails here instead of recursing
    // without end.
    if (!_underConstruction.insert(type).second) {
        throw std::logic_error(std::string("Registry entry needs itself: ") + type.name());
    }
    Owned instance(nullptr, [](void*) {});
    try {
        instance = factory->second(*this);
    } catch (...) {
        // Without this, a later get() after a failed factory would be reported as a cycle.
        _underConstruction.erase(type);
        throw;
    }
    _underConstruction.erase(type);
    if (!instance) {
        throw std::logic_error(std::string("Registry factory made nothing for ") + type.name());
    }
    return _adopt(type, std::move(instance));
}

void* Registry::_adopt(std::type_index type, Owned instance) {
    void* object = instance.get();
    _creationOrder.push_back(std::move(instance));
    _instances[type] = object;
    return object;
}
