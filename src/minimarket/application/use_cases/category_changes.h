#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <memory>

// The shop's product categories: added, renamed, and removed while no product is in them. Names are
// trimmed and unique without regard to case and accents ("Lácteos" and "lacteos" are one name).
// Three use cases that share their checks, one class each.

class CreateCategory {
public:
    CreateCategory(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    Category call(const QString& name);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};

class RenameCategory {
public:
    explicit RenameCategory(std::unique_ptr<UnitOfWork> unitOfWork);

    Category call(const QString& categoryId, const QString& name);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
};

// Refuses with CategoryInUseException, saying how many products are in it.
class RemoveCategory {
public:
    explicit RemoveCategory(std::unique_ptr<UnitOfWork> unitOfWork);

    void call(const QString& categoryId);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
};
