/*
 * Turns a failed copy or restore into a Spanish sentence by rethrowing the exception and catching
 * it by type: a StoreCopyError is told apart by its reason, a ShopDriveError by whether the
 * sign-in was refused, and anything else gets the general sentence at the end.
 */
#include "minimarket/presentation/formatters/backup_failure_sentence.h"

#include "minimarket/infrastructure/sqlite/store_snapshot.h"
#include "services/shop_backup_service.h"

// The pointer must hold an exception, since rethrowing a null one is undefined.
QString backupFailureSentence(std::exception_ptr failure) {
    using Reason = StoreCopyError::Reason;
    try {
        std::rethrow_exception(failure);
    } catch (const StoreCopyError& error) {
        switch (error.reason()) {
        case Reason::folderMissing:
            return QStringLiteral(
                "No se encontró la carpeta de las copias. Revisa que el pendrive o el disco "
                "esté conectado, o elige otra carpeta.");
        case Reason::readOnly:
            return QStringLiteral(
                "No se puede escribir en la carpeta de las copias: es de solo lectura. Elige "
                "otra carpeta o revisa sus permisos.");
        case Reason::diskFull:
            return QStringLiteral("El disco de las copias está lleno. Libera espacio o elige otra carpeta.");
        case Reason::unsound:
            return QStringLiteral("La copia está dañada o no es una copia de la tienda.");
        case Reason::newerVersion:
            return QStringLiteral(
                "La copia es de una versión más nueva de Brenlo. Actualiza el programa para "
                "usarla.");
        case Reason::stopped:
            return QStringLiteral("La copia se interrumpió porque Brenlo se cerró.");
        // Has no sentence of its own: it leaves the switch and reaches the general one below.
        case Reason::failed:
            break;
        }
    } catch (const ShopDriveError& error) {
        // A refused sign-in is for the person to mend in the account settings, while the other
        // Drive errors point to the connection or to waiting.
        if (error.signInRefused()) {
            return QStringLiteral("No se pudo entrar a la cuenta de Google. Revisa la «Cuenta de Google» en "
                                  "Respaldo de la tienda.");
        }
        return QStringLiteral(
            "El servicio de Google Drive falló o no responde. Revisa la conexión a internet "
            "e intenta más tarde.");
    } catch (...) {
    }
    return QStringLiteral("No se pudo hacer la copia de la tienda. Intenta de nuevo.");
}
