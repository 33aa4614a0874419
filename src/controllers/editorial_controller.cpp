/*
 * Binds the generic list model to the service's stream of publishers; subscribing, storing and
 * notifying happen in the base class.
 */
#include "controllers/editorial_controller.h"

namespace {

Q_LOGGING_CATEGORY(lcEditorialController, "EditorialController")

} // namespace

EditorialController::EditorialController(SupabaseService& service, QObject* parent)
    : SimpleAttributeController(&lcEditorialController, parent)
    , _service(service) {}

Stream<Editoriales> EditorialController::itemStream() {
    return _service.editorialesStream();
}
