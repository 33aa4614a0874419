/*
 * Turns a caught failure into display text; the exception_ptr overload rethrows to recover the
 * type and passes standard exceptions to the other overload.
 */
#include "minimarket/domain/errors.h"

QString errorText(const std::exception& error) {
    // The cast matches InvalidArgument too, since that derives from std::invalid_argument.
    if (dynamic_cast<const std::invalid_argument*>(&error) != nullptr) {
        return QStringLiteral("Invalid argument(s): ") + QString::fromUtf8(error.what());
    }
    return QString::fromUtf8(error.what());
}

QString errorText(std::exception_ptr error) {
    if (!error) {
        return QStringLiteral("Unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
