#pragma once

// The shop-account part of the catalogue data service. The program works on one local shop, so this
// part offers nothing yet.
class TenantModule {
public:
    virtual ~TenantModule() = default;
};
