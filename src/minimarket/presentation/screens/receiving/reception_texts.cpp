/*
 * Settles the kind first, so a number without a kind is dropped, while a kind without a number
 * gives its bare name.
 */
#include "minimarket/presentation/screens/receiving/reception_texts.h"

QString documentText(std::optional<ReceptionDocumentKind> kind, const std::optional<QString>& number) {
    if (!kind) {
        return QStringLiteral("Sin documento");
    }
    const QString name = *kind == ReceptionDocumentKind::invoice ? QStringLiteral("Factura")
                                                                 : QStringLiteral("Guía de despacho");
    return number ? name + QLatin1Char(' ') + *number : name;
}
