/*
 * Binds the shared attribute model to authors by supplying their stream.
 */
#pragma once

#include "controllers/simple_attribute_controller.h"
#include "services/supabase_service.h"
#include "types/autor.h"

// The authors of the older catalogue store.
class AuthorController : public SimpleAttributeController<Autor> {
    Q_OBJECT

public:
    explicit AuthorController(SupabaseService& service, QObject* parent = nullptr);

protected:
    Stream<Autores> itemStream() override;

private:
    // Held by reference, so the service must outlive this controller.
    SupabaseService& _service;
};
