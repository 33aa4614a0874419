#pragma once

#include <QString>

// The catalogue search of the counter and the inventory looks for the typed text, trimmed and
// lower-cased, inside each product's lower-cased name and code.
QString normalizedProductQuery(const QString& typed);
