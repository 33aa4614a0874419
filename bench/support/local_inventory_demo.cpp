/*
 * Writes invented categories and sales as JSON documents into the tables categorias and ventas. A
 * single seeded generator supplies the random choices as the loop goes through the sales, so
 * adding, removing or moving one draw changes the rows after it. The rows become visible together
 * at the final commit.
 */
#include "support/local_inventory_demo.h"

#include "services/local_inventory_database.h"
#include "types/json_fields.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <array>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr std::array<const char*, 24> genres{
    "Novela",   "Poesía",   "Ensayo",    "Cuento",   "Teatro",    "Historia", "Biografía",  "Filosofía",
    "Infantil", "Juvenil",  "Cómic",     "Ciencia",  "Cocina",    "Viajes",   "Arte",       "Música",
    "Derecho",  "Economía", "Autoayuda", "Religión", "Educación", "Deportes", "Fotografía", "Política"};
constexpr std::array<const char*, 12> kinds{"chilena",   "latinoamericana", "clásica", "contemporánea",
                                            "policial",  "histórica",       "gráfica", "de bolsillo",
                                            "ilustrada", "bilingüe",        "antigua", "regional"};
constexpr std::array<const char*, 10> titles{"Rayuela",
                                             "Ficciones",
                                             "La casa de los espíritus",
                                             "Veinte poemas de amor",
                                             "Pedro Páramo",
                                             "El túnel",
                                             "Cien años de soledad",
                                             "Desolación",
                                             "Hijo de ladrón",
                                             "Los detectives salvajes"};
constexpr std::array<const char*, 3> payments{"efectivo", "tarjeta", "transferencia"};

// 2021-12-01T00:00:00Z and three years after it, in seconds.
constexpr std::int64_t firstDay = 1638316800;
// These are 1095 days, or 94 608 000 seconds. 2024 has a leap day, so the last second that can be
// drawn is 2024-11-29T23:59:59.
constexpr std::int64_t span = 3LL * 365 * 24 * 3600;

// Takes seconds since 1970, not negative, because the divisions round towards zero. For 1638316800
// the day is 18962, z is 738430, era 5, doe 7945, yoe 21, doy 275 and mp 9, which gives
// 2021-12-01.
std::string isoUtc(std::int64_t seconds, int millis) {
    const std::int64_t days = seconds / 86400;
    const std::int64_t rest = seconds % 86400;
    // Civil date from days since 1970 (Howard Hinnant's algorithm).
    const std::int64_t z = days + 719468;
    // The calendar repeats every 400 years, which are 146097 days. Years are counted from 1 March
    // here, so a leap day falls at the end of its year.
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60), millis);
    return text;
}

} // namespace

void fillLocalInventory(const QString& databasesFolder, int categories, int sales, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Gives 0 to count - 1; count must be above zero. A plain remainder gives the same numbers
    // with every standard library, which std::uniform_int_distribution does not promise.
    const auto pick = [&random](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    auto db = openLocalInventoryDatabase(localInventoryDatabasePath(databasesFolder));
    db->exec("PRAGMA synchronous = OFF");
    // An exception before the commit rolls back every row.
    SQLite::Transaction transaction(*db);

    SQLite::Statement addCategory(*db, "INSERT INTO categorias (data) VALUES (?)");
    for (int i = 0; i < categories; ++i) {
        // "Novela chilena", then "Novela chilena 2" once every pair of genre and kind was used.
        const int round = i / static_cast<int>(genres.size() * kinds.size());
        char name[96];
        // There are 24 * 12 = 288 pairs: i = 24 gives "Novela latinoamericana" and i = 288 gives
        // "Novela chilena 2". In round 0 the format has no %d and the last argument is ignored.
        std::snprintf(name, sizeof name, round == 0 ? "%s %s" : "%s %s %d",
                      genres[static_cast<std::size_t>(i) % genres.size()],
                      kinds[static_cast<std::size_t>(i) / genres.size() % kinds.size()], round + 1);
        addCategory.bind(1, Json{{"name", name}}.dump());
        addCategory.exec();
        // SQLite refuses new bindings on a statement that has run until it is reset.
        addCategory.reset();
    }

    SQLite::Statement addSale(*db, "INSERT INTO ventas (id, data) VALUES (?, ?)");
    for (int i = 0; i < sales; ++i) {
        char id[16];
        // The zeros make text order equal to number order up to 9 999 999 sales.
        std::snprintf(id, sizeof id, "v-%07d", i + 1);
        Json items = Json::array();
        std::int64_t total = 0;
        for (int line = 0; line < 3; ++line) {
            const int book = pick(2000);
            // Derived from the book, so a book costs the same in every sale: book 45 costs 4990 +
            // 1000 * 5 = 9990. Prices run from 4990 to 23990.
            const std::int64_t price = 4990 + 1000 * (book % 20);
            const int quantity = 1 + pick(3);
            total += price * quantity;
            // Line ids go on across sales: the third sale (i = 2) has 7, 8 and 9.
            items.push_back({
                {"id", i * 3 + line + 1},
                {"venta_id", id},
                {"product_id", book + 1},
                {"quantity", quantity},
                {"unit_price", price},
                {"subtotal", price * quantity},
                {"Productos",
                 {{"item_id", book + 1},
                  {"name", titles[static_cast<std::size_t>(book) % titles.size()]},
                  {"isbn13", "978956" + std::to_string(1000000 + book)},
                  {"unit_price", price}}},
            });
        }
        Json sale{{"id", id}};
        // A sale without a date lacks the key altogether instead of holding null.
        if (pick(100) != 0) {
            sale["fecha_venta"] = isoUtc(firstDay + random() % span, pick(1000));
        }
        sale["gross_total"] = total;
        sale["payment_method"] = payments[static_cast<std::size_t>(pick(3))];
        if (pick(20) == 0) {
            sale["cancelled_at"] = isoUtc(firstDay + random() % span, 0);
            sale["cancellation_mode"] = pick(2) == 0 ? "stockRestored" : "stockKept";
        }
        sale["Venta_Items"] = std::move(items);
        addSale.bind(1, id);
        addSale.bind(2, sale.dump());
        addSale.exec();
        addSale.reset();
    }
    transaction.commit();
}
