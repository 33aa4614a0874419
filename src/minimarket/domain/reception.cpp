/*
 * Validates receptions as they are built and maps document kinds to and from their stored names.
 * Each constructor moves its fields in and then checks the moved copy, so a failed check throws
 * and no object comes to exist.
 */
#include "minimarket/domain/reception.h"

#include "minimarket/domain/errors.h"

namespace {

void check(bool ok, const char* message) {
    if (!ok) {
        throw InvalidArgument(message);
    }
}

} // namespace

// Anything but an invoice is written as a dispatch note, so a new kind needs its own branch here
// and in the reader below.
std::string_view storedName(ReceptionDocumentKind value) {
    return value == ReceptionDocumentKind::invoice ? "invoice" : "dispatchNote";
}

template <> ReceptionDocumentKind enumFromStoredName<ReceptionDocumentKind>(std::string_view name) {
    if (name == "invoice") {
        return ReceptionDocumentKind::invoice;
    }
    if (name == "dispatchNote") {
        return ReceptionDocumentKind::dispatchNote;
    }
    throw InvalidArgument("Unknown reception document kind");
}

ReceptionLine::ReceptionLine(ReceptionLineFields fields)
    : _f(std::move(fields)) {
    check(_f.quantityNormalized > 0, "Reception line quantity must be positive");
    check(_f.unitCostPesos >= 0 && _f.lineCostPesos >= 0, "Reception line cost cannot be negative");
    check(!_f.productNameSnapshot.trimmed().isEmpty(), "Reception line product snapshot is required");
}

Reception::Reception(ReceptionFields fields)
    : _f(std::move(fields)) {
    check(!_f.supplier.trimmed().isEmpty(), "Reception supplier is required");
    // A kind without a number passes; a number without a kind does not.
    check(!(_f.documentNumber && !_f.documentKind), "Reception document number needs a document kind");
    check(!_f.lines.empty(), "Reception requires at least one line");
}

std::int64_t Reception::totalCostPesos() const {
    std::int64_t total = 0;
    for (const ReceptionLine& line : _f.lines) {
        // addPesos throws InvalidArgument if the running total leaves 64 bits.
        total = addPesos(total, line.lineCostPesos());
    }
    return total;
}
