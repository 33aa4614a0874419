#pragma once

#include <QStackedWidget>
#include <string_view>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QLabel;
class QListView;
class QProgressBar;

// The body of a screen that shows a model's list: a centred progress indicator while the model loads,
// a centred message (an error, or that there is nothing to list), with a large grey icon above it when
// one is given, or the screen's own content.
class ListScreenBody : public QStackedWidget {
    Q_OBJECT

public:
    explicit ListScreenBody(QWidget* content, QWidget* parent = nullptr);

    void showLoading();
    // `icon` is a Material icon name; empty for none.
    void showMessage(const QString& text, std::string_view icon = {});
    void showContent();

    QLabel* messageLabel() const { return _message; }

private:
    QWidget* _loading;
    QLabel* _message;
    QLabel* _messageIcon;
    QWidget* _content;
};

// A centred, word-wrapped message in the muted body style.
QLabel* centredMessage(const QString& text, const char* objectName);

// A list view of the model's rows painted by the delegate (which it takes), with uniform rows (so that a
// new filter over tens of thousands of rows lays out at once), hover and nothing to select. With a footer
// height, the list scrolls on past its last row by that much blank space.
QListView* rowListView(QAbstractItemModel* model, QAbstractItemDelegate* delegate, const char* objectName,
                       int footerHeight = 0);
