#pragma once

#include <QString>

// A name as it is compared for sameness: trimmed, without regard to case, every accent and other
// combining mark dropped, so that "Lácteos", "lacteos " and "LÁCTEOS" are one name.
QString nameKey(const QString& name);
