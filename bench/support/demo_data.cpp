/*
 * Makes up a shop's products and sales in memory from a seeded generator, then writes them to a
 * store. Constructing DemoData draws the products with their present stock, plans the sales, sorts
 * them by time and works the stock after each one backwards from the present. write() then inserts
 * the products, followed by the sales in batches. The draws made through between() share one
 * sequence, so adding, dropping or reordering one changes the values that come after it.
 */
#include "support/demo_data.h"

#include "minimarket/domain/entities.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace std::chrono;

struct CatalogueEntry {
    const char* name;
    ProductType type;
    std::int64_t price; // per piece, or per kilogram when weighed
    bool tracked;
    const char* code; // a short code for produce; packaged goods get a bar code
};

constexpr std::size_t salesPerUnitOfWork = 10000;

constexpr ProductType piece = ProductType::standard;
constexpr ProductType byWeight = ProductType::weighed;

// Products take these rows in order and start over at the end, so a row's position decides its bar
// code and cost as well. Inserting a row in the middle shifts both for the rows below it.
const CatalogueEntry catalogue[] = {
    {"Marraqueta", byWeight, 2290, false, nullptr},
    {"Hallulla", byWeight, 2290, false, nullptr},
    {"Pan amasado", piece, 250, false, nullptr},
    {"Sopaipilla", piece, 200, false, nullptr},
    {"Empanada de pino", piece, 1800, false, nullptr},
    {"Hielo 2 kg", piece, 1500, false, nullptr},
    {"Palta Hass", byWeight, 5990, true, "4046"},
    {"Tomate", byWeight, 1990, true, "4664"},
    {"Papa", byWeight, 1290, true, "4072"},
    {"Cebolla", byWeight, 990, true, "4093"},
    {"Plátano", byWeight, 1490, true, "4011"},
    {"Manzana roja", byWeight, 1690, true, "4016"},
    {"Limón", byWeight, 2490, true, "4053"},
    {"Zanahoria", byWeight, 990, true, "4562"},
    {"Jamón de pavo", byWeight, 8990, true, nullptr},
    {"Queso gauda", byWeight, 11990, true, nullptr},
    {"Mortadela", byWeight, 5990, true, nullptr},
    {"Leche entera 1 L", piece, 1090, true, nullptr},
    {"Leche descremada 1 L", piece, 1090, true, nullptr},
    {"Coca-Cola 1.5 L", piece, 1990, true, nullptr},
    {"Coca-Cola 3 L", piece, 2990, true, nullptr},
    {"Fanta 1.5 L", piece, 1890, true, nullptr},
    {"Sprite 1.5 L", piece, 1890, true, nullptr},
    {"Agua mineral sin gas 1.6 L", piece, 990, true, nullptr},
    {"Jugo de durazno 1.5 L", piece, 1490, true, nullptr},
    {"Cerveza lata 470 cc", piece, 990, true, nullptr},
    {"Vino tinto 1 L", piece, 2990, true, nullptr},
    {"Arroz grado 2 1 kg", piece, 1590, true, nullptr},
    {"Fideos spaghetti 400 g", piece, 890, true, nullptr},
    {"Aceite maravilla 1 L", piece, 2490, true, nullptr},
    {"Azúcar 1 kg", piece, 1290, true, nullptr},
    {"Sal de mar 1 kg", piece, 590, true, nullptr},
    {"Harina sin polvos 1 kg", piece, 1190, true, nullptr},
    {"Té 100 bolsitas", piece, 2590, true, nullptr},
    {"Café instantáneo 170 g", piece, 5990, true, nullptr},
    {"Manjar 1 kg", piece, 3990, true, nullptr},
    {"Mantequilla 250 g", piece, 2890, true, nullptr},
    {"Yogur batido frutilla", piece, 390, true, nullptr},
    {"Huevos color docena", piece, 3990, true, nullptr},
    {"Porotos tórtola 1 kg", piece, 2790, true, nullptr},
    {"Lentejas 1 kg", piece, 2290, true, nullptr},
    {"Atún lomitos en agua", piece, 1790, true, nullptr},
    {"Salsa de tomate 200 g", piece, 450, true, nullptr},
    {"Mayonesa 372 g", piece, 2190, true, nullptr},
    {"Ketchup 250 g", piece, 1290, true, nullptr},
    {"Galletas de vino", piece, 690, true, nullptr},
    {"Galletas soda", piece, 790, true, nullptr},
    {"Chocolate Super 8", piece, 300, true, nullptr},
    {"Papas fritas 180 g", piece, 1990, true, nullptr},
    {"Papel higiénico 4 rollos", piece, 2490, true, nullptr},
    {"Lavalozas 500 ml", piece, 1390, true, nullptr},
    {"Cloro 1 L", piece, 990, true, nullptr},
    {"Jabón de tocador", piece, 790, true, nullptr},
    {"Pasta dental 90 g", piece, 1590, true, nullptr},
    {"Carbón 2.5 kg", piece, 2990, true, nullptr},
    {"Chicle de menta", piece, 350, true, nullptr},
};
constexpr int catalogueSize = static_cast<int>(std::size(catalogue));

// An EAN-13 with Chile's GS1 prefix and a correct check digit.
QString barCode(int index) {
    // Index 17 gives 100000000 + 134623, hence the twelve digits 780100134623.
    QString digits = QStringLiteral("780") + QString::number(100000000 + index * 7919).right(9);
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        // Weights alternate 1, 3, 1, 3 from the left. For 780100134623 the sum is 14 + 3 * 21 =
        // 77.
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    // The check digit lifts the sum to a multiple of ten: 77 needs 3. The outer % 10 turns the 10
    // that comes out of a sum ending in 0 into 0.
    return digits + QString::number((10 - sum % 10) % 10);
}

// `product` is an index into DemoData's product list, not an id. The quantity is in grams for
// weighed products and in pieces for the others.
struct PlannedLine {
    int product = -1; // -1: a custom line
    std::int64_t quantity = 0;
    std::int64_t amount = 0;     // custom lines only
    std::int64_t stockAfter = 0; // tracked products only
};

struct PlannedSale {
    Instant at;
    PaymentMethod method = PaymentMethod::cash;
    bool cancelled = false;
    std::array<PlannedLine, 3> lines;
};

// The constructor does the planning and write() the storing. Products have to exist before
// planSales() runs, because it picks from them and reads their stock.
class DemoData {
public:
    DemoData(int productCount, int saleCount, std::uint32_t seed, int months)
        : _random(seed)
        , _ids(_random) {
        // A busy shop sells about a hundred thousand times a year: a longer history for more sales.
        const int years = std::max(3, (saleCount + 99'999) / 100'000);
        const Instant now = Clock().nowUtc();
        // The span is a whole number of days whatever the time now, so a seed draws the same
        // offsets on any day and only the dates move. With months = 6 it is 6 * 365 / 12 = 182
        // days; with months = 0 and 300001 sales it is 4 years.
        const Instant firstSale = now - (months > 0 ? days(months * 365 / 12) : days(years * 365));
        for (int i = 0; i < productCount; ++i) {
            // Created thirty days ahead of the period, so no product is younger than a sale of it.
            _products.push_back(product(i, firstSale - days(30)));
        }
        planSales(saleCount, firstSale, now);
    }

    void write(SqliteMinimarketDatabase& store) {
        store.unitOfWork()->run([&](MinimarketTransaction& tx) {
            for (const Product& product : _products) {
                tx.products.insert(product);
            }
        });
        // A unit of work per batch keeps the write-ahead log, and what each unit records, small.
        for (std::size_t first = 0; first < _sales.size(); first += salesPerUnitOfWork) {
            // The last batch may be short: 25000 sales go in as 10000, 10000 and 5000. With no
            // sales the loop doesn't run.
            const std::size_t end = std::min(_sales.size(), first + salesPerUnitOfWork);
            store.unitOfWork()->run([&](MinimarketTransaction& tx) {
                for (std::size_t sale = first; sale < end; ++sale) {
                    writeSale(tx, _sales[sale]);
                }
            });
        }
    }

private:
    // Both ends are included: between(3, 10) asks for bounded(8), 0 to 7, and adds 3. `high` must
    // not be below `low`.
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(_random.bounded(static_cast<quint64>(high - low + 1)));
    }

    Product product(int index, Instant createdAt) {
        const CatalogueEntry& entry = catalogue[index % catalogueSize];
        const bool weighed = entry.type == ProductType::weighed;
        QString name = QString::fromUtf8(entry.name);
        if (index >= catalogueSize) {
            // The second round through the catalogue starts at number 2, so index 56 of the 56
            // rows becomes "Marraqueta 2".
            name += QStringLiteral(" ") + QString::number(index / catalogueSize + 1);
        }
        std::optional<ProductCode> code;
        // Short codes go to the first round only, since later rounds would repeat them. Weighed
        // products of later rounds have no code, and neither do untracked products.
        if (entry.code != nullptr && index < catalogueSize) {
            code = ProductCode(QString::fromUtf8(entry.code));
        } else if (entry.tracked && !weighed) {
            code = ProductCode(barCode(index));
        }
        // Current stock: mostly comfortable, some low, a few sold past zero.
        std::optional<std::int64_t> stock;
        std::optional<std::int64_t> threshold;
        if (entry.tracked) {
            const std::int64_t scale = weighed ? 1000 : 1;
            threshold = between(3, 10) * scale;
            const std::int64_t roll = between(0, 99);
            // Rolls 0 to 4 give a negative stock, 5 to 19 one between zero and the threshold, and
            // the rest one above it. The threshold is at most 10 * scale, so the last range, up to
            // 60 * scale, is never empty.
            stock = roll < 5 ? -between(1, 3) * scale
                             : (roll < 20 ? between(0, *threshold) : between(*threshold + 1, 60 * scale));
        }
        return Product(ProductFields{
            .id = ProductId(_ids.newUuid()),
            .name = name,
            .code = code,
            .type = entry.type,
            .stockUnit = weighed ? StockUnit::gram : StockUnit::unit,
            .salePrice = Money{entry.price},
            .stockTracking = entry.tracked,
            .stockOnHand = stock,
            .stockThreshold = threshold,
            .archived = false,
            .createdAt = createdAt,
            .updatedAt = createdAt,
            .costPesos = demoCost(index, entry.price),
        });
    }

    // A net cost of 60 to 74 % of the price without IVA, worked out from the index so that the random
    // draws (and the shop they make) stay as they were; one product in ten has none.
    static std::optional<std::int64_t> demoCost(int index, std::int64_t price) {
        if (index % 10 == 9) {
            return std::nullopt;
        }
        // Dividing by 119 takes off the 19 % IVA and turns the percentage into a fraction in one
        // step. Index 17 at 1090 pesos has 60 + 119 % 15 = 74 %, so 1090 * 74 / 119 = 677, rounded
        // down.
        return price * (60 + (index * 7) % 15) / 119;
    }

    void planSales(int saleCount, Instant from, Instant to) {
        const std::int64_t span = duration_cast<seconds>(to - from).count();
        _sales.resize(static_cast<std::size_t>(saleCount));
        for (PlannedSale& sale : _sales) {
            sale.at = from + seconds(between(0, span)) + milliseconds(between(0, 999));
            const std::int64_t method = between(0, 99);
            // 55 % cash, 35 % card and 10 % transfer.
            sale.method = method < 55 ? PaymentMethod::cash
                                      : (method < 90 ? PaymentMethod::card : PaymentMethod::transfer);
            sale.cancelled = between(0, 99) == 0;
            for (PlannedLine& line : sale.lines) {
                // One line in twenty is custom, and every line is when there are no products,
                // which keeps the draw below from getting an empty range. Skipping the rest leaves
                // `product` at -1, the mark that later steps test for.
                if (between(0, 19) == 0 || _products.empty()) {
                    line.amount = between(1, 50) * 100;
                    continue;
                }
                line.product = static_cast<int>(between(0, static_cast<std::int64_t>(_products.size()) - 1));
                const bool weighed =
                    _products[static_cast<std::size_t>(line.product)].type() == ProductType::weighed;
                line.quantity = weighed ? between(150, 1500) : between(1, 3);
            }
        }
        // The backward pass below only works on sales in time order, and write() stores them in
        // this order too.
        std::sort(_sales.begin(), _sales.end(), [](const auto& a, const auto& b) { return a.at < b.at; });

        // The stock after each sale, worked back from the current stock.
        std::vector<std::int64_t> stock(_products.size());
        for (std::size_t i = 0; i < _products.size(); ++i) {
            stock[i] = _products[i].stockOnHand().value_or(0);
        }
        for (auto sale = _sales.rbegin(); sale != _sales.rend(); ++sale) {
            // Lines go backwards as well, because one sale can hold the same product twice. With 5
            // left now and lines of 2 and then 1, the second line gets 5, the first gets 6, and
            // the sale before sees 8.
            for (auto line = sale->lines.rbegin(); line != sale->lines.rend(); ++line) {
                if (line->product >= 0 &&
                    _products[static_cast<std::size_t>(line->product)].stockTracking()) {
                    std::int64_t& current = stock[static_cast<std::size_t>(line->product)];
                    line->stockAfter = current;
                    // Cancelled sales count here like the others, which agrees with writeSale()
                    // cancelling them without returning stock.
                    current += line->quantity;
                }
            }
        }
    }

    void writeSale(MinimarketTransaction& tx, const PlannedSale& planned) {
        std::vector<SaleLine> lines;
        std::int64_t gross = 0;
        for (const PlannedLine& line : planned.lines) {
            if (line.product < 0) {
                lines.push_back(SaleLine::custom(_ids.newUuid(), QStringLiteral("Varios"), line.amount));
            } else {
                const Product& product = _products[static_cast<std::size_t>(line.product)];
                lines.push_back(pricedProductLine(_ids.newUuid(), product, line.quantity));
            }
            // Summed from the finished lines, so that the sale's total agrees with its line
            // subtotals.
            gross += lines.back().subtotalPesos();
        }
        const bool cash = planned.method == PaymentMethod::cash;
        const std::int64_t cashTotal = cashRoundedTotal(gross);
        std::optional<std::int64_t> received;
        if (cash && between(0, 1) == 1) {
            // Whole thousands above the total: 4370 gives 4 + 1 to 5, so 5000 to 9000. The
            // division rounds down and at least one is added, so the cash always covers the total.
            // Only cash sales reach this, and about half of them record an amount.
            received = (cashTotal / 1000 + between(1, 5)) * 1000;
        }
        const Sale sale(SaleFields{
            .id = SaleId(_ids.newUuid()),
            .occurredAt = planned.at,
            .paymentMethod = planned.method,
            .grossTotalPesos = gross,
            .cashTotalPesos = cash ? std::optional(cashTotal) : std::nullopt,
            .cashRoundingDeltaPesos = cash ? cashTotal - gross : 0,
            .cashReceivedPesos = received,
            .cancelledAt = std::nullopt,
            .cancellationStockMode = std::nullopt,
            .lines = std::move(lines),
            .cashSessionId = std::nullopt,
        });
        tx.sales.insertSale(sale);

        for (const PlannedLine& line : planned.lines) {
            // Custom lines have no product to move, and untracked products keep no stock, so
            // neither gets a movement.
            if (line.product < 0 || !_products[static_cast<std::size_t>(line.product)].stockTracking()) {
                continue;
            }
            const Product& product = _products[static_cast<std::size_t>(line.product)];
            tx.stockMovements.insert(StockMovement(StockMovementFields{
                .id = _ids.newUuid(),
                .productId = product.id(),
                .productNameSnapshot = product.name(),
                .reason = StockMovementReason::sale,
                .deltaNormalized = -line.quantity,
                .stockAfterNormalized = line.stockAfter,
                .relatedSaleId = sale.id(),
                .note = std::nullopt,
                .occurredAt = planned.at,
            }));
        }

        // About one sale in a hundred is cancelled soon after, with the stock left as sold.
        if (planned.cancelled) {
            // The copy keeps the sale's id, so the update applies to the sale just inserted, and
            // its stock movements stay as they are.
            SaleFields cancelled = sale.fields();
            cancelled.cancelledAt = planned.at + minutes(between(1, 120));
            cancelled.cancellationStockMode = CancellationStockMode::kept;
            tx.sales.updateSale(Sale(std::move(cancelled)));
        }
    }

    // Must stay declared before _ids, whose initialiser uses it: members are initialised in
    // declaration order.
    QRandomGenerator _random;
    IdGenerator _ids;
    // Not changed after the constructor, so the indexes held by planned lines stay valid.
    std::vector<Product> _products;
    std::vector<PlannedSale> _sales;
};

} // namespace

void fillDemoData(SqliteMinimarketDatabase& store, int products, int sales, std::uint32_t seed, int months) {
    DemoData(products, sales, seed, months).write(store);
}

void fillDemoShop(SqliteMinimarketDatabase& store, int products, int sales, int months) {
    store.completeMinimarketOnboarding(QStringLiteral("Minimarket Don Pepe"));
    // The seed is spelled out only because `months` comes after it in the parameter list.
    fillDemoData(store, products, sales, 2024, months);
}
