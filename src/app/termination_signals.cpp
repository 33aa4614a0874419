#include "app/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 2> handledSignals{SIGTERM, SIGINT};

// Written by the handler, read by the notifier.
int signalSockets[2] = {-1, -1};
volatile std::sig_atomic_t quitting = 0;

void onTerminationSignal(int signal) {
    if (quitting != 0) {
        // The orderly way out is already under way and someone wants out now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    quitting = 1;
    const char byte = 1;
    // Only async-signal-safe calls here; should the write fail, there is nothing a handler could do.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

void setHandler(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals) {
        sigaction(signal, &action, nullptr);
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        throw std::runtime_error("Cannot create the socket pair for termination signals");
    }
    quitting = 0;
    _notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &TerminationSignals::_quit);
    setHandler(onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    setHandler(SIG_DFL);
    delete _notifier;
    for (int& socket : signalSockets) {
        ::close(socket);
        socket = -1;
    }
}

void TerminationSignals::_quit() {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
    // Later signals go straight to the handler's way out; nothing more to read.
    _notifier->setEnabled(false);
    QCoreApplication::quit();
}
