#pragma once

#include <QString>
#include <exception>

// What a person is told of a failed copy or restore of the shop's store: a Spanish sentence that says
// what happened and what to do.
QString backupFailureSentence(std::exception_ptr failure);
