/*
 * Finds the Spanish sentence for a failure by rethrowing it and catching it by type.
 * failureSentence is the way in and asks sentence, which answers most types itself and passes
 * store errors to storeSentence, domain checks to domainSentence and printer errors to
 * printerFailureSentence. The helpers give nullopt for what they do not know, and failureSentence
 * then falls back to errorText.
 */
#include "minimarket/presentation/formatters/failure_sentence.h"

#include "minimarket/application/use_cases/till_errors.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/printing/printer_error.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/printer_failure_sentence.h"

#include <SQLiteCpp/Exception.h>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace {

const QString productGone = QStringLiteral("Este producto ya no está en el catálogo: actualiza la lista.");
// Used for the domain's check and for the database's CHECK constraint, so that a negative price
// reads the same whichever of them stops it.
const QString negativePrice = QStringLiteral("El precio no puede ser negativo: escribe 0 o más pesos.");

// A stock of 1500 kept in grams gives "1,500 kg", and 3 in units gives "3 un.".
QString stockOf(const Product& product) {
    return formatStock(product.stockOnHand(), storedName(product.stockUnit()));
}

// The sentence with its full stop, which a stock in units ("1 un.") already brings.
QString ended(QString sentence) {
    if (!sentence.endsWith(u'.')) {
        sentence += u'.';
    }
    return sentence;
}

// The domain's checks that a person can run into through a form; the others keep their English text.
std::optional<QString> domainSentence(const char* message) {
    // These checks are told apart only by their text, which must match to the letter: if the
    // domain rewords a message, its sentence is lost and the English text shows instead.
    if (std::strcmp(message, "Price cannot be negative") == 0 ||
        std::strcmp(message, "Money cannot be negative") == 0) {
        return negativePrice;
    }
    if (std::strcmp(message, "Product name is required") == 0) {
        return QStringLiteral("Falta el nombre del producto.");
    }
    if (std::strcmp(message, "Category name is required") == 0) {
        return QStringLiteral("Falta el nombre de la categoría.");
    }
    if (std::strcmp(message, "Store name is required") == 0) {
        return QStringLiteral("Falta el nombre de la tienda.");
    }
    return std::nullopt;
}

// An extended code such as 266 (SQLITE_IOERR_READ) is 10 in its low byte, SQLITE_IOERR, and so
// gets the disk sentence. Codes without a case give nullopt.
std::optional<QString> storeSentence(const SQLite::Exception& error) {
    // The primary result code is the low byte of an extended one.
    switch (error.getErrorCode() & 0xff) {
    case SQLITE_READONLY:
        return QStringLiteral(
            "No se puede escribir en la base de datos de la tienda: el archivo o su carpeta "
            "es de solo lectura. Revisa sus permisos.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Otro programa está usando la base de datos de la tienda. Espera a que termine "
                              "e intenta de nuevo.");
    case SQLITE_FULL:
        return QStringLiteral("El disco está lleno y no se pudo guardar. Libera espacio e intenta de nuevo.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("No se pudo abrir el archivo de la base de datos. Revisa que su carpeta exista "
                              "y se pueda escribir.");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("El archivo de la base de datos de la tienda está dañado o no es una base de "
                              "datos.");
    case SQLITE_IOERR:
        return QStringLiteral("El disco no pudo leer o escribir la base de datos de la tienda. Intenta de "
                              "nuevo.");
    case SQLITE_CONSTRAINT:
        // SQLite names the failed check in its message, and that is the only way to know it here.
        // The text must follow the schema: with another constraint name the sentence would no
        // longer be found. Other constraints, such as a unique one, give nullopt.
        if (std::strstr(error.what(), "CHECK constraint failed: sale_price_pesos") != nullptr) {
            return negativePrice;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The handlers are tried from top to bottom and the first that fits wins, so a type derived from
// another one caught here must stand above it. The pointer must not be null; failureSentence sees
// to that.
std::optional<QString> sentence(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const InsufficientStockException& error) {
        // Name and stock go in with a single call of arg: a product name that contains "%2" stays
        // as it is, whereas a second chained call would fill it in.
        return ended(QStringLiteral("No hay stock suficiente de %1: quedan %2")
                         .arg(error.product().name(), stockOf(error.product())));
    } catch (const InsufficientCashReceivedException&) {
        return QStringLiteral(
            "El monto recibido es menor que el total en efectivo: corrígelo o déjalo vacío.");
    } catch (const ProductNotFoundException&) {
        return QStringLiteral("Un producto del carrito ya no está a la venta: quítalo del carrito y vuelve a "
                              "cobrar.");
    } catch (const EmptySaleException&) {
        return QStringLiteral("El carrito está vacío: agrega productos antes de cobrar.");
    } catch (const InvalidSaleLineException&) {
        return QStringLiteral("Una línea del carrito tiene una cantidad no válida: quítala y agrégala de "
                              "nuevo.");
    } catch (const ChargedTotalChangedException& error) {
        // The stored total is the one to show, as the cart's own is out of date; 1990 reads
        // "$1.990".
        return QStringLiteral("Cambiaron los precios del carrito: el total ahora es %1. Revísalo y vuelve a "
                              "cobrar.")
            .arg(formatClp(error.storedTotalPesos()));
    } catch (const InvalidPaymentException&) {
        return QStringLiteral("El monto recibido solo se registra en pagos en efectivo.");
    } catch (const SaleNotFoundException&) {
        return QStringLiteral("Esta venta ya no está en la base de datos: actualiza la lista de ventas.");
    } catch (const SaleAlreadyCancelledException&) {
        return QStringLiteral("Esta venta ya estaba anulada.");
    } catch (const DuplicateProductCodeException& error) {
        return QStringLiteral("Ya hay un producto con el código %1: usa otro código o déjalo vacío.")
            .arg(error.code());
    } catch (const AdjustmentWouldMakeStockNegativeException& error) {
        return ended(QStringLiteral("El stock de %1 no puede quedar bajo cero: quedan %2")
                         .arg(error.product().name(), stockOf(error.product())));
    } catch (const StockTrackingChangeException& error) {
        // One exception type covers both directions, told apart by its text: stock left over when
        // tracking is to stop, and otherwise a missing count when it is to start.
        if (std::strcmp(error.what(), StockTrackingChangeException::stockLeft) == 0) {
            return ended(
                QStringLiteral("Para dejar de controlar el stock de %1, primero ajústalo a 0: quedan %2")
                    .arg(error.product().name(), stockOf(error.product())));
        }
        return QStringLiteral("Para controlar el stock de %1, escribe el stock que hay ahora.")
            .arg(error.product().name());
    } catch (const DuplicateCategoryNameException& error) {
        return QStringLiteral("Ya hay una categoría \"%1\": usa otro nombre.").arg(error.existing());
    } catch (const CategoryInUseException& error) {
        // One product has a sentence of its own for the singular. The arg call belongs to the
        // plural alone, which for 3 reads "3 productos están".
        return error.products() == 1
                   ? QStringLiteral("No se puede eliminar: 1 producto está en esta categoría. Quítala de ese "
                                    "producto primero.")
                   : QStringLiteral("No se puede eliminar: %1 productos están en esta categoría. Quítala de "
                                    "esos productos primero.")
                         .arg(error.products());
    } catch (const CategoryNotFoundException&) {
        return QStringLiteral("Esta categoría ya no existe: actualiza la lista.");
    } catch (const ProductNotFoundForAdjustmentException&) {
        return productGone;
    } catch (const ProductNotFoundForChangeException&) {
        return productGone;
    } catch (const InvalidStockAdjustmentException& error) {
        // The type covers three cases by its text: a product without tracking, a change of zero,
        // and for any other text a reason reserved for sales and cancellations.
        if (std::strcmp(error.what(), InvalidStockAdjustmentException::untrackedProduct) == 0) {
            // The exception may come without its product, so the name is used only when there is
            // one.
            return error.product() ? QStringLiteral("%1 no controla stock: no hay stock que ajustar.")
                                         .arg(error.product()->name())
                                   : QStringLiteral("Este producto no controla stock: no hay stock que "
                                                    "ajustar.");
        }
        if (std::strcmp(error.what(), InvalidStockAdjustmentException::zeroDelta) == 0) {
            return QStringLiteral("El cambio de stock no puede ser cero.");
        }
        return QStringLiteral("Las ventas y anulaciones mueven el stock por sí solas: elige otro motivo.");
    } catch (const CashSessionAlreadyOpenException&) {
        return QStringLiteral("La caja ya está abierta.");
    } catch (const NoOpenCashSessionException&) {
        return QStringLiteral("La caja está cerrada o se cerró en otra pantalla: ábrela de nuevo.");
    } catch (const NewerSchemaError& error) {
        // The first arg fills %1 with the version stored in the file, the second fills %2 with the
        // newest that the program knows; swapping them would turn the message round.
        return QStringLiteral("La base de datos es de una versión más nueva de Brenlo (esquema %1; este "
                              "programa conoce hasta el %2). Actualiza Brenlo para abrirla.")
            .arg(error.storedVersion())
            .arg(error.knownVersion());
    } catch (const PrinterError& error) {
        return printerFailureSentence(error);
    } catch (const SQLite::Exception& error) {
        // May be nullopt, as may the domain's answer below: a known type does not yet mean a known
        // sentence.
        return storeSentence(error);
    } catch (const InvalidArgument& error) {
        return domainSentence(error.what());
    } catch (...) {
        // Also takes thrown values that do not derive from std::exception, so nothing thrown by
        // the rethrow leaves this function.
        return std::nullopt;
    }
}

} // namespace

QString failureSentence(std::exception_ptr failure) {
    // Rethrowing a null pointer is undefined, so a null failure skips the search and goes to
    // errorText, as does one that no sentence fits.
    if (failure) {
        if (std::optional<QString> known = sentence(failure)) {
            return *known;
        }
    }
    return errorText(failure);
}
