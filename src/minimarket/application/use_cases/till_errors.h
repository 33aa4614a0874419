#pragma once

#include "minimarket/domain/errors.h"

// The typed failures of the till's use cases, known by their class name.

// "Abrir caja" while a session is still open.
class CashSessionAlreadyOpenException : public TypedError {
public:
    CashSessionAlreadyOpenException()
        : TypedError("CashSessionAlreadyOpenException") {}
};

// Something that needs an open session (a movement, a closing) while none is, or while the session it
// names is no longer the open one (closed meanwhile).
class NoOpenCashSessionException : public TypedError {
public:
    NoOpenCashSessionException()
        : TypedError("NoOpenCashSessionException") {}
};
