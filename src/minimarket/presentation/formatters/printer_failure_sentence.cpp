/*
 * Builds the Spanish message for a failed receipt or a drawer that did not open. The two public
 * functions differ only in their opening words; both hand the error to one switch, which appends
 * the reason and the advice for its cause.
 */
#include "minimarket/presentation/formatters/printer_failure_sentence.h"

#include "minimarket/infrastructure/printing/printer_error.h"

namespace {

// The start must end in ": ", because the endings begin in lower case and are joined without a
// separator.
QString sentence(const QString& start, const PrinterError& error) {
    switch (error.cause()) {
    case PrinterError::Cause::notSet:
        return start + QStringLiteral("falta elegir la impresora en Ajustes, Impresora y comprobante.");
    case PrinterError::Cause::refused:
        return start + QStringLiteral("la impresora rechazó la conexión. Revisa que esté encendida y su "
                                      "dirección.");
    case PrinterError::Cause::unreachable:
        return start +
               QStringLiteral("no se encontró la impresora en la red. Revisa su dirección y el cable.");
    case PrinterError::Cause::timedOut:
        // The 3 seconds are plain text, not read from the error, so a different timeout needs a
        // change here too.
        return start + QStringLiteral("la impresora no respondió en 3 segundos. Revisa que esté encendida y "
                                      "tenga papel.");
    case PrinterError::Cause::closedMidWrite:
        return start + QStringLiteral("la impresora cortó la conexión a medias. Revisa el papel y la tapa.");
    case PrinterError::Cause::deviceMissing:
        return start + QStringLiteral("no se encontró la impresora USB o serie. Revisa que esté conectada y "
                                      "encendida.");
    case PrinterError::Cause::deviceDenied:
        return start + QStringLiteral("este usuario no tiene permiso para usar la impresora. Agrégalo al "
                                      "grupo lp y vuelve a iniciar sesión.");
    case PrinterError::Cause::deviceFailed:
        return start + QStringLiteral("la impresora no aceptó los datos. Revisa el papel y la tapa.");
    case PrinterError::Cause::queueRefused:
        return start + QStringLiteral("CUPS rechazó el trabajo. Revisa que la cola exista y esté activa.");
    case PrinterError::Cause::fileFailed:
        return start + QStringLiteral("no se pudo guardar el PDF. Revisa la carpeta de comprobantes.");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a new cause
    // without a sentence. Until it has one, the error's own text, read as UTF-8, follows the
    // start.
    return start + QString::fromUtf8(error.what());
}

} // namespace

QString printerFailureSentence(const PrinterError& error) {
    return sentence(QStringLiteral("No se imprimió el comprobante: "), error);
}

QString drawerFailureSentence(const PrinterError& error) {
    return sentence(QStringLiteral("No se abrió el cajón: "), error);
}
