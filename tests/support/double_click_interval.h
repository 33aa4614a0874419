#pragma once

#include <QApplication>

// The system's double-click interval for as long as the object lives. The test main sets it to nothing,
// so that tests may click as fast as they like; the tests of what the interval guards set it back.
class DoubleClickInterval {
public:
    explicit DoubleClickInterval(int ms) { QApplication::setDoubleClickInterval(ms); }
    ~DoubleClickInterval() { QApplication::setDoubleClickInterval(0); }
    DoubleClickInterval(const DoubleClickInterval&) = delete;
    DoubleClickInterval& operator=(const DoubleClickInterval&) = delete;
};
