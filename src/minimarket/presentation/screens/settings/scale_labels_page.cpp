/*
 * Edits how the scale's EAN-13 labels are split into prefix, product and value, and shows at once
 * how an example label reads under the typed layout. Each change of a field runs _showExample,
 * which builds a layout through _typedLayout and reads the example with it. Saving builds the
 * layout the same way, so what is written follows the same rules as what was previewed. Until then
 * the edits live only in the fields.
 */
#include "minimarket/presentation/screens/settings/scale_labels_page.h"

#include "minimarket/presentation/controllers/scale_label_settings.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "screens/components/scrolled_page.h"
#include "shell/notices.h"
#include "shell/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int maximumColumnWidth = 560;
// A full 13-digit code with a correct check digit: the odd places add up to 14 and the even ones
// to 10, so 14 + 3 × 10 = 44, and the final 6 brings it to 50.
const QString exampleLabel = QStringLiteral("2004046012506");

QLineEdit* addField(QVBoxLayout* column, const QString& caption, const char* name) {
    auto* label = new QLabel(caption);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    theme::setTextStyle(label, theme::TextStyle::caption);
    auto* edit = new QLineEdit();
    edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Field"));
    label->setBuddy(edit);
    column->addWidget(label);
    column->addSpacing(4);
    column->addWidget(edit);
    column->addSpacing(14);
    return edit;
}

// Digits of one part: a whole number from 1 to 10.
std::optional<int> typedDigits(const QString& text) {
    const std::optional<std::int64_t> digits = parseWholeNumber(text);
    // Prefix, product and value share the 12 digits before the check digit, so a part of 10 leaves
    // just one digit for each of the other two. The limit also keeps the cast to int within range.
    if (!digits || *digits < 1 || *digits > 10) {
        return std::nullopt;
    }
    return static_cast<int>(*digits);
}

} // namespace

ScaleLabelsPage::ScaleLabelsPage(Shell shell, QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("scaleLabelsPage"));
    setTitle(QStringLiteral("Etiquetas de balanza"));

    auto* column = new QWidget();
    column->setMaximumWidth(maximumColumnWidth);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(16, 8, 16, 24);
    form->setSpacing(0);

    auto* intro = new QLabel(
        QStringLiteral("La balanza imprime un código EAN-13: un prefijo, el código del producto por kilo, y "
                       "antes del último "
                       "dígito el peso en gramos o el precio en pesos. Escribe cómo lo arma tu balanza."));
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);
    theme::setTextStyle(intro, theme::TextStyle::bodyMuted);
    form->addWidget(intro);
    form->addSpacing(16);

    const ScaleLabelLayout layout = readScaleLabelLayout();
    _prefixesField = addField(form, QStringLiteral("Prefijos (separados por coma)"), "prefixes");
    _prefixesField->setText(layout.prefixes.join(QStringLiteral(", ")));
    _itemDigitsField = addField(form, QStringLiteral("Dígitos del producto (tras el prefijo)"), "itemDigits");
    _itemDigitsField->setText(QString::number(layout.itemDigits));
    _valueDigitsField =
        addField(form, QStringLiteral("Dígitos del valor (antes del dígito de control)"), "valueDigits");
    _valueDigitsField->setText(QString::number(layout.valueDigits));

    auto* kindLabel = new QLabel(QStringLiteral("El valor es"));
    theme::setTextStyle(kindLabel, theme::TextStyle::caption);
    _kindBox = new QComboBox();
    _kindBox->setObjectName(QStringLiteral("valueKindBox"));
    _kindBox->addItem(QStringLiteral("Peso en gramos"));
    _kindBox->addItem(QStringLiteral("Precio en pesos"));
    // Index 1 is the price and index 0 the weight; _typedLayout reads the box by the same order.
    _kindBox->setCurrentIndex(layout.kind == ScaleLabelKind::price ? 1 : 0);
    form->addWidget(kindLabel);
    form->addSpacing(4);
    form->addWidget(_kindBox);
    form->addSpacing(14);

    _exampleField = addField(form, QStringLiteral("Etiqueta de ejemplo"), "example");
    _exampleField->setText(exampleLabel);
    _exampleLabel = new QLabel();
    _exampleLabel->setObjectName(QStringLiteral("exampleResultLabel"));
    _exampleLabel->setWordWrap(true);
    theme::setTextStyle(_exampleLabel, theme::TextStyle::body);
    form->addWidget(_exampleLabel);
    form->addSpacing(16);

    auto* save = new QPushButton(QStringLiteral("Guardar"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(save, theme::ButtonRole::filled);
    connect(save, &QPushButton::clicked, this, &ScaleLabelsPage::_save);
    notices().keepClear(save);
    form->addWidget(save);
    form->addStretch(1);

    // Connected after the fields have their first text, so filling them does not run _showExample
    // while _exampleLabel is still to be made. The call at the end of the constructor shows the
    // first result.
    for (QLineEdit* field : {_prefixesField, _itemDigitsField, _valueDigitsField, _exampleField}) {
        connect(field, &QLineEdit::textChanged, this, &ScaleLabelsPage::_showExample);
    }
    connect(_kindBox, &QComboBox::currentIndexChanged, this, &ScaleLabelsPage::_showExample);

    auto* page = new QWidget();
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column, 1, Qt::AlignTop);
    fillWithScrolledPage(this, page, QStringLiteral("scaleLabelsScroll"));
    _showExample();
}

// Gives a layout only if all its parts hold; it shows no message itself, so that each caller can
// word its own.
std::optional<ScaleLabelLayout> ScaleLabelsPage::_typedLayout() const {
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    ScaleLabelLayout layout;
    // Commas and spaces both separate, in any mix, and empty parts are dropped: "20, 21 22," gives
    // 20, 21 and 22.
    layout.prefixes = _prefixesField->text().split(separators, Qt::SkipEmptyParts);
    const std::optional<int> itemDigits = typedDigits(_itemDigitsField->text());
    const std::optional<int> valueDigits = typedDigits(_valueDigitsField->text());
    if (layout.prefixes.isEmpty() || !itemDigits || !valueDigits) {
        return std::nullopt;
    }
    // Both digit counts go in before the loop below, because fits() is asked of this layout. With
    // 5 product and 5 value digits, the prefix 20 fills exactly 12.
    layout.itemDigits = *itemDigits;
    layout.valueDigits = *valueDigits;
    layout.kind = _kindBox->currentIndex() == 1 ? ScaleLabelKind::price : ScaleLabelKind::weight;
    // One bad prefix refuses the whole layout instead of being left out, so a typing slip cannot
    // silently drop a prefix.
    for (const QString& prefix : layout.prefixes) {
        if (!digits.match(prefix).hasMatch() || !layout.fits(prefix)) {
            return std::nullopt;
        }
    }
    return layout;
}

// Tells two failures apart: fields that describe no layout, and a layout under which the example
// is not a scale label.
void ScaleLabelsPage::_showExample() {
    const std::optional<ScaleLabelLayout> layout = _typedLayout();
    if (!layout) {
        _exampleLabel->setText(QStringLiteral("Revisa los ajustes: prefijos de solo dígitos, y prefijo, "
                                              "producto y valor en 12 dígitos o menos."));
        return;
    }
    const std::optional<ScaleLabel> label = readScaleLabel(_exampleField->text().trimmed(), *layout);
    if (!label) {
        _exampleLabel->setText(
            QStringLiteral("No es una etiqueta de balanza con estos ajustes (13 dígitos, dígito "
                           "de control correcto y uno de los prefijos)."));
        return;
    }
    // Both values go into one arg() call, which replaces them in a single pass, so a percent sign
    // in the first could not be taken for a place marker. The value is formatted as grams or as
    // pesos, according to the label's kind.
    _exampleLabel->setText(QStringLiteral("Producto con código %1 · %2")
                               .arg(label->itemCode, label->kind == ScaleLabelKind::weight
                                                         ? formatStock(label->value, "gram")
                                                         : formatClp(label->value)));
}

// Only the layout has to be valid: an example that cannot be read does not stop the save. The
// notice stays short because _showExample already spells out the rules on the page.
void ScaleLabelsPage::_save() {
    const std::optional<ScaleLabelLayout> layout = _typedLayout();
    if (!layout) {
        notices().show(QStringLiteral("No se guardó: revisa los ajustes."), NoticeKind::failure);
        return;
    }
    writeScaleLabelLayout(*layout);
    notices().show(QStringLiteral("Ajustes guardados"), NoticeKind::success);
}
