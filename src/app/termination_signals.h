#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the run in order on SIGTERM (logout, shutdown) and SIGINT (Ctrl+C): the handler only writes a
// byte to a socket pair, and a QSocketNotifier reading the other end calls QCoreApplication::quit() on
// the event loop, so that main() goes on to destroy the window and the registry as after a normal
// close. A second signal while quitting ends the process at once, by the signal's default action.
// One instance at a time; the handlers are put back to the default when it is destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void _quit();

    QSocketNotifier* _notifier;
};
