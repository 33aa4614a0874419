#pragma once

#include "shell/screen.h"

#include <QCoro/QCoroTask>

class MinimarketTillController;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
class TillFigures;
enum class CashMovementKind;

// "Caja": the till's state; with the till closed, "Abrir caja"; with it open, its figures, its
// movements and the actions "Ingreso", "Retiro" and "Cerrar caja". The closings and the "Conteo a
// ciegas" preference are reached from here too. Everything shown comes from the till model.
class TillScreen : public Screen {
    Q_OBJECT

public:
    explicit TillScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;

private:
    void _showModelState();
    QCoro::Task<> _open();
    QCoro::Task<> _recordMovement(CashMovementKind kind);
    QCoro::Task<> _close();

    MinimarketTillController& _till;
    QLabel* _stateLabel;
    QPushButton* _openButton;
    QWidget* _openPart;
    TillFigures* _figures;
    QListWidget* _movementList;
    QLabel* _noMovementsLabel;
    QCheckBox* _blindCountSwitch;
    bool _busy = false;
};
