/*
 * Checks how the shop's records are read from JSON and written back. Most tests parse a literal
 * text, hand the result to a record's decoder and compare the whole record by equality, or expect
 * RecordDecodeError when a member has the wrong shape. The encoding checks compare the dumped text
 * exactly, so key order counts as part of the result. The last group covers rowDocument, which
 * takes raw text and does the parsing itself. The tests share no state and can run in any order.
 */
#include "types/autor.h"
#include "types/categoria.h"
#include "types/editorial.h"
#include "types/producto.h"
#include "types/venta.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Parsing happens here, ahead of the decoder under test. The failure checks accept only
// RecordDecodeError, so the texts given to the decoders must be well-formed JSON; otherwise the
// case would exercise the parser instead of the decoding rules.
Json parsed(const std::string& text) {
    return Json::parse(text);
}

Producto producto(const std::string& text) {
    return Producto::fromJson(parsed(text));
}

Venta venta(const std::string& text) {
    return Venta::fromMap(parsed(text));
}

TEST(Producto, DecodesEveryMemberOfAFullDocument) {
    const Producto decoded = producto(R"({
        "item_id": 12, "name": "Rayuela", "isbn13": "9788437604572", "unit_price": 15990,
        "editorial": {"id": "3", "name": "Cátedra"},
        "authors": [{"id": "7", "name": "Julio Cortázar", "role": "autor"}],
        "categories": [{"id": "5", "name": "Novela"}],
        "quantity": 4, "stock_threshold": 2, "consignment": true})");
    // The expected record sits in its own parentheses because the preprocessor does not treat
    // braces as grouping: the commas between the initializers would otherwise split it into extra
    // macro arguments. The designated initializers have to follow the declaration order of the
    // fields, which differs from the key order that toJson writes.
    EXPECT_EQ(decoded,
              (Producto{
                  .itemId = 12,
                  .name = QStringLiteral("Rayuela"),
                  .isbn13 = QStringLiteral("9788437604572"),
                  .unitPrice = 15990,
                  .editorial = Editorial{QStringLiteral("3"), QStringLiteral("Cátedra")},
                  .authors = std::vector<Autor>{{QStringLiteral("7"), QStringLiteral("Julio Cortázar"),
                                                 QStringLiteral("autor")}},
                  .categories = std::vector<Categoria>{{QStringLiteral("5"), QStringLiteral("Novela")}},
                  .quantity = 4,
                  .stockThreshold = 2,
                  .consignment = true,
              }));
}

// A missing key and an explicit null must decode to the same record, one equal to a
// default-constructed Producto. Consignment is the one member with a concrete default, so null
// there gives false instead of an empty value.
TEST(Producto, AbsentAndNullMembersAreNoneAndConsignmentDefaultsToFalse) {
    for (const char* text : {R"({})", R"({"item_id": null, "name": null, "isbn13": null, "unit_price": null,
                                 "editorial": null, "authors": null, "categories": null, "quantity": null,
                                 "stock_threshold": null, "consignment": null})"}) {
        EXPECT_EQ(producto(text), Producto{}) << text;
    }
}

// Fractions are dropped, not rounded or floored: 1500.9 gives 1500, and -3.7 gives -3 where
// flooring would give -4. This leniency does not extend to item_id, for which 12.5 is an error.
TEST(Producto, NumbersAreTruncatedTowardZero) {
    const Producto decoded = producto(R"({"unit_price": 1500.9, "quantity": -3.7, "stock_threshold": 12.0})");
    EXPECT_EQ(decoded.unitPrice, 1500);
    EXPECT_EQ(decoded.quantity, -3);
    EXPECT_EQ(decoded.stockThreshold, 12);
}

// Limits are checked before conversion, since casting an out-of-range double to a 64-bit integer
// is undefined behaviour in C++.
TEST(Producto, NumbersAtTheEdgesOfTheIntegerRangeAreReadAndBeyondThemFail) {
    EXPECT_EQ(producto(R"({"quantity": 9223372036854775807})").quantity, INT64_MAX);
    EXPECT_EQ(producto(R"({"quantity": -9223372036854775808})").quantity, INT64_MIN);
    // The same digits behave differently by sign. As a double, 9.2233720368547758e18 is exactly
    // 2^63. Its negative equals INT64_MIN and fits, while the positive value is one more than
    // INT64_MAX and must fail, so a bounds check on doubles has to exclude the upper limit and
    // include the lower one.
    EXPECT_EQ(producto(R"({"quantity": -9.2233720368547758e18})").quantity, INT64_MIN);
    for (const char* text : {R"({"quantity": 9223372036854775808})", R"({"quantity": 18446744073709551615})",
                             R"({"quantity": 9.2233720368547758e18})", R"({"quantity": 1e300})",
                             R"({"quantity": -1e19})", R"({"item_id": 9223372036854775808})"}) {
        EXPECT_THROW(producto(text), RecordDecodeError) << text;
    }
}

// One bad member rejects the whole record, even when it is nested inside an editorial, an author
// or a category; nothing is skipped or replaced by a default.
TEST(Producto, ValuesOfTheWrongTypeFailTheRecord) {
    for (const char* text : {
             R"({"quantity": "3"})",                     // a number as text
             R"({"unit_price": true})",                  // a boolean for a number
             R"({"item_id": 12.5})",                     // item_id must be a whole JSON integer
             R"({"item_id": "12"})",                     //
             R"({"name": 12})",                          // text must be a string
             R"({"isbn13": ["978"]})",                   //
             R"({"consignment": "yes"})",                // a boolean must be true or false
             R"({"consignment": 1})",                    //
             R"({"editorial": "Cátedra"})",              // nested records must be objects
             R"({"editorial": {"id": "3"}})",            // ... with their required members
             R"({"authors": {"id": "7", "name": "x"}})", // lists must be arrays
             R"({"authors": [{"id": 7, "name": "x"}]})", // ... of valid records
             R"({"categories": ["Novela"]})",            // ... of objects
             R"({"categories": [{"name": "Novela"}]})",  //
         }) {
        EXPECT_THROW(producto(text), RecordDecodeError) << text;
    }
    // The top-level value has to be an object too; an array is refused rather than read as a
    // record with no members.
    EXPECT_THROW(Producto::fromJson(parsed("[1, 2]")), RecordDecodeError);
}

// Absent members are still written, as null, so the output has the same ten keys whatever the
// record holds.
TEST(Producto, ToJsonWritesTheTenKeysInTheirOrderWithNullForWhatIsAbsent) {
    EXPECT_EQ(
        Producto{.name = QStringLiteral("Ñandú")}.toJson().dump(),
        R"({"item_id":null,"name":"Ñandú","isbn13":null,"unit_price":null,"quantity":null,)"
        R"("stock_threshold":null,"consignment":false,"editorial":null,"authors":null,"categories":null})");
    // Authors hold one entry without a role, and categories is present but empty. An empty list
    // must come out as [] and not as null, because the two decode to different values and the
    // round trip below compares them.
    const Producto full{
        .itemId = 1,
        .unitPrice = 990,
        .editorial = Editorial{QStringLiteral("3"), QStringLiteral("Zig-Zag")},
        .authors = std::vector<Autor>{{QStringLiteral("7"), QStringLiteral("Ana"), std::nullopt}},
        .categories = std::vector<Categoria>{},
        .consignment = true,
    };
    EXPECT_EQ(
        full.toJson().dump(),
        R"({"item_id":1,"name":null,"isbn13":null,"unit_price":990,"quantity":null,"stock_threshold":null,)"
        R"("consignment":true,"editorial":{"id":"3","name":"Zig-Zag"},)"
        R"("authors":[{"id":"7","name":"Ana","role":null}],"categories":[]})");
    EXPECT_EQ(Producto::fromJson(full.toJson()), full);
}

// Unlike the members of Producto, id and name have no empty state: a missing key, a null or a
// number fails. Input order is free and unknown keys such as color are ignored, while output puts
// id first.
TEST(NamedRecords, RequireIdAndNameAsTextAndWriteThemInOrder) {
    EXPECT_EQ(Categoria::fromMap(parsed(R"({"name": "Poesía", "id": "5", "color": "red"})")),
              (Categoria{QStringLiteral("5"), QStringLiteral("Poesía")}));
    EXPECT_EQ((Categoria{QStringLiteral("5"), QStringLiteral("Poesía")}.toMap().dump()),
              R"({"id":"5","name":"Poesía"})");
    EXPECT_EQ((Editorial{QStringLiteral("2"), QStringLiteral("Lom")}.toMap().dump()),
              R"({"id":"2","name":"Lom"})");
    EXPECT_EQ(Autor::fromMap(parsed(R"({"id": "1", "name": "Gabriela"})")).role, std::nullopt);
    EXPECT_EQ(
        (Autor{QStringLiteral("1"), QStringLiteral("Gabriela"), QStringLiteral("traductora")}.toMap().dump()),
        R"({"id":"1","name":"Gabriela","role":"traductora"})");
    for (const char* text : {R"({"id": "5"})", R"({"name": "x"})", R"({"id": 5, "name": "x"})",
                             R"({"id": "5", "name": null})"}) {
        EXPECT_THROW(Categoria::fromMap(parsed(text)), RecordDecodeError) << text;
        EXPECT_THROW(Editorial::fromMap(parsed(text)), RecordDecodeError) << text;
        EXPECT_THROW(Autor::fromMap(parsed(text)), RecordDecodeError) << text;
    }
    // Role may be left out, but when it is present with a value that is not text the record fails
    // instead of dropping it.
    EXPECT_THROW(Autor::fromMap(parsed(R"({"id": "1", "name": "x", "role": 3})")), RecordDecodeError);
}

// The sale mixes several conversions: 25980.7 is truncated to 25980, the numeric line id 1 becomes
// the text "1", and the nested Productos object goes into the line's producto.
TEST(Venta, DecodesASaleWithItsLines) {
    const Venta decoded = venta(R"({
        "id": "v-1", "fecha_venta": "2024-03-05T14:07:09.123Z", "gross_total": 25980.7,
        "payment_method": "efectivo", "cancelled_at": "2024-03-06T10:00:00Z", "cancellation_mode": "stockKept",
        "Venta_Items": [
            {"id": 1, "venta_id": "v-1", "product_id": 12, "quantity": 2, "unit_price": 12990,
             "subtotal": 25980, "Productos": {"item_id": 12, "name": "Rayuela"}},
            {"product_id": 13}
        ]})");
    EXPECT_EQ(decoded.id, QStringLiteral("v-1"));
    // Instants are compared as microseconds since the Unix epoch in UTC. 14:07:09 on 5 March 2024
    // is second 1709647629, and the .123 fraction adds 123000 microseconds.
    EXPECT_EQ(decoded.fechaVenta, Instant(std::chrono::microseconds(1709647629123000)));
    EXPECT_EQ(decoded.grossTotal, 25980);
    EXPECT_EQ(decoded.paymentMethod, QStringLiteral("efectivo"));
    EXPECT_EQ(decoded.cancelledAt, Instant(std::chrono::microseconds(1709719200000000)));
    EXPECT_EQ(decoded.cancellationMode, CancellationMode::stockKept);
    // ASSERT rather than EXPECT, because the checks below index into items and must not run if the
    // count is wrong.
    ASSERT_EQ(decoded.items.size(), 2u);
    EXPECT_EQ(decoded.items[0], (VentaItem{
                                    .id = QStringLiteral("1"),
                                    .ventaId = QStringLiteral("v-1"),
                                    .productId = 12,
                                    .quantity = 2,
                                    .unitPrice = 12990,
                                    .subtotal = 25980,
                                    .producto = Producto{.itemId = 12, .name = QStringLiteral("Rayuela")},
                                }));
    // A line without quantity (or any other number) reads 0.
    EXPECT_EQ(decoded.items[1], VentaItem{.productId = 13});
}

TEST(Venta, AbsentMembersGiveTheirDefaults) {
    EXPECT_EQ(venta("{}"), Venta{});
    EXPECT_EQ(venta(R"({"cancellation_mode": "stockRestored"})").cancellationMode,
              CancellationMode::stockRestored);
}

// Text members of a sale accept other JSON types, where Producto would fail. A string is taken
// without its quotes, and anything else becomes its compact JSON text, so 42 gives "42" and the
// object loses the space after its colon.
TEST(Venta, TextFormsTakeAnyValueAsWritten) {
    const Venta decoded = venta(R"({"id": 42, "payment_method": {"tipo": "tarjeta"},
                                     "Venta_Items": [{"id": 1.5, "venta_id": true}]})");
    EXPECT_EQ(decoded.id, QStringLiteral("42"));
    EXPECT_EQ(decoded.paymentMethod, QStringLiteral(R"({"tipo":"tarjeta"})"));
    EXPECT_EQ(decoded.items[0].id, QStringLiteral("1.5"));
    EXPECT_EQ(decoded.items[0].ventaId, QStringLiteral("true"));
}

TEST(Venta, BadMembersFailTheSale) {
    // The 300 opening and closing brackets balance, so this is valid JSON and the failure has to
    // come from turning the id into text, which is accepted for the shallow object in the previous
    // test.
    std::string deep = R"({"id": )" + std::string(300, '[') + std::string(300, ']') + "}";
    for (const std::string& text : std::vector<std::string>{
             R"({"cancellation_mode": "stockLost"})",       // names no mode
             R"({"cancellation_mode": 1})",                 //
             R"({"fecha_venta": "5 de marzo"})",            // a date that does not parse
             R"({"fecha_venta": 1709647629})",              // a date must be text
             R"({"cancelled_at": "2024-02-30T10:00:00Z"})", // a day that does not exist
             R"({"gross_total": "25980"})",                 // a number as text
             R"({"Venta_Items": {"product_id": 1}})",       // lines must be a list
             R"({"Venta_Items": [3]})",                     // ... of objects
             R"({"Venta_Items": [{"quantity": "2"}]})",     // ... that decode
             R"({"Venta_Items": [{"Productos": {"quantity": "x"}}]})",
             deep, // nested beyond any sensible text form
         }) {
        EXPECT_THROW(venta(text), RecordDecodeError) << text;
    }
}

// The identifier passed by the caller wins over the one in the text. An existing key is
// overwritten in place, so item_id stays first with 12 instead of 7, and a missing key is appended
// at the end.
TEST(RowDocument, TheRowsIdentifierReplacesTheDocumentsOwn) {
    EXPECT_EQ(rowDocument(R"({"item_id": 7, "name": "x"})", "item_id", Json(12)).dump(),
              R"({"item_id":12,"name":"x"})");
    EXPECT_EQ(rowDocument(R"({"name": "Poesía"})", "id", Json("5")).dump(), R"({"name":"Poesía","id":"5"})");
    // Four ways to fail, all reported as RecordDecodeError: valid JSON that is an array or a
    // string, text that stops midway, and 1e400, which exceeds the largest double (about 1.8e308).
    // Callers therefore have a single exception type to handle for these.
    EXPECT_THROW(rowDocument("[1]", "id", Json("5")), RecordDecodeError);
    EXPECT_THROW(rowDocument("\"texto\"", "id", Json("5")), RecordDecodeError);
    EXPECT_THROW(rowDocument("{\"name\": ", "id", Json("5")), RecordDecodeError);
    EXPECT_THROW(rowDocument("{\"name\": 1e400}", "id", Json("5")), RecordDecodeError);
}

} // namespace
