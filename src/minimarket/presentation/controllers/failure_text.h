#pragma once

#include "minimarket/domain/errors.h"

#include <QString>
#include <exception>
#include <optional>
#include <utility>

// Runs an action and gives the text of its failure, or nothing when it succeeded: how the models keep
// every failure from escaping. What follows a failure is decided outside any catch block, where the
// models can still co_await.
template <typename Action> std::optional<QString> failureText(Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (...) {
        return errorText(std::current_exception());
    }
    return std::nullopt;
}
