#pragma once

// The exit status with which the event loop ends when the program is to start again in the same
// process: main() then closes everything, opens the store afresh and shows a new window. A restore of
// the shop's store uses it, so that the copy takes the store's place while no connection holds it.
inline constexpr int restartExitCode = 0x5e57;

// Ends the event loop with restartExitCode.
void restartProgram();
