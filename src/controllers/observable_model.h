#pragma once

#include <QObject>

// A presentation model of the older catalogue store: it notifies through changed() after every change
// of its state.
class ObservableModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed();
};
