#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct EscPosOptions {
    int codePage = 19; // the n of ESC t n; vendors number CP858 differently
    bool cut = true;
    bool drawerKick = false; // opens the cash drawer wired to the printer
};

// The text in code page 858 (850 with the euro sign): the Spanish letters, ¿, ¡, ° and $ all have a
// place there. A character it lacks prints as "?", one per character.
QByteArray encodeCp858(const QString& text);

// The ESC/POS job of a receipt: reset the printer (ESC @), choose the code page (ESC t n), the lines,
// a feed so that the last line clears the cutter, then the cut (GS V) and the drawer kick (ESC p) when
// asked for.
QByteArray escPosReceipt(const QStringList& lines, const EscPosOptions& options);

// The drawer kick alone, for a cash sale that is not printed.
QByteArray escPosDrawerKick();
