#pragma once

#include "minimarket/domain/errors.h"

#include <QString>
#include <exception>
#include <optional>
#include <utility>

// The last failure of a model: its text form, which the model's errorMessage gives, and the failure
// itself, which the screens put into words. Running an action through it is how the models keep every
// failure from escaping; what follows a failure is decided outside any catch block, where the models can
// still co_await.
class LastFailure {
public:
    // Runs the action and keeps its failure, or forgets the last one when it succeeds. True when it failed.
    template <typename Action> bool capture(Action&& action) {
        clear();
        try {
            std::forward<Action>(action)();
        } catch (...) {
            _error = std::current_exception();
            _text = errorText(_error);
        }
        return _error != nullptr;
    }

    void clear() {
        _error = nullptr;
        _text.reset();
    }

    const std::optional<QString>& text() const { return _text; }
    std::exception_ptr error() const { return _error; }

private:
    std::exception_ptr _error;
    std::optional<QString> _text;
};
