// The application's error types: thrown by value, caught as std::exception at the entry point
// and on the render thread, whose handlers show what() in the "Fatal Error" box.
#pragma once

#include <exception>
#include <list>
#include <mutex>
#include <string>

// An error whose text lives elsewhere; the object never owns it.
class Exception : public std::exception {
public:
    explicit Exception(const char* message) noexcept : message(message) {}
    const char* what() const noexcept override { return message; }

    const char* message;
};

// A failed call, with its fixed message ("glGenBuffersARB failed!").
class SimpleError : public Exception {
public:
    explicit SimpleError(const char* message) noexcept : Exception(message) {}
};

// Something the program cannot do without. The composed message is kept until the program
// ends, so the exception stays a plain pointer however far it is thrown.
class LoadingError : public Exception {
public:
    LoadingError(const char* item, const char* reason) : Exception(compose(item, reason)) {}

private:
    static const char* compose(const char* item, const char* reason) {
        static std::mutex lock;
        // List nodes never move; never destroyed, as a box may still show one at exit.
        static std::list<std::string>& kept = *new std::list<std::string>;
        std::lock_guard<std::mutex> hold(lock);
        kept.push_back(std::string("Couldn't load:\t") + item + "\nReason:\t" + reason);
        return kept.back().c_str();
    }
};
