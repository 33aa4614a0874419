/*
 * Switches one area between a busy bar, a centred message and the caller's content, and builds the
 * labels and row lists that go with it. The three pages are made once and stay in the stack; the
 * show methods only change which one is current, so the content widget lives on while hidden.
 */
#include "minimarket/presentation/screens/list_screen_body.h"

#include "shell/theme.h"

#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QVBoxLayout>

ListScreenBody::ListScreenBody(QWidget* content, QWidget* parent)
    : QStackedWidget(parent)
    , _content(content) {
    auto* bar = new QProgressBar();
    bar->setObjectName(QStringLiteral("loadingIndicator"));
    // Minimum and maximum both zero make Qt draw a busy bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    _loading = new QWidget();
    auto* loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(bar, 0, Qt::AlignCenter);

    _message = centredMessage(QString(), "messageLabel");
    auto* messagePage = new QWidget();
    auto* messageLayout = new QVBoxLayout(messagePage);
    messageLayout->setContentsMargins(24, 24, 24, 24);
    // The label spans the page and centres its lines itself: placed centred by the layout, it would take
    // the narrow width that Qt guesses for wrapped text and break a sentence into a column of words.
    messageLayout->addStretch(1);
    messageLayout->addWidget(_message);
    messageLayout->addStretch(1);

    // The first page added becomes the current one, so the body starts out loading; the stack
    // takes ownership of all three, _content included.
    addWidget(_loading);
    addWidget(messagePage);
    addWidget(_content);
}

void ListScreenBody::showLoading() {
    setCurrentWidget(_loading);
}

void ListScreenBody::showMessage(const QString& text) {
    _message->setText(text);
    // The label's parent is the message page, whose layout adopted it; wrapping the label in
    // another widget would break this lookup.
    setCurrentWidget(_message->parentWidget());
}

void ListScreenBody::showContent() {
    setCurrentWidget(_content);
}

QLabel* centredMessage(const QString& text, const char* objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    theme::setTextStyle(label, theme::TextStyle::bodyMuted);
    return label;
}

QListView* rowListView(QAbstractItemModel* model, QAbstractItemDelegate* delegate, const char* objectName) {
    auto* view = new QListView();
    view->setObjectName(QString::fromLatin1(objectName));
    view->setModel(model);
    view->setItemDelegate(delegate);
    // setItemDelegate does not take ownership, so the view is made the parent here; setModel does
    // not either, and the model stays with its maker.
    delegate->setParent(view);
    // Qt may then measure one row and apply its size to the rest, so the delegate must give all
    // rows the same height.
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    return view;
}
