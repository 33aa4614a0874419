#pragma once

#include "shell/screen.h"

class MinimarketTillController;
class QLabel;
class QListWidget;

// "Cierres de caja": the closings, the last one first, each with when the till was opened and closed,
// the expected and counted cash and the difference. A tap opens its detail.
class TillClosingsScreen : public Screen {
    Q_OBJECT

public:
    explicit TillClosingsScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;

private:
    void _showModelState();

    MinimarketTillController& _till;
    QListWidget* _list;
    QLabel* _emptyLabel;
};
