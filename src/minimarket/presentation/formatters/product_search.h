#pragma once

#include <QString>

// The catalogue search of the counter and the inventory looks for the typed text, trimmed, inside each
// product's name and code, both compared without accents and without regard to case: "platano" finds
// "Plátano" and "LIMON" finds "Limón". The names stay stored as typed.

// A text as the search compares it: lower case, every accent and other combining mark dropped.
QString productSearchKey(const QString& text);

// The typed query, trimmed, as the search compares it.
QString normalizedProductQuery(const QString& typed);
