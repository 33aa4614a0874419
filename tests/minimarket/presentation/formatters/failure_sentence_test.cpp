/*
 * Pins the exact Spanish text failureSentence gives for a failure. One table pairs each exception,
 * wrapped in an exception_ptr, with the sentence expected, and a single loop runs them all. The
 * failures come from the use cases, the domain's own checks, SQLite and a plain
 * std::runtime_error. Recognised ones become a sentence about what is wrong, in most cases with
 * what to do next; the last four rows come back in the exception's own words. A change of wording
 * in the formatter has to be made here too.
 */
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "support/store_test_data.h"

#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

TEST(FailureSentence, SaysInSpanishWhatFailedAndWhatToDoAndKeepsTheWordsOfTheUnforeseen) {
    // One unit in stock, which the sentences below print as "1 un.".
    const Product milk = ProductSeed("Leche entera 1 L").stock(1).build();
    // A weighed product counts its stock in grams, so 250 must come out as "0,250 kg", with a
    // decimal comma and three decimals.
    const Product cheese = ProductSeed("Queso gauda").type(ProductType::weighed).stock(250).build();
    struct Case {
        const char* what;
        // An exception_ptr lets unrelated exception types share one column and keeps the type each
        // was made with. The type can only be read back by rethrowing, so a row must be built from
        // the exact class and not from a base, which would slice it.
        std::exception_ptr failure;
        const char* sentence;
    };
    // The error code alone does not decide the sentence. Two rows carry SQLITE_CONSTRAINT_CHECK:
    // the one whose message names sale_price_pesos gets the price sentence, the one naming
    // subtotal_pesos keeps its message. InvalidArgument splits the same way: "Price cannot be
    // negative" is translated, any other text here comes back behind "Invalid argument(s): ".
    // Rewording those messages where they are thrown, or renaming the price column, would
    // therefore lose the translation.
    const Case cases[] = {
        {"stock short of a unit product", std::make_exception_ptr(InsufficientStockException(milk)),
         "No hay stock suficiente de Leche entera 1 L: quedan 1 un."},
        {"stock short of a weighed product", std::make_exception_ptr(InsufficientStockException(cheese)),
         "No hay stock suficiente de Queso gauda: quedan 0,250 kg."},
        {"received below the cash total", std::make_exception_ptr(InsufficientCashReceivedException()),
         "El monto recibido es menor que el total en efectivo: corrígelo o déjalo vacío."},
        {"a product gone from the catalogue", std::make_exception_ptr(ProductNotFoundException()),
         "Un producto del carrito ya no está a la venta: quítalo del carrito y vuelve a cobrar."},
        {"an empty cart", std::make_exception_ptr(EmptySaleException()),
         "El carrito está vacío: agrega productos antes de cobrar."},
        {"a sale cancelled already", std::make_exception_ptr(SaleAlreadyCancelledException()),
         "Esta venta ya estaba anulada."},
        {"a sale gone", std::make_exception_ptr(SaleNotFoundException()),
         "Esta venta ya no está en la base de datos: actualiza la lista de ventas."},
        {"a code in use", std::make_exception_ptr(DuplicateProductCodeException(QStringLiteral("7801"))),
         "Ya hay un producto con el código 7801: usa otro código o déjalo vacío."},
        {"stock that would go below zero",
         std::make_exception_ptr(AdjustmentWouldMakeStockNegativeException(milk)),
         "El stock de Leche entera 1 L no puede quedar bajo cero: quedan 1 un."},
        {"a product that does not track stock",
         std::make_exception_ptr(
             InvalidStockAdjustmentException(InvalidStockAdjustmentException::untrackedProduct, milk)),
         "Leche entera 1 L no controla stock: no hay stock que ajustar."},
        {"a change of nothing",
         std::make_exception_ptr(InvalidStockAdjustmentException(InvalidStockAdjustmentException::zeroDelta)),
         "El cambio de stock no puede ser cero."},
        {"a negative price from the domain",
         std::make_exception_ptr(InvalidArgument("Price cannot be negative")),
         "El precio no puede ser negativo: escribe 0 o más pesos."},
        {"a negative price refused by the store",
         std::make_exception_ptr(
             SQLite::Exception("CHECK constraint failed: sale_price_pesos >= 0", SQLITE_CONSTRAINT_CHECK)),
         "El precio no puede ser negativo: escribe 0 o más pesos."},
        {"a read-only store",
         std::make_exception_ptr(SQLite::Exception("attempt to write a readonly database", SQLITE_READONLY)),
         "No se puede escribir en la base de datos de la tienda: el archivo o su carpeta es de solo lectura. "
         "Revisa sus permisos."},
        {"a store held by another program",
         std::make_exception_ptr(SQLite::Exception("database is locked", SQLITE_BUSY)),
         "Otro programa está usando la base de datos de la tienda. Espera a que termine e intenta de nuevo."},
        {"a full disk", std::make_exception_ptr(SQLite::Exception("database or disk is full", SQLITE_FULL)),
         "El disco está lleno y no se pudo guardar. Libera espacio e intenta de nuevo."},
        {"a newer schema", std::make_exception_ptr(NewerSchemaError(3, 1)),
         "La base de datos es de una versión más nueva de Brenlo (esquema 3; este programa conoce hasta el "
         "1). "
         "Actualiza Brenlo para abrirla."},
        // What nobody foresaw keeps the words the models keep.
        {"another constraint of the store",
         std::make_exception_ptr(
             SQLite::Exception("CHECK constraint failed: subtotal_pesos > 0", SQLITE_CONSTRAINT_CHECK)),
         "CHECK constraint failed: subtotal_pesos > 0"},
        {"another check of the domain",
         std::make_exception_ptr(InvalidArgument("Sale requires at least one line")),
         "Invalid argument(s): Sale requires at least one line"},
        {"a store update that changed nothing",
         std::make_exception_ptr(StateError("Sale update failed for s1")), "Sale update failed for s1"},
        {"anything else", std::make_exception_ptr(std::runtime_error("Something odd")), "Something odd"},
    };
    for (const Case& c : cases) {
        // The sentences alone would not tell which row failed, since both negative price rows
        // expect the same one.
        SCOPED_TRACE(c.what);
        // Compared as UTF-8 bytes, so accents, commas and the final full stop all have to match.
        EXPECT_EQ(failureSentence(c.failure).toStdString(), c.sentence);
    }
}

} // namespace
