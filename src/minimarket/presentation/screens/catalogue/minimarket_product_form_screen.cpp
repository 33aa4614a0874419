/*
 * Builds and runs the form that creates a product or changes an existing one. The public
 * constructors meet in a private one, which lays out the widgets, fills them in when a product is
 * given and finally records the state that mayGoBack compares against. The sale type sets the
 * wording of the labels and how typed quantities are read, while the stock switch decides which
 * quantity fields are shown, checked and sent. A save runs _validate, then the controller's create
 * or update, and ends by closing the screen or showing a notice. Saving and discarding are
 * coroutines, so after waiting they check that the screen still exists.
 */
#include "minimarket/presentation/screens/catalogue/minimarket_product_form_screen.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/raised_flag.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "minimarket/presentation/screens/counter/scan_code_action.h"
#include "screens/components/confirm_dialog.h"
#include "screens/components/flow_layout.h"
#include "screens/components/scrolled_page.h"
#include "screens/components/segment_button.h"
#include "screens/components/switch_button.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// In pixels. On a wider page the column stops growing here and the layout at the end of the
// constructor centres it.
constexpr int maximumColumnWidth = 560;
// Counted in the unit of the sale type, so it stands for 3 units or for 3 kg.
const QString defaultAlert = QStringLiteral("3");

// The message under a quantity field that does not validate: "Cantidad inválida", or the limit.
QString quantityMessage(const QString& text, ProductType type) {
    // Text that reads as stock needs no message. For the rest, readTypedQuantity tells a number
    // over the limit from text that is no valid quantity, so the person learns which of the two to
    // correct. Callers handle blank text first, because it means "required" for the stock but "no
    // alert" for the alert level.
    if (readTypedStock(text, type)) {
        return QString();
    }
    return readTypedQuantity(text, type).beyondLimit ? quantityLimitText(type)
                                                     : QStringLiteral("Cantidad inválida");
}

QString formStyleSheet() {
    return QStringLiteral("QLabel#categoriesHeading { font-size: 15px; font-weight: 700; }");
}

// Style sheet rules that select on a dynamic property are not evaluated again when the property
// changes. Unpolishing and polishing the edit makes the style apply them afresh; without it the
// field could keep its earlier look.
void setInvalid(QLineEdit* edit, bool invalid) {
    edit->setProperty("invalid", invalid);
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
}

} // namespace

MinimarketProductFormScreen::MinimarketProductFormScreen(Shell shell, QWidget* parent)
    : MinimarketProductFormScreen(shell, std::nullopt, parent) {}

// The product is wrapped in an optional on purpose: a bare Product would match this same
// constructor again instead of the private one that does the work.
MinimarketProductFormScreen::MinimarketProductFormScreen(Shell shell, Product editing, QWidget* parent)
    : MinimarketProductFormScreen(shell, std::optional<Product>(std::move(editing)), parent) {}

// The order of the steps matters. Widgets come first, then the type's labels, then the values of
// an edited product, then the category chips, which read the selection those values set, and last
// the snapshot of the untouched state.
MinimarketProductFormScreen::MinimarketProductFormScreen(Shell shell, std::optional<Product> editing,
                                                         QWidget* parent)
    : Screen(shell, parent)
    , _products(registry().get<MinimarketProductController>())
    , _editing(std::move(editing)) {
    setObjectName(QStringLiteral("minimarketProductFormScreen"));
    setTitle(_editing ? QStringLiteral("Editar producto") : QStringLiteral("Nuevo producto"));
    setStyleSheet(formStyleSheet());
    const theme::ColorScheme& colors = theme::colors();

    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("productFormColumn"));
    column->setMaximumWidth(maximumColumnWidth);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(16, 8, 16, 24);
    form->setSpacing(0);

    _unitSegment = segmentButton(QStringLiteral("Unidad"), "unitSegment", "first");
    _kiloSegment = segmentButton(QStringLiteral("Kilo"), "kiloSegment", "last");
    auto* types = new QButtonGroup(this);
    types->setExclusive(true);
    types->addButton(_unitSegment);
    types->addButton(_kiloSegment);
    // Checked before the signals are connected: _setType writes to the labels of the price, cost
    // and quantity fields, which do not exist yet. The call near the end of the constructor makes
    // up for the missed signal.
    _unitSegment->setChecked(true);
    // A switch between the two exclusive segments toggles both of them. Reacting only to the one
    // that becomes checked makes _setType run once per switch.
    connect(_unitSegment, &QPushButton::toggled, this, [this](bool checked) {
        if (checked) {
            _setType(ProductType::standard);
        }
    });
    connect(_kiloSegment, &QPushButton::toggled, this, [this](bool checked) {
        if (checked) {
            _setType(ProductType::weighed);
        }
    });
    auto* segments = new QHBoxLayout();
    segments->setSpacing(0);
    segments->addWidget(_unitSegment);
    segments->addWidget(_kiloSegment);
    form->addLayout(segments);
    form->addSpacing(16);

    _name = _addField(form, QStringLiteral("Nombre"), "name");
    _code = _addField(form, QStringLiteral("Código (opcional)"), "code");
    addScanCodeAction(this, _code.edit);
    // Created without a label text, as are the cost and quantity fields below, because their
    // wording depends on the sale type and is written by _setType.
    _price = _addField(form, QString(), "price");
    _price.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    _cost = _addField(form, QString(), "cost");
    _cost.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    _cost.edit->setPlaceholderText(QStringLiteral("Opcional"));

    _trackingSwitch = new SwitchButton(QStringLiteral("Controlar stock"));
    _trackingSwitch->setObjectName(QStringLiteral("stockTrackingSwitch"));
    _trackingSwitch->setChecked(true);
    form->addWidget(_trackingSwitch);
    form->addSpacing(8);

    _quantityFields = new QWidget();
    _quantityFields->setObjectName(QStringLiteral("quantityFields"));
    auto* quantities = new QVBoxLayout(_quantityFields);
    quantities->setContentsMargins(0, 0, 0, 0);
    quantities->setSpacing(0);
    _initialStock = _addField(quantities, QString(), "initialStock");
    _alert = _addField(quantities, QString(), "alert");
    for (QLineEdit* edit : {_initialStock.edit, _alert.edit}) {
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    // Set here because _setType restores the default only when the type differs from the current
    // one, and its first call passes the type the form already starts with.
    _alert.edit->setText(defaultAlert);
    form->addWidget(_quantityFields);
    connect(_trackingSwitch, &SwitchButton::toggled, this, &MinimarketProductFormScreen::_showStockFields);

    _categoriesSection = new QWidget();
    _categoriesSection->setObjectName(QStringLiteral("categoriesSection"));
    auto* categories = new QVBoxLayout(_categoriesSection);
    categories->setContentsMargins(0, 0, 0, 16);
    categories->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("Categorías"));
    heading->setObjectName(QStringLiteral("categoriesHeading"));
    categories->addWidget(heading);
    _chips = new QWidget();
    _chips->setObjectName(QStringLiteral("categoryChips"));
    new FlowLayout(_chips);
    categories->addWidget(_chips);
    form->addWidget(_categoriesSection);

    _saveButton = new QPushButton();
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    _saveButton->setIcon(icons::icon("save", colors.onPrimary, colors.disabledContent()));
    _saveButton->setIconSize(QSize(18, 18));
    _saveButton->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(_saveButton, theme::ButtonRole::filled);
    // Started, not awaited: the disabled button keeps a second press from starting another save.
    connect(_saveButton, &QPushButton::clicked, this, [this] { runDetached(_save(), notices()); });
    notices().keepClear(_saveButton);
    form->addSpacing(8);
    form->addWidget(_saveButton);
    form->addStretch(1);

    auto* page = new QWidget();
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    // Only a vertical alignment is given, so the column takes the width it can and the rest is
    // split between its sides. On a page 1000 pixels wide, a column of 560 leaves 220 on each
    // side.
    centring->addWidget(column, 1, Qt::AlignTop);

    fillWithScrolledPage(this, page, QStringLiteral("productFormScroll"));

    // Writes the labels for the starting type. It must come before _fillIn, which may check the
    // other segment and so call _setType again with the edited product's type.
    _setType(ProductType::standard);
    _setSaving(false);
    if (_editing) {
        _fillIn(*_editing);
    }
    connect(&_products, &MinimarketProductController::changed, this,
            &MinimarketProductFormScreen::_showCategories);
    // Called directly as well, since the controller may already hold its categories and then has
    // no change to announce. It follows _fillIn so that the chips of an edited product appear
    // checked.
    _showCategories();
    // Taken last, so that the default alert and the values filled in from a product do not count
    // as something the person typed.
    _untouched = _typedState();
}

// Builds a list that can be compared as a whole with the one kept in _untouched. Both come from
// this method, so each position means the same thing in the two lists and their equality tells
// that nothing recorded here has changed.
QStringList MinimarketProductFormScreen::_typedState() const {
    QStringList state{
        _kiloSegment->isChecked() ? QStringLiteral("kilo") : QStringLiteral("unit"),
        _trackingSwitch->isChecked() ? QStringLiteral("tracked") : QStringLiteral("untracked"),
    };
    for (const Field* field : {&_name, &_code, &_price, &_initialStock, &_alert}) {
        state.append(field->edit->text());
    }
    // The identifiers are joined into a single entry, so the list has the same length however many
    // categories are selected.
    state.append(QStringList(_selectedCategoryIds.begin(), _selectedCategoryIds.end()).join(u'\n'));
    return state;
}

// Has three outcomes. During a save the answer is no and nothing is asked; with an unchanged state
// it is yes; otherwise the answer is no for now and a dialog is opened, whose confirmation closes
// the form later.
bool MinimarketProductFormScreen::mayGoBack() {
    if (_saving || _typedState() == _untouched) {
        return !_saving;
    }
    // Started, not awaited: the form closes itself once the person agreed.
    runDetached(_confirmDiscard(), notices());
    return false;
}

// An edited product is named as it was handed in, not as it now reads in the name field, so the
// person recognises it even after retyping the name.
QCoro::Task<> MinimarketProductFormScreen::_confirmDiscard() {
    QPointer<MinimarketProductFormScreen> self(this);
    const QString text =
        _editing ? QStringLiteral("Los cambios de \"%1\" no se han guardado. ¿Salir sin guardarlos?")
                       .arg(_editing->name())
                 : QStringLiteral("El producto nuevo no se ha guardado. ¿Salir sin guardarlo?");
    auto* dialog = new ConfirmDialog(
        _editing ? QStringLiteral("Descartar cambios") : QStringLiteral("Descartar producto"), text,
        QStringLiteral("Descartar"), ConfirmDialog::Kind::destructive, this);
    // Made apart from the co_await: g++ 12 can destroy a temporary made inside a co_await expression
    // twice.
    auto asking = showDialog(dialog);
    const std::optional<bool> discard = co_await asking;
    // The screen may have been destroyed while the dialog was open, so self is tested before any
    // member is used.
    if (!self || !discard) {
        co_return;
    }
    navigator().close(this);
}

// The segment is checked first because, for a product sold by weight, that runs _setType, which
// changes the labels and resets the alert to its default. The alert written further down must come
// after it, or the stored level would be lost from the form.
void MinimarketProductFormScreen::_fillIn(const Product& product) {
    // The stock and its movements are counted in the type's unit, and only tracked products have them.
    (product.type() == ProductType::weighed ? _kiloSegment : _unitSegment)->setChecked(true);
    for (QPushButton* segment : {_unitSegment, _kiloSegment}) {
        segment->setEnabled(false);
        segment->setToolTip(
            QStringLiteral("El tipo de venta no se puede cambiar: el stock y sus movimientos se cuentan en "
                           "él. Para venderlo de otra forma, cree un producto nuevo."));
    }
    _trackingSwitch->setChecked(product.stockTracking());
    // Called outright because the switch starts on: for a tracked product, setting it on again
    // changes nothing and gives no signal, yet the stock field has to be hidden.
    _showStockFields();
    _name.edit->setText(product.name());
    _code.edit->setText(product.code() ? product.code()->value() : QString());
    _price.edit->setText(QString::number(product.salePrice().pesos));
    _cost.edit->setText(product.costPesos() ? QString::number(*product.costPesos()) : QString());
    // A product without an alert level gets an empty field in place of the default 3. Otherwise
    // opening and saving it would give it an alert nobody chose.
    _alert.edit->setText(
        product.stockThreshold() ? typedQuantityText(*product.stockThreshold(), product.type()) : QString());
    _selectedCategoryIds = _products.categoryIdsOf(product.id());
}

// A new product with tracking on shows both stock and alert. A tracked product being edited shows
// only the alert, and an untracked one that is switched on shows both. With tracking off the
// container hides the two fields together.
void MinimarketProductFormScreen::_showStockFields() {
    const bool tracking = _trackingSwitch->isChecked();
    _quantityFields->setVisible(tracking);
    // A product's stock is typed when it starts being tracked: at its creation, or when an untracked
    // product is switched over. A tracked product's stock changes only through an adjustment.
    const bool counted = tracking && !_tracksStock();
    _initialStock.label->setVisible(counted);
    _initialStock.edit->setVisible(counted);
    // The label and edit follow the flag alone, but the message also needs a text, so a field that
    // has not failed a check shows no empty error line.
    _initialStock.error->setVisible(counted && !_initialStock.error->text().isEmpty());
}

// Looks at the product as it was handed in, not at the switch. Turning the switch off and on again
// for a tracked product therefore asks for no new stock count.
bool MinimarketProductFormScreen::_tracksStock() const {
    return _editing && _editing->stockTracking();
}

// Runs on each show event, so the cursor goes back to the name whenever the screen is shown again.
void MinimarketProductFormScreen::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    _name.edit->setFocus();
}

// The given name becomes the start of the object names: "price" yields priceLabel, priceField and
// priceErrorLabel. The widgets belong to the widget that holds the layout, and the returned Field
// only points to them.
MinimarketProductFormScreen::Field
MinimarketProductFormScreen::_addField(QVBoxLayout* column, const QString& label, const char* name) {
    const QString prefix = QString::fromLatin1(name);
    Field field;
    field.label = new QLabel(label);
    field.label->setObjectName(prefix + QStringLiteral("Label"));
    theme::setTextStyle(field.label, theme::TextStyle::caption);
    field.edit = new QLineEdit();
    field.edit->setObjectName(prefix + QStringLiteral("Field"));
    field.label->setBuddy(field.edit);
    field.error = new QLabel();
    field.error->setObjectName(prefix + QStringLiteral("ErrorLabel"));
    theme::setTextStyle(field.error, theme::TextStyle::error);
    field.error->hide();
    column->addWidget(field.label);
    column->addSpacing(4);
    column->addWidget(field.edit);
    column->addSpacing(2);
    column->addWidget(field.error);
    column->addSpacing(14);
    return field;
}

void MinimarketProductFormScreen::_setType(ProductType type) {
    // Compared before _type is overwritten, since the comparison decides at the end whether the
    // alert goes back to its default.
    const bool changed = type != _type;
    _type = type;
    const bool weighed = type == ProductType::weighed;
    _price.label->setText(weighed ? QStringLiteral("Precio por kg") : QStringLiteral("Precio por unidad"));
    _cost.label->setText(weighed ? QStringLiteral("Costo neto por kg")
                                 : QStringLiteral("Costo neto por unidad"));
    // When editing, the stock field is shown only for a product that starts being tracked now, so
    // the label asks for a present count and not for an initial stock.
    if (_editing) {
        _initialStock.label->setText(weighed ? QStringLiteral("Stock contado ahora (kg)")
                                             : QStringLiteral("Stock contado ahora (unidades)"));
    } else {
        _initialStock.label->setText(weighed ? QStringLiteral("Stock inicial (kg)")
                                             : QStringLiteral("Stock inicial (unidades)"));
    }
    _alert.label->setText(weighed ? QStringLiteral("Alerta bajo (kg)")
                                  : QStringLiteral("Alerta bajo (unidades)"));
    if (changed) {
        // The alert level means something else in the other unit, so it starts over.
        _alert.edit->setText(defaultAlert);
    }
}

// Runs at construction and on each change the controller announces. The selection is kept in
// _selectedCategoryIds and not in the chips, so the chips can be thrown away and made again
// without losing what was chosen.
void MinimarketProductFormScreen::_showCategories() {
    std::vector<std::pair<QString, QString>> categories;
    for (const Category& category : _products.categories()) {
        categories.emplace_back(category.id(), category.name());
    }
    // Done before the early return: on the first call with no categories both lists are empty and
    // equal, and the heading would otherwise stay visible over nothing.
    _categoriesSection->setVisible(!categories.empty());
    // Many changes of the controller do not concern categories. Leaving the same chips in place
    // avoids rebuilding them and taking the keyboard focus from one of them.
    if (categories == _chipCategories) {
        return;
    }
    _chipCategories = categories;
    // findChildren returns its own list, so deleting while going through it is sound. A deleted
    // widget also leaves the layout it was in.
    for (QPushButton* chip : _chips->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        delete chip;
    }
    const theme::ColorScheme& colors = theme::colors();
    for (const auto& [id, name] : categories) {
        auto* chip = new QPushButton(name, _chips);
        chip->setObjectName(QStringLiteral("categoryChip"));
        theme::setButtonRole(chip, theme::ButtonRole::chip);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // Reached with the keyboard, not left focused by a click, as the other buttons are.
        chip->setFocusPolicy(Qt::TabFocus);
        chip->setIconSize(QSize(18, 18));
        const bool selected = std::find(_selectedCategoryIds.begin(), _selectedCategoryIds.end(), id) !=
                              _selectedCategoryIds.end();
        // Set before the toggled signal is connected, so that showing an existing selection does
        // not run the handler and alter the order of the identifiers.
        chip->setChecked(selected);
        chip->setIcon(selected ? icons::icon("check", colors.onSecondaryContainer) : QIcon());
        // The identifier is captured by value because the local vector it comes from is gone by
        // the time a chip is pressed.
        connect(chip, &QPushButton::toggled, this, [this, chip, id](bool checked) {
            // Removed first in both cases, so an identifier is never held twice, and one that is
            // selected again goes to the end.
            std::erase(_selectedCategoryIds, id);
            if (checked) {
                _selectedCategoryIds.push_back(id);
            }
            chip->setIcon(checked ? icons::icon("check", theme::colors().onSecondaryContainer) : QIcon());
        });
        _chips->layout()->addWidget(chip);
    }
}

// Results are combined with &=, which always evaluates the call on its right, unlike &&. One press
// of the button thus marks each failing field among those checked, not just the first.
bool MinimarketProductFormScreen::_validate() {
    // Shows or clears one field's message and returns whether the field passed. An empty message
    // means valid, so a corrected field also loses its old mark here.
    const auto show = [](const Field& field, const QString& message) {
        field.error->setText(message);
        field.error->setVisible(!message.isEmpty());
        setInvalid(field.edit, !message.isEmpty());
        return message.isEmpty();
    };
    bool valid =
        show(_name, _name.edit->text().trimmed().isEmpty() ? QStringLiteral("Requerido") : QString());
    // The limit is tested first, so a number that is too large gets the text about the limit and
    // not the general request for pesos.
    const TypedNumber price = readTypedPesos(_price.edit->text());
    valid &= show(_price, price.beyondLimit ? pesosLimitText()
                          : price.value     ? QString()
                                            : QStringLiteral("Ingrese pesos"));
    const QString typedCost = _cost.edit->text();
    const TypedNumber cost = readTypedPesos(typedCost);
    // Blank is accepted because the cost is optional. A typed 0 passes, while a negative number
    // gets the same message as text that is no amount.
    valid &= show(_cost, typedCost.trimmed().isEmpty()    ? QString()
                         : cost.beyondLimit               ? pesosLimitText()
                         : cost.value && *cost.value >= 0 ? QString()
                                                          : QStringLiteral("Ingrese pesos"));
    // With tracking off neither quantity is checked, so a bad text left in a hidden field cannot
    // block the save. _save sends no quantities in that case.
    if (_trackingSwitch->isChecked()) {
        if (!_tracksStock()) {
            const QString initial = _initialStock.edit->text();
            valid &= show(_initialStock, initial.trimmed().isEmpty() ? QStringLiteral("Requerido")
                                                                     : quantityMessage(initial, _type));
        }
        const QString alert = _alert.edit->text();
        valid &= show(_alert, alert.trimmed().isEmpty() ? QString() : quantityMessage(alert, _type));
    }
    return valid;
}

// The fields are read again after _validate has passed them, under the same conditions on tracking
// and blank text, so what is sent is what was checked.
QCoro::Task<> MinimarketProductFormScreen::_save() {
    if (_saving || !_validate()) {
        co_return;
    }
    // Lowered on every way out, a failure included, so that the form can be saved again.
    const RaisedFlag saving(*this, [this](bool raised) { _setSaving(raised); });
    const bool tracking = _trackingSwitch->isChecked();
    const QString typedCode = _code.edit->text();
    // A code of blanks alone counts as no code. Any other text is handed on as typed, with its
    // outer spaces.
    const std::optional<QString> code =
        typedCode.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(typedCode);
    // _validate lets the price through only when it has a value, so the 0 is never the price of a
    // missing entry.
    const std::int64_t price = readTypedPesos(_price.edit->text()).value.value_or(0);
    // Kept optional, without a fallback to 0, because a product without a cost is not the same as
    // one that costs 0.
    const std::optional<std::int64_t> cost = readTypedPesos(_cost.edit->text()).value;
    const QString alert = _alert.edit->text();
    // No threshold is sent when tracking is off or the field is blank, so clearing the alert of an
    // edited product and saving hands over an empty level.
    const std::optional<std::int64_t> threshold =
        tracking && !alert.trimmed().isEmpty() ? readTypedStock(alert, _type) : std::nullopt;

    QPointer<MinimarketProductFormScreen> self(this);
    MinimarketProductController& products = _products;
    // The call is made apart from the co_await: g++ 12 can destroy an argument made inside a co_await
    // expression twice.
    QCoro::Task<bool> storing =
        _editing
            ? products.update({
                  .productId = _editing->id(),
                  .name = _name.edit->text(),
                  .code = code,
                  .salePricePesos = price,
                  .stockThreshold = threshold,
                  .categoryIds = _selectedCategoryIds,
                  .stockTracking = tracking,
                  .countedStock = tracking && !_tracksStock()
                                      ? readTypedStock(_initialStock.edit->text(), _type)
                                      : std::nullopt,
                  .costPesos = cost,
              })
            : products.create({
                  .name = _name.edit->text(),
                  .code = code,
                  .productType = _type,
                  .salePricePesos = price,
                  .stockTracking = tracking,
                  .initialStock = tracking ? readTypedStock(_initialStock.edit->text(), _type) : std::nullopt,
                  .stockThreshold = threshold,
                  .categoryIds = _selectedCategoryIds,
                  .costPesos = cost,
              });
    const bool stored = co_await storing;
    // The form may have been destroyed while the store worked. Nothing of it may be touched before
    // this test, not even to show a notice.
    if (!self) {
        co_return;
    }
    if (stored) {
        navigator().close(this);
    } else {
        // The form stays open with what was typed, so the person can correct it and save again.
        // The general text serves when the controller gives no failure.
        notices().show(products.failure() ? failureSentence(products.failure())
                                          : QStringLiteral("No se pudo guardar"),
                       NoticeKind::failure);
    }
}

// Keeps the flag, the button and its text in step. The constructor calls it once with false to
// give the button its first text; after that the flag raised in _save drives it.
void MinimarketProductFormScreen::_setSaving(bool saving) {
    _saving = saving;
    _saveButton->setEnabled(!saving);
    _saveButton->setText(saving ? QStringLiteral("Guardando...") : QStringLiteral("Guardar"));
    if (saving) {
        // Drawn now: the store works in place on this thread before the loop turns again.
        _saveButton->repaint();
    }
}
