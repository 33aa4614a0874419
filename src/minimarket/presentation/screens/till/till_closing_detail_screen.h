#pragma once

#include "minimarket/domain/value_objects.h"
#include "shell/screen.h"

// One closing as stored: when the till was opened and closed, its figures per payment method, the
// expected and counted cash with the difference, what stayed in the drawer, the count per denomination,
// the note and the movements. Read once when opened; a closing never changes.
class TillClosingDetailScreen : public Screen {
    Q_OBJECT

public:
    TillClosingDetailScreen(Shell shell, const CashSessionId& sessionId, QWidget* parent = nullptr);
};
