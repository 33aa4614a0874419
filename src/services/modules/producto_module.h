#pragma once

// The products part of the catalogue data service. The program reads products through the inventory
// store instead, so this part offers nothing yet.
class ProductoModule {
public:
    virtual ~ProductoModule() = default;
};
