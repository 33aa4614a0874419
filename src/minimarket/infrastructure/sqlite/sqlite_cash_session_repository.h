#pragma once

#include "minimarket/application/ports/repositories.h"

#include <memory>

class StatementCache;

// The till sessions, their movements and counts on the store's one connection: inside a unit of work its
// statements belong to the open transaction, outside one each commits by itself.
std::unique_ptr<CashSessionRepository> makeCashSessionRepository(StatementCache& statements);
