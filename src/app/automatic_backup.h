#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

struct BackupSetup;

// The weekly automatic backup of the local inventory database, made once per run with a backup service
// of its own. It runs alongside whatever the person does and never shows anything: every failure is
// dropped, and the next start tries again.
QCoro::Task<> runAutomaticBackup(BackupSetup setup);

// Runs it once, that long after now: five seconds after the store has been opened at start-up.
void scheduleAutomaticBackup(const BackupSetup& setup,
                             std::chrono::milliseconds delay = std::chrono::seconds(5));
