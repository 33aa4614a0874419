#pragma once

#include "services/modules/autores_module.h"
#include "services/modules/category_module.h"
#include "services/modules/editorial_module.h"
#include "services/modules/pending_products_module.h"
#include "services/modules/producto_module.h"
#include "services/modules/tenant_module.h"
#include "services/modules/ventas_module.h"

// The catalogue data service through which the legacy models reach the categories, authors, publishers
// and sales of the older catalogue store.
class SupabaseService : public ProductoModule,
                        public EditorialModule,
                        public AutoresModule,
                        public CategoryModule,
                        public VentasModule,
                        public PendingProductsModule,
                        public TenantModule {};
