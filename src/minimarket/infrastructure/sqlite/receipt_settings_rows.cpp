/*
 * Translates the receipt settings between their struct and text rows of store_settings. Reading
 * looks up each key by itself and falls back key by key, so one bad value leaves the others
 * intact. Writing first turns the struct into a list of rows and then stores them together. Both
 * directions share destinationNames and the "1" and "0" of flag, so a change to a stored form
 * affects stores already written.
 */
#include "minimarket/infrastructure/sqlite/receipt_settings_rows.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"

#include <QDir>
#include <QStandardPaths>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <array>
#include <utility>

namespace {

// The key is the table's primary key, so an existing row is replaced and a missing one is added.
constexpr char putSettingSql[] = "INSERT OR REPLACE INTO store_settings (key, value) VALUES (?, ?)";

// These words are what stores hold, so renaming one loses the choice saved under it. A destination
// without an entry would be written as empty text and read back as the default.
constexpr std::array<std::pair<ReceiptDestination, const char*>, 5> destinationNames{{
    {ReceiptDestination::none, "none"},
    {ReceiptDestination::deviceFile, "device"},
    {ReceiptDestination::network, "network"},
    {ReceiptDestination::cupsQueue, "cups"},
    {ReceiptDestination::pdf, "pdf"},
}};

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

ReceiptSettings readReceiptSettings(SqliteMinimarketDatabase& store) {
    ReceiptSettings settings;
    // Only a missing row gives the fallback; empty text that was stored comes back empty.
    const auto text = [&store](const char* key, const QString& fallback) {
        return store.getSetting(QString::fromLatin1(key)).value_or(fallback);
    };
    // Anything but "1" or "0" gives the fallback: a stored "yes" with a fallback of true reads as
    // true.
    const auto boolean = [&](const char* key, bool fallback) {
        const QString value = text(key, flag(fallback));
        return value == QStringLiteral("1") ? true : value == QStringLiteral("0") ? false : fallback;
    };
    // Trimmed on reading because writeReceiptSettings, which trims the other texts, does not write
    // the name.
    settings.shop.name = text("store_name", {}).trimmed();
    settings.shop.rut = text("receipt_rut", {});
    settings.shop.address = text("receipt_address", {});
    settings.shop.phone = text("receipt_phone", {});
    settings.shop.footer = text("receipt_footer", QStringLiteral("Gracias por su compra"));
    // Any text but "48" means 32 columns. The writer stores the enumerator's number, so columns48
    // must keep the value 48 to be read back.
    settings.width = text("receipt_columns", QStringLiteral("32")) == QStringLiteral("48")
                         ? ReceiptWidth::columns48
                         : ReceiptWidth::columns32;
    const QString destination = text("receipt_destination", QStringLiteral("none"));
    // A word that matches no entry leaves the struct's default in place.
    for (const auto& [value, name] : destinationNames) {
        if (destination == QLatin1String(name)) {
            settings.destination = value;
        }
    }
    settings.devicePath = text("receipt_device_path", settings.devicePath);
    settings.networkAddress = text("receipt_network_address", {});
    settings.cupsQueue = text("receipt_cups_queue", {});
    settings.pdfFolder =
        text("receipt_pdf_folder", QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                       .filePath(QStringLiteral("Comprobantes")));
    // The flag tells an unset page from page 0, as toInt gives 0 for both: "" yields the default,
    // "0" yields 0, and "300" is out of range and yields the default.
    bool numeric = false;
    const int codePage = text("receipt_code_page", {}).toInt(&numeric);
    settings.codePage =
        numeric && codePage >= 0 && codePage <= 255 ? codePage : ReceiptSettings::defaultCodePage;
    settings.cut = boolean("receipt_cut", settings.cut);
    settings.drawerKick = boolean("receipt_drawer_kick", settings.drawerKick);
    settings.printOnCharge = boolean("receipt_print_on_charge", settings.printOnCharge);
    return settings;
}

void writeReceiptSettings(SqliteMinimarketDatabase& store, const ReceiptSettings& settings) {
    QString destination;
    for (const auto& [value, name] : destinationNames) {
        if (settings.destination == value) {
            destination = QString::fromLatin1(name);
        }
    }
    const std::array<std::pair<const char*, QString>, 14> rows{{
        {"receipt_rut", settings.shop.rut.trimmed()},
        {"receipt_address", settings.shop.address.trimmed()},
        {"receipt_phone", settings.shop.phone.trimmed()},
        {"receipt_footer", settings.shop.footer.trimmed()},
        {"receipt_columns", QString::number(static_cast<int>(settings.width))},
        {"receipt_destination", destination},
        {"receipt_device_path", settings.devicePath.trimmed()},
        {"receipt_network_address", settings.networkAddress.trimmed()},
        {"receipt_cups_queue", settings.cupsQueue.trimmed()},
        {"receipt_pdf_folder", settings.pdfFolder.trimmed()},
        {"receipt_code_page", QString::number(settings.codePage)},
        {"receipt_cut", flag(settings.cut)},
        {"receipt_drawer_kick", flag(settings.drawerKick)},
        {"receipt_print_on_charge", flag(settings.printOnCharge)},
    }};
    // If a row throws, the destructor rolls back the rows before it. SQLite does not nest BEGIN,
    // so the caller must not already hold a transaction on this connection.
    SQLite::Transaction transaction(store.connection());
    SQLite::Statement put(store.connection(), putSettingSql);
    for (const auto& [key, value] : rows) {
        put.bind(1, key);
        put.bind(2, value.toStdString());
        put.exec();
        put.reset();
    }
    transaction.commit();
}
