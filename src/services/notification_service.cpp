/*
 * Initialises libnotify until one attempt succeeds; later calls then return at once.
 */
#include "services/notification_service.h"

#include <libnotify/notify.h>

bool NotificationService::_initialized = false;

void NotificationService::init() {
    if (_initialized) {
        return;
    }
    _initialized = notify_init(applicationName) != FALSE;
}
