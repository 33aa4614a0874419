#pragma once

// Registers the program with the desktop notification service. The program shows no notification
// and reacts to none; it only makes itself known, once.
class NotificationService {
public:
    static constexpr const char* applicationName = "Brenlo";
    // Identifies the program to the notification centre: its reverse-domain id and a fixed GUID.
    static constexpr const char* applicationId = "cl.brenlo.pos";
    static constexpr const char* applicationGuid = "6f4b7c2e-1d3a-4e8b-9f05-2a7c6d9e8b31";

    // Safe to call more than once; a desktop without a notification service is not an error.
    static void init();

private:
    static bool _initialized;
};
