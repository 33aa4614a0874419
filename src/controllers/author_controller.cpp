/*
 * Hands the base class its logging category and, as the items to show, the service's stream of
 * authors.
 */
#include "controllers/author_controller.h"

namespace {

Q_LOGGING_CATEGORY(lcAuthorController, "AuthorController")

} // namespace

AuthorController::AuthorController(SupabaseService& service, QObject* parent)
    : SimpleAttributeController(&lcAuthorController, parent)
    , _service(service) {}

Stream<Autores> AuthorController::itemStream() {
    return _service.autoresStream();
}
