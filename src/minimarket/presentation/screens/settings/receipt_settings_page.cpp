/*
 * Edits the receipt and printer settings in one scrolled form. The constructor fills the fields
 * from the settings the service holds, and _typedSettings turns the fields back into settings,
 * checking them on the way. Saving and test printing both start from that result, so neither goes
 * ahead with input that was refused. _stored holds the last settings read or saved and is the base
 * for the next ones typed. The destinations table ties each row of the destination box to its
 * value, so its order matters in both directions.
 */
#include "minimarket/presentation/screens/settings/receipt_settings_page.h"

#include "minimarket/infrastructure/printing/receipt_transports.h"
#include "minimarket/presentation/controllers/receipt_service.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/screens/receipts/receipt_printing.h"
#include "screens/components/scrolled_page.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace {

constexpr int maximumColumnWidth = 560;

// The destinations in the order the choice lists them.
const std::array<std::pair<ReceiptDestination, const char*>, 5> destinations{{
    {ReceiptDestination::none, "Sin impresora"},
    {ReceiptDestination::deviceFile, "Impresora USB o serie (ESC/POS)"},
    {ReceiptDestination::network, "Impresora de red (ESC/POS)"},
    {ReceiptDestination::cupsQueue, "Cola de CUPS (ESC/POS en bruto)"},
    {ReceiptDestination::pdf, "PDF en una carpeta"},
}};

// The label is named after its field: "rut" gives rutLabel, next to rutField.
QLabel* caption(QVBoxLayout* column, const QString& text, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name + QStringLiteral("Label"));
    theme::setTextStyle(label, theme::TextStyle::caption);
    column->addWidget(label);
    column->addSpacing(4);
    return label;
}

// The widgets are made without a parent; adding them to a layout that is already set on a widget
// gives them one, and with it an owner. The buddy link ties the caption to its field for keyboard
// focus and assistive tools.
QLineEdit* addField(QVBoxLayout* column, const QString& text, const char* name, const QString& value) {
    const QString objectName = QString::fromLatin1(name);
    QLabel* label = caption(column, text, objectName);
    auto* edit = new QLineEdit(value);
    edit->setObjectName(objectName + QStringLiteral("Field"));
    label->setBuddy(edit);
    column->addWidget(edit);
    column->addSpacing(14);
    return edit;
}

// Selects nothing itself: the caller sets the current index after the items are in.
QComboBox* addChoice(QVBoxLayout* column, const QString& text, const char* name, const QStringList& items) {
    const QString objectName = QString::fromLatin1(name);
    QLabel* label = caption(column, text, objectName);
    auto* box = new QComboBox();
    box->setObjectName(objectName + QStringLiteral("Box"));
    box->addItems(items);
    label->setBuddy(box);
    column->addWidget(box);
    column->addSpacing(14);
    return box;
}

// Needs no caption above it, since the check box carries its own text.
QCheckBox* addCheck(QVBoxLayout* column, const QString& text, const char* name, bool checked) {
    auto* check = new QCheckBox(text);
    check->setObjectName(QString::fromLatin1(name) + QStringLiteral("Check"));
    check->setChecked(checked);
    column->addWidget(check);
    column->addSpacing(10);
    return check;
}

QLabel* heading(QVBoxLayout* column, const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("QLabel { font-size: 17px; font-weight: 700; }"));
    column->addWidget(label);
    column->addSpacing(10);
    return label;
}

} // namespace

ReceiptSettingsPage::ReceiptSettingsPage(Shell shell, QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("receiptSettingsPage"));
    setTitle(QStringLiteral("Impresora y comprobante"));
    // A failure to read the settings is shown as a notice and the page still opens, with _stored
    // as it was default-constructed.
    try {
        _stored = registry().get<ReceiptService>().settings();
    } catch (...) {
        notices().show(failureSentence(std::current_exception()), NoticeKind::failure);
    }

    auto* column = new QWidget();
    column->setMaximumWidth(maximumColumnWidth);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(16, 8, 16, 24);
    form->setSpacing(0);

    heading(form, QStringLiteral("Comprobante"), "receiptHeading");
    _rutField = addField(form, QStringLiteral("RUT de la tienda"), "rut", _stored.shop.rut);
    _rutField->setPlaceholderText(QStringLiteral("76.123.456-7"));
    _addressField = addField(form, QStringLiteral("Dirección"), "address", _stored.shop.address);
    _phoneField = addField(form, QStringLiteral("Teléfono"), "phone", _stored.shop.phone);
    _footerField = addField(form, QStringLiteral("Pie del comprobante"), "footer", _stored.shop.footer);
    _paperBox = addChoice(form, QStringLiteral("Papel"), "paper",
                          {QStringLiteral("58 mm (32 columnas)"), QStringLiteral("80 mm (48 columnas)")});
    // Index 1 is the 48-column paper and index 0 the 32-column one; _typedSettings reads the box
    // by the same order.
    _paperBox->setCurrentIndex(_stored.width == ReceiptWidth::columns48 ? 1 : 0);

    form->addSpacing(6);
    heading(form, QStringLiteral("Impresora"), "printerHeading");
    QStringList destinationNames;
    // Stays 0, the "Sin impresora" row, if the stored destination is not in the table.
    int current = 0;
    for (const auto& [destination, name] : destinations) {
        if (destination == _stored.destination) {
            // The size before the append is the index this name is about to get: for the network
            // printer two names are already in, so current becomes 2.
            current = static_cast<int>(destinationNames.size());
        }
        destinationNames.append(QString::fromUtf8(name));
    }
    _destinationBox = addChoice(form, QStringLiteral("Dónde imprimir"), "destination", destinationNames);
    _destinationBox->setCurrentIndex(current);
    _devicePathField = addField(form, QStringLiteral("Dispositivo"), "devicePath", _stored.devicePath);
    _devicePathField->setPlaceholderText(QStringLiteral("/dev/usb/lp0"));
    _networkAddressField =
        addField(form, QStringLiteral("Dirección de red (host o host:puerto; puerto 9100 si no se indica)"),
                 "networkAddress", _stored.networkAddress);
    _networkAddressField->setPlaceholderText(QStringLiteral("192.168.1.50:9100"));
    _cupsQueueField = addField(form, QStringLiteral("Cola de CUPS"), "cupsQueue", _stored.cupsQueue);
    _pdfFolderField = addField(form, QStringLiteral("Carpeta de los PDF"), "pdfFolder", _stored.pdfFolder);
    // The code page is edited as free text, so its range is checked only when _typedSettings reads
    // it.
    _codePageField = addField(form, QStringLiteral("Página de códigos CP858 (n de ESC t n; 19 en Epson)"),
                              "codePage", QString::number(_stored.codePage));
    _cutCheck = addCheck(form, QStringLiteral("Cortar el papel al final"), "cut", _stored.cut);
    _drawerCheck = addCheck(form, QStringLiteral("Abrir el cajón en las ventas en efectivo"), "drawer",
                            _stored.drawerKick);
    _printOnChargeCheck =
        addCheck(form, QStringLiteral("Imprimir al cobrar"), "printOnCharge", _stored.printOnCharge);
    form->addSpacing(10);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    auto* test = new QPushButton(QStringLiteral("Imprimir prueba"));
    test->setObjectName(QStringLiteral("testPrintButton"));
    test->setCursor(Qt::PointingHandCursor);
    connect(test, &QPushButton::clicked, this, &ReceiptSettingsPage::_printTest);
    auto* save = new QPushButton(QStringLiteral("Guardar"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(save, theme::ButtonRole::filled);
    connect(save, &QPushButton::clicked, this, &ReceiptSettingsPage::_save);
    buttons->addWidget(test);
    buttons->addStretch(1);
    buttons->addWidget(save);
    form->addLayout(buttons);
    notices().keepClear(save);
    form->addStretch(1);

    // Connected only after the stored index is set and the fields exist, because the slot touches
    // fields that are created after the box. Setting the index earlier therefore ran no slot, and
    // the direct call below gives the fields their first state.
    connect(_destinationBox, &QComboBox::currentIndexChanged, this,
            &ReceiptSettingsPage::_showDestinationFields);
    _showDestinationFields();

    auto* page = new QWidget();
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    // The column stops growing at its maximum width, so a wider page leaves the spare width on
    // both sides of it. AlignTop keeps it at the top of a taller page.
    centring->addWidget(column, 1, Qt::AlignTop);
    fillWithScrolledPage(this, page, QStringLiteral("receiptSettingsScroll"));
}

// Enables the fields that the chosen destination uses. The others are disabled but not cleared,
// and _typedSettings still reads them, so a device path survives a switch to PDF and back, even
// with a save in between.
void ReceiptSettingsPage::_showDestinationFields() {
    // The box was filled from the table in order, so its index is also the table's index.
    const ReceiptDestination destination =
        destinations.at(static_cast<std::size_t>(_destinationBox->currentIndex())).first;
    // The code page, the cut and the drawer belong to ESC/POS output, which these three
    // destinations receive; a PDF has no use for them.
    const bool thermal = destination == ReceiptDestination::deviceFile ||
                         destination == ReceiptDestination::network ||
                         destination == ReceiptDestination::cupsQueue;
    _devicePathField->setEnabled(destination == ReceiptDestination::deviceFile);
    _networkAddressField->setEnabled(destination == ReceiptDestination::network);
    _cupsQueueField->setEnabled(destination == ReceiptDestination::cupsQueue);
    _pdfFolderField->setEnabled(destination == ReceiptDestination::pdf);
    _codePageField->setEnabled(thermal);
    _cutCheck->setEnabled(thermal);
    _drawerCheck->setEnabled(thermal);
}

// Reads the fields first and checks them afterwards, stopping at the first problem, so one notice
// at most is shown per attempt. Nothing is stored here: _stored changes only in _save.
std::optional<ReceiptSettings> ReceiptSettingsPage::_typedSettings() {
    // Starting from a copy of _stored lets a setting that has no field on this page pass through
    // unchanged.
    ReceiptSettings settings = _stored;
    settings.shop.rut = _rutField->text().trimmed();
    settings.shop.address = _addressField->text().trimmed();
    settings.shop.phone = _phoneField->text().trimmed();
    settings.shop.footer = _footerField->text().trimmed();
    settings.width = _paperBox->currentIndex() == 1 ? ReceiptWidth::columns48 : ReceiptWidth::columns32;
    settings.destination = destinations.at(static_cast<std::size_t>(_destinationBox->currentIndex())).first;
    settings.devicePath = _devicePathField->text().trimmed();
    settings.networkAddress = _networkAddressField->text().trimmed();
    settings.cupsQueue = _cupsQueueField->text().trimmed();
    settings.pdfFolder = _pdfFolderField->text().trimmed();
    settings.cut = _cutCheck->isChecked();
    settings.drawerKick = _drawerCheck->isChecked();
    settings.printOnCharge = _printOnChargeCheck->isChecked();

    bool numeric = false;
    // toInt returns 0 for text such as "19a" or an empty field, so only the flag tells a failure
    // from a typed 0. The n of ESC t is a single byte, hence the limit of 255.
    const int codePage = _codePageField->text().trimmed().toInt(&numeric);
    if (!numeric || codePage < 0 || codePage > 255) {
        notices().show(QStringLiteral("La página de códigos es un número de 0 a 255."), NoticeKind::failure);
        return std::nullopt;
    }
    settings.codePage = codePage;
    QString host;
    quint16 port = 0;
    // The address is parsed only to see whether it can be read: host and port are dropped, and the
    // text is kept as typed. Other destinations skip this, so a half-typed network address does
    // not get in their way.
    if (settings.destination == ReceiptDestination::network &&
        !parsePrinterAddress(settings.networkAddress, host, port, ReceiptSettings::defaultNetworkPort)) {
        notices().show(
            QStringLiteral("Escribe la dirección de la impresora como 192.168.1.50 o 192.168.1.50:9100."),
            NoticeKind::failure);
        return std::nullopt;
    }
    // Only the field of the chosen destination has to be filled. The network printer is absent
    // because its address was parsed above, and "Sin impresora" needs no field at all.
    const bool missing =
        (settings.destination == ReceiptDestination::deviceFile && settings.devicePath.isEmpty()) ||
        (settings.destination == ReceiptDestination::cupsQueue && settings.cupsQueue.isEmpty()) ||
        (settings.destination == ReceiptDestination::pdf && settings.pdfFolder.isEmpty());
    if (missing) {
        notices().show(
            QStringLiteral("Falta indicar dónde imprimir: completa el campo de la impresora elegida."),
            NoticeKind::failure);
        return std::nullopt;
    }
    return settings;
}

// Input that was refused ends here quietly, since _typedSettings has already shown why.
void ReceiptSettingsPage::_save() {
    const std::optional<ReceiptSettings> settings = _typedSettings();
    if (!settings) {
        return;
    }
    try {
        registry().get<ReceiptService>().saveSettings(*settings);
    } catch (...) {
        notices().show(failureSentence(std::current_exception()), NoticeKind::failure);
        return;
    }
    // Reached only when saveSettings did not throw, so after a failed save _stored still holds the
    // previous settings while the fields keep what was typed.
    _stored = *settings;
    notices().show(QStringLiteral("Ajustes guardados"), NoticeKind::success);
}

// Prints the sample sale with the typed settings without saving them or changing _stored, so a
// printer can be tried before its settings are kept. The same checks as for saving apply first.
void ReceiptSettingsPage::_printTest() {
    std::optional<ReceiptSettings> settings = _typedSettings();
    if (!settings) {
        return;
    }
    printReceiptWithSettings(registry().get<ReceiptService>(), notices(), ReceiptService::sampleSale(),
                             ReceiptOccasion::test, std::move(*settings));
}
