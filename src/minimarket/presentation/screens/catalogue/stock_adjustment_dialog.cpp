/*
 * Builds the form and checks the typed change before anyone stores it. Saving reads the field: an
 * unusable text is refused on the spot, a usable one goes out through the signal with note and
 * reason while the dialog stays open. The receiver then has to finish the exchange by calling
 * acceptStored, which sets the answer and closes, or refuse, which lets the person correct the
 * field and submit again. Cancelling leaves the answer empty, even after a submission.
 */
#include "minimarket/presentation/screens/catalogue/stock_adjustment_dialog.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <variant>

namespace {

// The change as typed, in the product's normalised unit, or why it is none: not a number of the
// product's kind, or 0 (0,0001 kg rounds to no gram at all).
std::variant<std::int64_t, QString> readChange(const QString& text, ProductType type) {
    // Both parsers give an empty optional for a text they cannot read, which is kept apart from a
    // readable 0 so that each gets its own sentence. For a weighed product "0,750" becomes 750, in
    // grams; for one sold by unit "-3" stays -3.
    const std::optional<std::int64_t> change =
        type == ProductType::weighed ? parseKilogramsAsGrams(text) : parseWholeNumber(text);
    if (!change) {
        return type == ProductType::weighed
                   ? QStringLiteral("Escriba el cambio en kg, con coma para los gramos (por ejemplo 0,750 o "
                                    "-1,5).")
                   : QStringLiteral("Escriba el cambio en unidades enteras (por ejemplo 12 o -3).");
    }
    if (*change == 0) {
        return QStringLiteral("El cambio no puede ser 0.");
    }
    return *change;
}

// A drop-down choice drawn as an outlined field, like the text fields around it, with the Material
// arrow at its end.
class DropDownField : public QComboBox {
public:
    DropDownField() {
        setCursor(Qt::PointingHandCursor);
        QFont text = font();
        text.setPixelSize(16);
        setFont(text);
    }

    // The extra width makes room for the padding and the larger arrow that paintEvent draws, which
    // the base class does not count.
    QSize sizeHint() const override { return {QComboBox::sizeHint().width() + 48, 48}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Replaces the style's painting completely, so focus, hover and the disabled state show only
    // as far as they are handled here.
    void paintEvent(QPaintEvent*) override {
        const theme::ColorScheme& c = theme::colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool focused = hasFocus();
        const qreal border = focused ? 2 : 1;
        painter.setPen(QPen(focused ? c.primary : (underMouse() ? c.onSurface : c.outline), border));
        painter.setBrush(c.surface);
        // A pen is centred on its path, so the outline is moved in by half its thickness (1 pixel
        // when focused, 0.5 otherwise); on the widget's edge its outer half would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 6,
                                6);
        painter.setPen(isEnabled() ? c.onSurface : c.disabledContent());
        // The 40 pixels left free at the end belong to the arrow: in a field 300 wide the text may
        // use 15 to 259, and the arrow's box runs from 260 to 291.
        const QRect inner = rect().adjusted(15, 0, -40, 0);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(currentText(), Qt::ElideRight, inner.width()));
        painter.setPen(c.onSurfaceVariant);
        painter.setFont(icons::font(24));
        painter.drawText(QRect(width() - 40, 0, 32, height()), Qt::AlignCenter,
                         icons::glyph("arrow_drop_down"));
    }
};

QLabel* textLabel(const QString& text, theme::TextStyle style, const char* objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    // Product names reach these labels; as plain text, a name containing markup characters shows
    // as typed instead of being formatted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme::setTextStyle(label, style);
    return label;
}

} // namespace

// Only the product's type is kept for _save; name, stock and unit are read here once, so the stock
// shown does not follow later changes.
StockAdjustmentDialog::StockAdjustmentDialog(const Product& product, QWidget* parent)
    : QDialog(parent)
    , _productType(product.type()) {
    const QString title = QStringLiteral("Ajustar stock: ") + product.name();
    setObjectName(QStringLiteral("stockAdjustmentDialog"));
    setWindowTitle(title);

    const bool weighed = product.type() == ProductType::weighed;
    auto* changeLabel = textLabel(weighed ? QStringLiteral("Cambio de stock (kg)")
                                          : QStringLiteral("Cambio de stock (unidades)"),
                                  theme::TextStyle::caption, "changeLabel");
    _changeField = new QLineEdit();
    _changeField->setObjectName(QStringLiteral("changeField"));
    _changeField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    changeLabel->setBuddy(_changeField);

    _reasonChoice = new DropDownField();
    _reasonChoice->setObjectName(QStringLiteral("reasonChoice"));
    const std::pair<QString, StockMovementReason> reasons[] = {
        {QStringLiteral("Reposición"), StockMovementReason::replenishment},
        {QStringLiteral("Corrección"), StockMovementReason::correction},
        {QStringLiteral("Merma"), StockMovementReason::spoilage},
        {QStringLiteral("Otro"), StockMovementReason::other},
    };
    for (const auto& [text, reason] : reasons) {
        // The reason travels as the item's data and _save casts it back, so entries can be
        // reordered or reworded freely. The first one is the initial choice.
        _reasonChoice->addItem(text, static_cast<int>(reason));
    }

    auto* noteLabel = textLabel(QStringLiteral("Nota (opcional)"), theme::TextStyle::caption, "noteLabel");
    _noteField = new QLineEdit();
    _noteField->setObjectName(QStringLiteral("noteField"));
    noteLabel->setBuddy(_noteField);

    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Buttons in a dialog are auto-default, so a focused "Cancelar" would take Enter for itself;
    // without that, Enter stays with "Guardar".
    cancelButton->setAutoDefault(false);
    theme::setButtonRole(cancelButton, theme::ButtonRole::text);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* saveButton = new QPushButton(QStringLiteral("Guardar"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    theme::setButtonRole(saveButton, theme::ButtonRole::filled);
    connect(saveButton, &QPushButton::clicked, this, &StockAdjustmentDialog::_save);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);

    // The widgets were created without a parent; this layout, installed on the dialog, makes them
    // its children, and they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(0);
    layout->addWidget(textLabel(title, theme::TextStyle::title, "adjustmentTitleLabel"));
    layout->addSpacing(12);
    layout->addWidget(textLabel(QStringLiteral("Stock actual: ") +
                                    formatStock(product.stockOnHand(), storedName(product.stockUnit())),
                                theme::TextStyle::bodyMuted, "currentStockLabel"));
    layout->addSpacing(20);
    layout->addWidget(changeLabel);
    layout->addSpacing(4);
    layout->addWidget(_changeField);
    _refusalLabel = textLabel(QString(), theme::TextStyle::error, "refusalLabel");
    // A hidden widget takes no room in the layout, so the label's own space appears only with a
    // refusal.
    _refusalLabel->hide();
    layout->addSpacing(2);
    layout->addWidget(_refusalLabel);
    layout->addSpacing(4);
    layout->addWidget(textLabel(QStringLiteral("Usa positivo para reponer o negativo para merma/corrección"),
                                theme::TextStyle::caption, "changeHintLabel"));
    layout->addSpacing(16);
    layout->addWidget(_reasonChoice);
    layout->addSpacing(16);
    layout->addWidget(noteLabel);
    layout->addSpacing(4);
    layout->addWidget(_noteField);
    layout->addSpacing(24);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    // Long names and refusals wrap within this width instead of stretching the dialog.
    setMaximumWidth(520);

    // The dialog's focus widget: it has the focus whenever the dialog is the active window.
    _changeField->setFocus();
}

void StockAdjustmentDialog::_save() {
    const std::variant<std::int64_t, QString> change = readChange(_changeField->text(), _productType);
    if (const auto* reason = std::get_if<QString>(&change)) {
        refuse(*reason);
        return;
    }
    // Hidden before the signal: a directly connected receiver may call refuse() during the emit,
    // and hiding afterwards would wipe out its reason.
    _refusalLabel->hide();
    emit submitted({
        .delta = std::get<std::int64_t>(change),
        .note = _noteField->text(),
        .reason = static_cast<StockMovementReason>(_reasonChoice->currentData().toInt()),
    });
}

void StockAdjustmentDialog::acceptStored(const StockAdjustment& adjustment) {
    // Set before accept(), whose signals may lead listeners to read answer() at once.
    _answer = adjustment;
    accept();
}

// Serves both the check in _save and a refusal by whoever stores the change. The focus returns to
// the amount even if the reason concerns something else.
void StockAdjustmentDialog::refuse(const QString& reason) {
    _refusalLabel->setText(reason);
    _refusalLabel->show();
    _changeField->setFocus();
    // With the text selected, typing replaces it, while it can still be edited in place.
    _changeField->selectAll();
}
