#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

// Keeps an "under way" flag (a charge, a save, a load) raised for as long as it lives: the setter is
// called with true at once and with false when the guard goes, on every way out of its scope, a
// failure included, so that no path can leave the flag raised by mistake. When the object that holds
// the flag is gone by then, nothing is called. The setter must not throw.
class RaisedFlag {
public:
    RaisedFlag(QObject& owner, std::function<void(bool)> set)
        : _owner(&owner)
        , _set(std::move(set)) {
        _set(true);
    }
    RaisedFlag(QObject& owner, bool& flag)
        : RaisedFlag(owner, [&flag](bool raised) { flag = raised; }) {}
    ~RaisedFlag() {
        if (_owner) {
            _set(false);
        }
    }
    // Leaves the flag raised for good: for a screen whose work ended by sending it away, which must not
    // take a second press before it is gone.
    void keepRaised() { _owner = nullptr; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

private:
    QPointer<QObject> _owner;
    std::function<void(bool)> _set;
};
