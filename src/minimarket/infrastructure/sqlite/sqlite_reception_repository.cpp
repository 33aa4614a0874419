/*
 * Stores receptions and their lines in SQLite and reads them back as whole receptions, as
 * summaries or as supplier names. A reception is one header row plus one row for each of its
 * lines, and a stored position brings the lines back in their original order. Each method borrows
 * its statements from the shared cache by SQL text and gives them back when the handle leaves
 * scope. Parameter and column numbers follow the order in the SQL constants, so the two must
 * change together.
 */
#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/sqlite_repositories.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

namespace {

constexpr char insertReceptionSql[] = "INSERT INTO receptions (id, received_at, supplier, document_kind,"
                                      " document_number) VALUES (?, ?, ?, ?, ?)";
constexpr char insertLineSql[] =
    "INSERT INTO reception_lines (id, reception_id, line_order, product_id, product_name_snapshot,"
    " product_type_snapshot, quantity_normalized, unit_cost_pesos, line_cost_pesos)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr char getReceptionSql[] =
    "SELECT id, received_at, supplier, document_kind, document_number FROM receptions WHERE id = ?";
constexpr char getLinesSql[] =
    "SELECT id, product_id, product_name_snapshot, product_type_snapshot, quantity_normalized,"
    " unit_cost_pesos, line_cost_pesos FROM reception_lines WHERE reception_id = ? ORDER BY line_order";
// The LEFT JOIN keeps a reception without lines: count(l.id) skips the NULL id and gives 0, and
// coalesce turns the NULL sum into 0. Lines costing 1500 and 2300 give a count of 2 and a total of
// 3800. Receptions with equal times are listed with the higher rowid first. The first five columns
// match getReceptionSql, so receptionFieldsFromRow serves both queries.
constexpr char listRecentSql[] = "SELECT r.id, r.received_at, r.supplier, r.document_kind, r.document_number,"
                                 " count(l.id), coalesce(sum(l.line_cost_pesos), 0)"
                                 " FROM receptions r LEFT JOIN reception_lines l ON l.reception_id = r.id"
                                 " GROUP BY r.rowid ORDER BY r.received_at DESC, r.rowid DESC";
// Grouping gives each supplier once, placed by its latest reception; suppliers whose latest times
// are equal go by name.
constexpr char listSuppliersSql[] =
    "SELECT supplier FROM receptions GROUP BY supplier ORDER BY max(received_at) DESC, supplier";

class SqliteReceptionRepository final : public ReceptionRepository {
public:
    explicit SqliteReceptionRepository(StatementCache& statements)
        : _statements(statements) {}

    // Writes the header before the lines, so no line refers to a reception that is not stored yet.
    // The inner block gives the header statement back before the lines start. An execute that
    // fails throws, and undoing the rows already written is left to a surrounding unit of work.
    void insert(const Reception& reception) override {
        {
            auto statement = _statements.get(insertReceptionSql);
            statement.bind(1, reception.id());
            statement.bind(2, timestampText(reception.receivedAt()));
            statement.bind(3, reception.supplier());
            if (reception.documentKind()) {
                statement.bind(4, storedName(*reception.documentKind()));
            } else {
                statement.bindNull(4);
            }
            statement.bind(5, reception.documentNumber());
            statement.execute();
        }
        // Positions start at 0 and follow the order of reception.lines(); getLinesSql sorts by
        // them.
        std::int64_t order = 0;
        for (const ReceptionLine& line : reception.lines()) {
            auto statement = _statements.get(insertLineSql);
            statement.bind(1, line.id());
            statement.bind(2, reception.id());
            statement.bind(3, order++);
            statement.bind(4, line.productId().value());
            statement.bind(5, line.productNameSnapshot());
            statement.bind(6, storedName(line.productTypeSnapshot()));
            statement.bind(7, line.quantityNormalized());
            statement.bind(8, line.unitCostPesos());
            statement.bind(9, line.lineCostPesos());
            statement.execute();
        }
    }

    std::optional<Reception> getById(const QString& id) override {
        auto statement = _statements.get(getReceptionSql);
        statement.bind(1, id);
        if (!statement.step()) {
            return std::nullopt;
        }
        ReceptionFields fields = receptionFieldsFromRow(statement);
        // The header statement still stands on its row, which keeps SQLite's read transaction
        // open, so the lines are read from the same state of the file as the header.
        auto lines = _statements.get(getLinesSql);
        lines.bind(1, id);
        while (lines.step()) {
            fields.lines.push_back(receptionLineFromRow(lines));
        }
        return Reception(std::move(fields));
    }

    std::vector<ReceptionSummary> listRecent() override {
        auto statement = _statements.get(listRecentSql);
        std::vector<ReceptionSummary> receptions;
        while (statement.step()) {
            ReceptionFields fields = receptionFieldsFromRow(statement);
            // The summary takes its count and total from SQL columns 5 and 6; fields.lines is not
            // filled here.
            receptions.push_back({
                .id = std::move(fields.id),
                .receivedAt = fields.receivedAt,
                .supplier = std::move(fields.supplier),
                .documentKind = fields.documentKind,
                .documentNumber = std::move(fields.documentNumber),
                .lineCount = statement.columnInteger(5),
                .totalCostPesos = statement.columnInteger(6),
            });
        }
        return receptions;
    }

    std::vector<QString> listSuppliers() override {
        auto statement = _statements.get(listSuppliersSql);
        std::vector<QString> suppliers;
        while (statement.step()) {
            suppliers.push_back(textFromRow(statement, 0));
        }
        return suppliers;
    }

private:
    StatementCache& _statements;
};

} // namespace

// The repository keeps a reference to the cache, which must outlive it.
std::unique_ptr<ReceptionRepository> makeReceptionRepository(StatementCache& statements) {
    return std::make_unique<SqliteReceptionRepository>(statements);
}
