#pragma once

#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <QString>

class ListScreenBody;
class MinimarketReceptionController;
class QListView;
class QStringListModel;

// The receptions made, newest first: when, from whom, the document, how many lines and what they cost.
// A tap opens the reception with its lines.
class MinimarketReceptionListScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketReceptionListScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;

private:
    void _showModelState();
    void _open(int row);

    MinimarketReceptionController& _receptions;
    QStringListModel* _rows;
    ListScreenBody* _body;
    QListView* _list;
};

// One reception as it was stored: supplier, document, time and total above its lines, each with its
// quantity and net cost per unit and for the line.
class MinimarketReceptionDetailScreen : public Screen {
    Q_OBJECT

public:
    MinimarketReceptionDetailScreen(Shell shell, QString receptionId, QWidget* parent = nullptr);
};
