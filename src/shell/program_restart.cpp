/*
 * Makes exec() return restartExitCode, by which its caller recognises a restart.
 */
#include "shell/program_restart.h"

#include <QCoreApplication>

void restartProgram() {
    QCoreApplication::exit(restartExitCode);
}
