// The exceptions the application throws; caught only by the entry point and the render thread.
#pragma once

#include <exception>

// Carries a NUL-terminated text it does not own; what() returns it.
class Exception : public std::exception {
public:
    explicit Exception(const char* message) noexcept : message(message) {}
    const char* what() const noexcept override { return message != nullptr ? message : ""; }

    const char* message;
};

// A checked call failed; the fixed message names it ("wglCreateContext failed!").
class SimpleError : public Exception {
public:
    using Exception::Exception;
};

// Something the program needs could not be had: "Couldn't load:\t<item>\nReason:\t<reason>".
// The composed text is kept until the program ends, so copies of the error stay valid.
class LoadingError : public Exception {
public:
    LoadingError(const char* item, const char* reason);
};
