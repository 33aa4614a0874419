#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

class QObject;
class ShopBackupService;

// The daily copy of the shop's store. At start-up, when the last good copy is a day old (or there is
// none) and a destination is chosen, one is taken on a worker thread while the person works; at a normal
// close, one is taken when none was taken that day. A failure is kept for the page "Respaldo de la
// tienda" and the main menu's notice, never shown on its own.
QCoro::Task<> runAutomaticShopSnapshot(ShopBackupService* service);

// Runs it once, that long after now, unless `context` is destroyed first; the service must outlive
// `context`.
void scheduleAutomaticShopSnapshot(ShopBackupService& service, QObject& context,
                                   std::chrono::milliseconds delay = std::chrono::seconds(8));

// At the close, once the window is gone: stops a copy still under way and waits for its end; then, when
// `daily` (a normal close), takes the day's copy if none was taken that day.
void takeClosingShopSnapshot(ShopBackupService& service, bool daily);
