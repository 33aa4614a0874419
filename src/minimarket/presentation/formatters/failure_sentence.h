#pragma once

#include <QString>
#include <exception>

// What a person reads of a failure: a Spanish sentence that names what it is about (the product, the
// store's file) and says what to do where there is something to do. A failure nobody foresaw keeps the
// text form that the models keep in their errorMessage (errorText), English as it is.
QString failureSentence(std::exception_ptr failure);
