#include "minimarket/presentation/screens/counter/sale_cart_panel.h"

#include "minimarket/domain/errors.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "screens/components/list_screen_body.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <variant>

namespace sale_cart_panel {

using CartLine = std::variant<std::shared_ptr<CartProductLine>, std::shared_ptr<CartCustomLine>>;

// One line of text cut with an ellipsis when it does not fit. Unlike a word-wrapped label its height
// does not depend on its width, which keeps the layout of a long cart cheap.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

// One cart line: its title with a detail below, the amount, and a button that removes the line.
class LineRow : public QWidget {
public:
    explicit LineRow(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("cartLineRow"));
        _title = label(new ElidedLabel(this), "cartLineTitle", theme::TextStyle::body);
        _detail = label(new ElidedLabel(this), "cartLineDetail", theme::TextStyle::caption);
        _amount = label(new QLabel(this), "cartLineAmount", theme::TextStyle::label);

        minusButton = button("remove", "decreaseQuantityButton", QStringLiteral("Quitar una unidad"));
        plusButton = button("add", "increaseQuantityButton", QStringLiteral("Agregar una unidad"));
        quantityButton = button("edit", "changeQuantityButton", QStringLiteral("Cambiar cantidad"));
        removeButton = button("close", "removeLineButton", QStringLiteral("Quitar línea"));
        removeButton->setIconSize(QSize(24, 24));

        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(_title);
        texts->addWidget(_detail);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 8, 4, 8);
        layout->setSpacing(8);
        layout->addLayout(texts, 1);
        layout->setSpacing(0);
        layout->addWidget(minusButton);
        layout->addWidget(plusButton);
        layout->addWidget(quantityButton);
        layout->addSpacing(8);
        layout->addWidget(_amount);
        layout->addSpacing(4);
        layout->addWidget(removeButton);
    }

    void fill(CartLine line, const QString& title, const QString& detail, const QString& amount) {
        const auto* product = std::get_if<std::shared_ptr<CartProductLine>>(&line);
        const bool byUnit = product && (*product)->product().type() == ProductType::standard;
        minusButton->setVisible(byUnit);
        plusButton->setVisible(byUnit);
        quantityButton->setVisible(product != nullptr);
        _line = std::move(line);
        _title->setText(title);
        _title->setToolTip(title);
        _detail->setText(detail);
        _amount->setText(amount);
        setVisible(true);
    }

    void release() {
        _line = {};
        setVisible(false);
    }

    const CartLine& line() const { return _line; }

    QToolButton* minusButton;
    QToolButton* plusButton;
    QToolButton* quantityButton;
    QToolButton* removeButton;

protected:
    // The separator under the row is drawn here: a style sheet of the panel's own would make every row
    // widget slower to create and to lay out.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), theme::colors().outlineVariant);
    }

private:
    QToolButton* button(const char* icon, const char* objectName, const QString& toolTip) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setIcon(icons::icon(icon, theme::colors().onSurfaceVariant));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(toolTip);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        // A click leaves the focus where it was: the search field keeps taking scanned codes.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    }

    static QLabel* label(QLabel* label, const char* objectName, theme::TextStyle style) {
        label->setObjectName(QString::fromLatin1(objectName));
        label->setTextFormat(Qt::PlainText);
        theme::setTextStyle(label, style);
        return label;
    }

    QLabel* _title;
    QLabel* _detail;
    QLabel* _amount;
    CartLine _line;
};

} // namespace sale_cart_panel

using sale_cart_panel::LineRow;

CartPanel::CartPanel(MinimarketSalesController& sales, QWidget* parent)
    : QWidget(parent)
    , _sales(sales) {
    setObjectName(QStringLiteral("cartPanel"));
    const theme::ColorScheme& colors = theme::colors();

    _addAmountButton = new QPushButton(QStringLiteral("Agregar monto"));
    _addAmountButton->setObjectName(QStringLiteral("addAmountButton"));
    _addAmountButton->setIcon(icons::icon("add_card", colors.primary, colors.disabledContent()));
    _addAmountButton->setIconSize(QSize(18, 18));
    _addAmountButton->setCursor(Qt::PointingHandCursor);
    _addAmountButton->setFocusPolicy(Qt::TabFocus);
    theme::setButtonRole(_addAmountButton, theme::ButtonRole::outlined);
    connect(_addAmountButton, &QPushButton::clicked, this, &CartPanel::addAmountRequested);

    QLabel* emptyHint = centredMessage(QStringLiteral("Toca productos para agregarlos"), "emptyCartLabel");

    _emptyPage = new QWidget();
    _emptyPage->setObjectName(QStringLiteral("emptyCartPage"));
    _emptyColumn = new QVBoxLayout(_emptyPage);
    _emptyColumn->setContentsMargins(16, 16, 16, 16);
    _emptyColumn->setSpacing(16);
    _emptyColumn->addStretch(1);
    _emptyColumn->addWidget(emptyHint);
    _emptyColumn->addWidget(_addAmountButton, 0, Qt::AlignHCenter);
    _emptyColumn->addStretch(1);

    auto* listContent = new QWidget();
    listContent->setObjectName(QStringLiteral("cartLines"));
    _listColumn = new QVBoxLayout(listContent);
    _listColumn->setContentsMargins(8, 0, 8, 12);
    _listColumn->setSpacing(0);
    _listColumn->addStretch(1);

    _listPage = new QScrollArea();
    _listPage->setObjectName(QStringLiteral("cartScroll"));
    _listPage->setWidgetResizable(true);
    _listPage->setFrameShape(QFrame::NoFrame);
    _listPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click anywhere on the cart leaves the focus where it was: in the search field, a scanner's codes
    // would otherwise go nowhere. The wheel still scrolls the lines.
    _listPage->setFocusPolicy(Qt::NoFocus);
    _listPage->setWidget(listContent);

    _pages = new QStackedLayout(this);
    _pages->addWidget(_emptyPage);
    _pages->addWidget(_listPage);
    refresh();
}

CartPanel::~CartPanel() = default;

void CartPanel::refresh() {
    const auto& productLines = _sales.productLines();
    const auto& customLines = _sales.customLines();
    std::size_t shown = 0;
    for (const auto& line : productLines) {
        const Product& product = line->product();
        const QString quantity =
            QStringLiteral("Cant: ") + formatStock(line->quantity(), storedName(product.stockUnit()));
        // An archived product cannot be sold: its line says so until it is taken out.
        _row(shown++)->fill(line, product.name(),
                            line->isArchived() ? QStringLiteral("Archivado: quítalo de la venta") : quantity,
                            formatClp(line->subtotalPesos()));
    }
    for (const auto& line : customLines) {
        _row(shown++)->fill(line, line->label(), QStringLiteral("Monto manual"),
                            formatClp(line->amountPesos()));
    }
    // Spare rows stay for the next lines; deleting one here could delete the button whose click led here.
    for (std::size_t i = shown; i < _rows.size(); ++i) {
        _rows[i]->release();
    }

    const bool empty = shown == 0;
    QVBoxLayout* buttonColumn = empty ? _emptyColumn : _listColumn;
    if (buttonColumn->indexOf(_addAmountButton) < 0) {
        _emptyColumn->removeWidget(_addAmountButton);
        _listColumn->removeWidget(_addAmountButton);
        if (empty) {
            _emptyColumn->insertWidget(2, _addAmountButton, 0, Qt::AlignHCenter); // under the hint
        } else {
            // After the rows, before the closing stretch.
            _listColumn->insertWidget(_listColumn->count() - 1, _addAmountButton, 0, Qt::AlignLeft);
        }
        _addAmountButton->show();
    }
    _pages->setCurrentWidget(empty ? _emptyPage : static_cast<QWidget*>(_listPage));
}

LineRow* CartPanel::_row(std::size_t position) {
    if (position < _rows.size()) {
        return _rows[position];
    }
    auto* row = new LineRow(_listPage->widget());
    connect(row->removeButton, &QToolButton::clicked, this, [this, row] {
        // A copy: removing the line refreshes the rows, this one included.
        const sale_cart_panel::CartLine line = row->line();
        if (const auto* product = std::get_if<std::shared_ptr<CartProductLine>>(&line); product && *product) {
            _sales.removeProductLine(**product);
        } else if (const auto* custom = std::get_if<std::shared_ptr<CartCustomLine>>(&line);
                   custom && *custom) {
            _sales.removeCustomLine(**custom);
        }
        emit lineRemoved();
    });
    // Each takes a copy of the line: changing the cart refreshes the rows, this one included.
    const auto productLine = [row] {
        const auto* line = std::get_if<std::shared_ptr<CartProductLine>>(&row->line());
        return line ? *line : nullptr;
    };
    const auto stepBy = [this, productLine](std::int64_t step) {
        if (const std::shared_ptr<CartProductLine> line = productLine()) {
            // Refused when the cart's total would no longer fit 64 bits: the line stays as it was.
            _sales.setProductLineQuantity(*line, line->quantity() + step);
        }
        emit lineRemoved();
    };
    connect(row->minusButton, &QToolButton::clicked, this, [stepBy] { stepBy(-1); });
    connect(row->plusButton, &QToolButton::clicked, this, [stepBy] { stepBy(1); });
    connect(row->quantityButton, &QToolButton::clicked, this, [this, productLine] {
        if (std::shared_ptr<CartProductLine> line = productLine()) {
            emit quantityChangeRequested(std::move(line));
        }
    });
    _listColumn->insertWidget(static_cast<int>(_rows.size()), row);
    _rows.push_back(row);
    return row;
}
