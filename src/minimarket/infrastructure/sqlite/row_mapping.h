#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/reception.h"
#include "minimarket/domain/sale_summary.h"

class CachedStatement;

// Rows of the minimarket tables to entities and back. Reads go through the entity constructors, so a row
// that breaks an invariant throws InvalidArgument; so do unknown enumeration names and unreadable time
// stamps. A NULL or a value of the wrong type in a required column throws std::runtime_error.

// The columns that productFromRow expects, in order; also the parameter order of bindProduct.
inline constexpr char productColumns[] = "id, name, code, product_type, stock_unit, sale_price_pesos, "
                                         "stock_tracking, stock_on_hand, stock_threshold, archived_at, "
                                         "created_at, updated_at, cost_pesos";
inline constexpr int productNameColumn = 1;
inline constexpr int productColumnCount = 13;
// The columns that saleFieldsFromRow expects, in order.
inline constexpr char saleColumns[] = "id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos, "
                                      "cash_rounding_delta_pesos, cash_received_pesos, cancelled_at, "
                                      "cancellation_stock_mode, sale_number";
inline constexpr int saleOccurredAtColumn = 1;
// The columns that saleSummaryFromRow expects: a sale's own, then its rowid.
inline constexpr int saleRowColumn = 10;
inline constexpr char saleSummaryColumns[] =
    "id, occurred_at, payment_method, gross_total_pesos, "
    "cash_total_pesos, cash_rounding_delta_pesos, cash_received_pesos, "
    "cancelled_at, cancellation_stock_mode, sale_number, rowid";
// The columns that saleLineFromRow expects, in order; sale_id and line_order are there for grouping.
inline constexpr char saleLineColumns[] =
    "id, sale_id, line_order, kind, product_id, label, "
    "product_code_snapshot, product_type_snapshot, stock_unit_snapshot, "
    "quantity_normalized, unit_price_pesos, subtotal_pesos, unit_cost_pesos";
inline constexpr int saleLineSaleIdColumn = 1;
inline constexpr int saleLineOrderColumn = 2;
// The columns that categoryFromRow expects, in order.
inline constexpr char categoryColumns[] = "id, name";

void bindProduct(CachedStatement& statement, const Product& product);
Product productFromRow(const CachedStatement& row);

// A sale's own columns; its lines are added by the caller before the Sale is built.
SaleFields saleFieldsFromRow(const CachedStatement& row);
// A sale's own columns as a summary, read and checked as saleFieldsFromRow reads them. The caller counts
// its lines and then checks the sale's invariants (checkSale), which also need whether a stock mode is
// stored.
struct SaleSummaryRow {
    SaleSummary summary;
    bool hasStockMode = false;
};
SaleSummaryRow saleSummaryFromRow(const CachedStatement& row);
SaleLine saleLineFromRow(const CachedStatement& row);
std::int64_t saleLineOrderFromRow(const CachedStatement& row);

// A reception's own columns (id, received_at, supplier, document_kind, document_number); its lines are
// added by the caller before the Reception is built.
ReceptionFields receptionFieldsFromRow(const CachedStatement& row);
// A line's columns: id, product_id, product_name_snapshot, product_type_snapshot, quantity_normalized,
// unit_cost_pesos, line_cost_pesos.
ReceptionLine receptionLineFromRow(const CachedStatement& row);

Category categoryFromRow(const CachedStatement& row);
// A required text column, such as an identifier read on its own.
QString textFromRow(const CachedStatement& row, int index);
