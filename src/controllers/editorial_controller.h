/*
 * Declares a list model fed by the service's publisher stream, which stays empty until init()
 * subscribes.
 */
#pragma once

#include "controllers/simple_attribute_controller.h"
#include "services/supabase_service.h"
#include "types/editorial.h"

// The publishers of the older catalogue store.
class EditorialController : public SimpleAttributeController<Editorial> {
    Q_OBJECT

public:
    explicit EditorialController(SupabaseService& service, QObject* parent = nullptr);

protected:
    Stream<Editoriales> itemStream() override;

private:
    // Held by reference: the service must outlive this model.
    SupabaseService& _service;
};
