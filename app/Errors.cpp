// Composed error texts live in a list that is never emptied before the program ends.
#include "app/Errors.h"

#include <list>
#include <mutex>
#include <string>

namespace {

const char* keepUntilExit(std::string text) {
    static std::mutex lock;
    static std::list<std::string> kept;
    std::lock_guard<std::mutex> hold(lock);
    kept.push_back(std::move(text));
    return kept.back().c_str();
}

}  // namespace

LoadingError::LoadingError(const char* item, const char* reason)
    : Exception(keepUntilExit(std::string("Couldn't load:\t") + item + "\nReason:\t" + reason)) {}
