#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/sale_id_index.h"
#include "minimarket/infrastructure/sqlite/sales_list_cache.h"
#include "minimarket/infrastructure/sqlite/sqlite_repositories.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <algorithm>
#include <numeric>

namespace {

const std::string getSaleSql = std::string("SELECT ") + saleColumns + " FROM sales WHERE id = ? LIMIT 1";
const std::string listSalesSql =
    std::string("SELECT ") + saleColumns + " FROM sales ORDER BY occurred_at DESC";
const std::string saleLinesSql =
    std::string("SELECT ") + saleLineColumns + " FROM sale_lines WHERE sale_id = ? ORDER BY line_order ASC";
const std::string allLinesSql = std::string("SELECT ") + saleLineColumns + " FROM sale_lines";
constexpr char insertSaleSql[] =
    "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,"
    " cash_rounding_delta_pesos, cash_received_pesos) VALUES (?, ?, ?, ?, ?, ?, ?)";
const std::string insertLineSql = std::string("INSERT INTO sale_lines (") + saleLineColumns +
                                  ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr char updateSaleSql[] =
    "UPDATE sales SET cancelled_at = ?, cancellation_stock_mode = ? WHERE id = ?";

// The value's stored form, or none.
template <typename T, typename Convert>
auto mapped(const std::optional<T>& value, Convert convert) -> std::optional<decltype(convert(*value))> {
    if (!value) {
        return std::nullopt;
    }
    return convert(*value);
}

template <typename Enum> std::optional<std::string_view> optionalName(const std::optional<Enum>& value) {
    return mapped(value, [](Enum known) { return storedName(known); });
}

class SqliteSalesRepository final : public SalesRepository {
public:
    // On the plain connection: lists come from the cached list while it matches the file.
    SqliteSalesRepository(StatementCache& statements, SalesListCache& list)
        : _statements(statements)
        , _list(&list) {}
    // Inside a unit of work: every write is recorded, to bring the cached list up to date on commit.
    SqliteSalesRepository(StatementCache& statements, SaleWrites& writes)
        : _statements(statements)
        , _writes(&writes) {}

    void insertSale(const Sale& sale) override {
        const std::string occurredAt = timestampText(sale.occurredAt());
        tracked([&] { writeSale(sale, occurredAt); }, SaleWrite{SaleWrite::Kind::inserted, sale, occurredAt});
    }

    std::optional<Sale> getById(const SaleId& id) override {
        std::optional<SaleFields> fields;
        {
            auto statement = _statements.get(getSaleSql);
            statement.bind(1, id.value());
            if (!statement.step()) {
                return std::nullopt;
            }
            fields = saleFieldsFromRow(statement);
        }
        auto lines = _statements.get(saleLinesSql);
        lines.bind(1, id.value());
        while (lines.step()) {
            fields->lines.push_back(saleLineFromRow(lines));
        }
        return Sale(std::move(*fields));
    }

    std::vector<Sale> listRecent() override {
        if (_list == nullptr) {
            return readAll().sales;
        }
        return _list->list([this] { return readAll(); });
    }

    void updateSale(const Sale& sale) override {
        tracked(
            [&] {
                auto statement = _statements.get(updateSaleSql);
                statement.bind(1, mapped(sale.cancelledAt(), timestampText));
                statement.bind(2, optionalName(sale.cancellationStockMode()));
                statement.bind(3, sale.id().value());
                if (statement.execute() != 1) {
                    throw StateError("Sale update failed for " + sale.id().value().toStdString());
                }
            },
            SaleWrite{SaleWrite::Kind::cancellationUpdated, sale, {}});
    }

private:
    // Runs a write to the sales tables and accounts for it to the cached list. A unit of work records it
    // for its commit, or notes that a failed write may have left some of its rows. On the plain connection
    // the list is dropped: a unit of work that is open meanwhile could not account for this write.
    template <typename Write> void tracked(Write write, SaleWrite record) {
        if (_list != nullptr) {
            _list->forget();
            write();
            return;
        }
        try {
            write();
        } catch (...) {
            _writes->complete = false;
            throw;
        }
        _writes->writes.push_back(std::move(record));
    }

    void writeSale(const Sale& sale, const std::string& occurredAt) {
        {
            auto statement = _statements.get(insertSaleSql);
            statement.bind(1, sale.id().value());
            statement.bind(2, occurredAt);
            statement.bind(3, storedName(sale.paymentMethod()));
            statement.bind(4, sale.grossTotalPesos());
            statement.bind(5, sale.cashTotalPesos());
            statement.bind(6, sale.cashRoundingDeltaPesos());
            statement.bind(7, sale.cashReceivedPesos());
            statement.execute();
        }
        std::int64_t order = 0;
        for (const SaleLine& line : sale.lines()) {
            auto statement = _statements.get(insertLineSql);
            statement.bind(1, line.id());
            statement.bind(2, sale.id().value());
            statement.bind(3, order++);
            statement.bind(4, storedName(line.kind()));
            statement.bind(5, mapped(line.productId(), [](const ProductId& id) { return id.value(); }));
            statement.bind(6, line.label());
            statement.bind(
                7, mapped(line.productCodeSnapshot(), [](const ProductCode& code) { return code.value(); }));
            statement.bind(8, optionalName(line.productTypeSnapshot()));
            statement.bind(9, optionalName(line.stockUnitSnapshot()));
            statement.bind(10, line.quantityNormalized());
            statement.bind(11, line.unitPricePesos());
            statement.bind(12, line.subtotalPesos());
            statement.execute();
        }
    }

    // The lines are read in one pass over sale_lines and grouped here: that table has no index on
    // sale_id, so a query per sale would scan it once per sale.
    SalesListRead readAll() {
        std::vector<SaleFields> sales;
        SaleIdIndex index;
        std::optional<std::string> newestOccurredAt;
        {
            auto statement = _statements.get(listSalesSql);
            while (statement.step()) {
                if (sales.empty() && statement.columnType(saleOccurredAtColumn) == SQLITE_TEXT) {
                    newestOccurredAt.emplace(statement.columnText(saleOccurredAtColumn));
                }
                sales.push_back(saleFieldsFromRow(statement));
                index.add(statement.columnText(0));
            }
        }
        index.build();

        struct Line {
            std::size_t sale;
            std::int64_t order;
            SaleLine line;
        };
        std::vector<Line> lines;
        lines.reserve(sales.size() * 3);
        {
            auto statement = _statements.get(allLinesSql);
            while (statement.step()) {
                const std::size_t sale = index.find(statement.columnText(saleLineSaleIdColumn));
                if (sale != SaleIdIndex::notFound) {
                    lines.push_back(Line{sale, saleLineOrderFromRow(statement), saleLineFromRow(statement)});
                }
            }
        }

        // Positions of the lines grouped by sale, in table order within each sale.
        std::vector<std::size_t> groupStart(sales.size() + 1, 0);
        for (const Line& line : lines) {
            ++groupStart[line.sale + 1];
        }
        std::partial_sum(groupStart.begin(), groupStart.end(), groupStart.begin());
        std::vector<std::size_t> grouped(lines.size());
        {
            std::vector<std::size_t> next(groupStart.begin(), groupStart.end() - 1);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                grouped[next[lines[i].sale]++] = i;
            }
        }

        // Equal orders keep the table's order, as a stable sort would.
        const auto byOrder = [&lines](std::size_t a, std::size_t b) {
            return lines[a].order < lines[b].order || (lines[a].order == lines[b].order && a < b);
        };
        std::vector<Sale> result;
        result.reserve(sales.size());
        for (std::size_t sale = 0; sale < sales.size(); ++sale) {
            const auto begin = grouped.begin() + static_cast<std::ptrdiff_t>(groupStart[sale]);
            const auto end = grouped.begin() + static_cast<std::ptrdiff_t>(groupStart[sale + 1]);
            if (!std::is_sorted(begin, end, byOrder)) {
                std::sort(begin, end, byOrder);
            }
            std::vector<SaleLine>& saleLines = sales[sale].lines;
            saleLines.reserve(static_cast<std::size_t>(end - begin));
            for (auto position = begin; position != end; ++position) {
                saleLines.push_back(std::move(lines[*position].line));
            }
            result.emplace_back(std::move(sales[sale]));
        }
        return {std::move(result), std::move(newestOccurredAt)};
    }

    StatementCache& _statements;
    // Exactly one of the two is set, by where the repository works.
    SalesListCache* _list = nullptr;
    SaleWrites* _writes = nullptr;
};

} // namespace

std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements, SalesListCache& list) {
    return std::make_unique<SqliteSalesRepository>(statements, list);
}

std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements, SaleWrites& writes) {
    return std::make_unique<SqliteSalesRepository>(statements, writes);
}
