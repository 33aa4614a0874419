#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// The Google refresh token in the OS keyring (the Secret Service on Linux), through QtKeychain. There is
// no fallback: without a keyring the token is simply not kept, and the next run signs in again.
namespace refresh_token_keyring {

// The kept token, or nothing when there is none, no keyring answers, or it does not answer in time.
QCoro::Task<std::optional<QString>> read(std::chrono::milliseconds timeLimit);

// Keeps the token in place of any earlier one; false when the keyring refused or did not answer in time.
QCoro::Task<bool> write(QString token, std::chrono::milliseconds timeLimit);

// Removes the kept token; true when none is kept any more.
QCoro::Task<bool> remove(std::chrono::milliseconds timeLimit);

} // namespace refresh_token_keyring
