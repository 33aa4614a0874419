#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <string>

// A domain check that failed; carries one fixed English message.
class InvalidArgument : public std::invalid_argument {
public:
    explicit InvalidArgument(const std::string& message)
        : std::invalid_argument(message) {}
};

// A store update that changed no row; the message names the identifier.
class StateError : public std::runtime_error {
public:
    explicit StateError(const std::string& message)
        : std::runtime_error(message) {}
};

// Base of the typed use-case errors. Those without a text of their own are known by their class name,
// which is what what() gives unless a subclass passes a message.
class TypedError : public std::exception {
public:
    const char* what() const noexcept override { return _text.c_str(); }

protected:
    explicit TypedError(std::string text)
        : _text(std::move(text)) {}

private:
    std::string _text;
};

// The text a person sees for any failure: an invalid argument gets a fixed prefix and its message, every
// other failure its own what(); something that is not an exception at all gets a fixed text.
QString errorText(const std::exception& error);
QString errorText(std::exception_ptr error);
