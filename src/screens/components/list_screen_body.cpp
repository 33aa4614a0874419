#include "screens/components/list_screen_body.h"

#include "shell/icons.h"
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
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    _loading = new QWidget();
    auto* loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(bar, 0, Qt::AlignCenter);

    _message = centredMessage(QString(), "messageLabel");
    _messageIcon = new QLabel();
    _messageIcon->setObjectName(QStringLiteral("messageIcon"));
    _messageIcon->setFont(icons::font(64));
    _messageIcon->setAlignment(Qt::AlignCenter);
    _messageIcon->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors().outline.name()));
    auto* messagePage = new QWidget();
    auto* messageLayout = new QVBoxLayout(messagePage);
    messageLayout->setContentsMargins(24, 24, 24, 24);
    messageLayout->setSpacing(16);
    messageLayout->addStretch(1);
    messageLayout->addWidget(_messageIcon, 0, Qt::AlignHCenter);
    // The label spans the page and centres its lines itself: placed centred by the layout, it would take
    // the narrow width that Qt guesses for wrapped text and break a sentence into a column of words.
    messageLayout->addWidget(_message);
    messageLayout->addStretch(1);

    addWidget(_loading);
    addWidget(messagePage);
    addWidget(_content);
}

void ListScreenBody::showLoading() {
    setCurrentWidget(_loading);
}

void ListScreenBody::showMessage(const QString& text, std::string_view icon) {
    _message->setText(text);
    _messageIcon->setVisible(!icon.empty());
    if (!icon.empty()) {
        _messageIcon->setText(icons::glyph(icon));
    }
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

namespace {

// A list that scrolls on past its last row by a blank stretch of the given height, so that buttons
// floating over its lower end never hide that row. The stretch is part of the list's contents, so that
// the list's own scroll range, and the scroll bar the view shows or hides from it, include it.
class FooterListView : public QListView {
public:
    explicit FooterListView(int footerHeight)
        : _footerHeight(footerHeight) {}

    void doItemsLayout() override {
        QListView::doItemsLayout();
        if (_footerHeight > 0 && model() != nullptr && model()->rowCount(rootIndex()) > 0) {
            const QSize rows = contentsSize();
            resizeContents(rows.width(), rows.height() + _footerHeight);
            updateGeometries();
        }
    }

private:
    int _footerHeight;
};

} // namespace

QListView* rowListView(QAbstractItemModel* model, QAbstractItemDelegate* delegate, const char* objectName,
                       int footerHeight) {
    auto* view = footerHeight > 0 ? new FooterListView(footerHeight) : new QListView();
    view->setObjectName(QString::fromLatin1(objectName));
    view->setModel(model);
    view->setItemDelegate(delegate);
    delegate->setParent(view);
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
