#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/sale_id_index.h"
#include "minimarket/infrastructure/sqlite/sale_rows.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/infrastructure/sqlite/sqlite_repositories.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <algorithm>
#include <numeric>

namespace {

const std::string listSalesSql =
    std::string("SELECT ") + saleColumns + " FROM sales ORDER BY occurred_at DESC";
const std::string allLinesSql = std::string("SELECT ") + saleLineColumns + " FROM sale_lines";
constexpr char insertSaleSql[] =
    "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,"
    " cash_rounding_delta_pesos, cash_received_pesos, sale_number, cash_session_id)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Sales are never deleted and the numbers are unique, so the highest number only grows; the unique index
// answers this without a scan.
constexpr char nextSaleNumberSql[] = "SELECT coalesce(max(sale_number), 0) + 1 FROM sales";
const std::string insertLineSql = std::string("INSERT INTO sale_lines (") + saleLineColumns +
                                  ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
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
    // On the plain connection. Its writes are none of the kept history's: a list kept from before is
    // read again.
    SqliteSalesRepository(StatementCache& statements, SalesHistory& history)
        : _statements(statements)
        , _history(history) {}
    // Inside a unit of work: every write is recorded, to bring the kept history up to date on commit.
    SqliteSalesRepository(StatementCache& statements, SalesHistory& history, SaleWrites& writes)
        : _statements(statements)
        , _history(history)
        , _writes(&writes) {}

    Sale insertSale(const Sale& sale) override {
        SaleFields fields = sale.fields();
        fields.number = nextSaleNumber();
        const Sale numbered(std::move(fields));
        const std::string occurredAt = timestampText(numbered.occurredAt());
        tracked([&] { writeSale(numbered, occurredAt); },
                SaleWrite{SaleWrite::Kind::inserted, numbered, occurredAt, {}});
        return numbered;
    }

    std::optional<Sale> getById(const SaleId& id) override {
        std::optional<StoredSale> stored = readSaleById(_statements, id);
        if (!stored) {
            return std::nullopt;
        }
        // The kept history knows where the lines of a sale are, unless this unit of work already wrote to
        // the sales tables: sale_lines has no index by sale, and a search goes through all of it.
        const bool writtenHere = _writes != nullptr && (!_writes->writes.empty() || !_writes->complete);
        if (const auto rows = writtenHere ? std::nullopt : _history.keptLineRows(stored->row)) {
            if (addLinesAtRows(_statements, stored->fields, *rows)) {
                if (_history.matchesFile()) {
                    return Sale(std::move(stored->fields));
                }
                stored->fields.lines.clear();
            }
        }
        addLinesBySearch(_statements, stored->fields);
        return Sale(std::move(stored->fields));
    }

    std::vector<Sale> listRecent() override { return readAll(); }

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
            SaleWrite{SaleWrite::Kind::cancellationUpdated, sale, {}, {}});
    }

private:
    std::int64_t nextSaleNumber() {
        auto statement = _statements.get(nextSaleNumberSql);
        statement.step();
        return statement.columnInteger(0);
    }

    // Runs a write to the sales tables. A unit of work records it, with the rows SQLite reports, for its
    // commit, or notes that a failed write may have left some of its rows.
    template <typename Write> void tracked(Write write, SaleWrite record) {
        if (_writes == nullptr) {
            write();
            return;
        }
        try {
            const SalesHistory::Recording recording(_history, record);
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
            statement.bind(8, sale.number());
            statement.bind(9,
                           mapped(sale.cashSessionId(), [](const CashSessionId& id) { return id.value(); }));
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
            statement.bind(13, line.unitCostPesos());
            statement.execute();
        }
    }

    // The lines are read in one pass over sale_lines and grouped here: that table has no index on
    // sale_id, so a query per sale would scan it once per sale.
    std::vector<Sale> readAll() {
        std::vector<SaleFields> sales;
        SaleIdIndex index;
        {
            auto statement = _statements.get(listSalesSql);
            while (statement.step()) {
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
                const std::uint32_t sale = index.find(statement.columnText(saleLineSaleIdColumn));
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
        return result;
    }

    StatementCache& _statements;
    SalesHistory& _history;
    SaleWrites* _writes = nullptr; // inside a unit of work
};

} // namespace

std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements, SalesHistory& history) {
    return std::make_unique<SqliteSalesRepository>(statements, history);
}

std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements, SalesHistory& history,
                                                     SaleWrites& writes) {
    return std::make_unique<SqliteSalesRepository>(statements, history, writes);
}
