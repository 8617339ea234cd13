// Names in the temporary folder that are this process's own: the same tests may run at the same
// time from two builds or checkouts on one machine, and a test's name alone would meet itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace testsupport {

inline int processId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

namespace detail {
// No later run meets a name of this process again, so what is left under them goes at exit
// instead of piling up; a forked child that exits normally leaves its parent's files alone.
struct Leftovers {
    std::mutex lock;
    std::vector<std::string> paths;
    int owner = processId();
    ~Leftovers() {
        if (processId() != owner) return;
        for (const std::string& path : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};
inline Leftovers& leftovers() {
    static Leftovers kept;
    return kept;
}
}  // namespace detail

// `name` in the temporary folder after this process's id, e.g. "/tmp/zarvik-4242-name", removed
// with all it holds when the process ends. Short on purpose: sockets are made under such names,
// and a socket's path has room for 107 bytes.
inline std::string tempName(const std::string& name) {
    const std::string path = ::testing::TempDir() + "zarvik-" + std::to_string(processId()) + "-" + name;
    std::string top = path;
    while (top.size() > 1 && (top.back() == '/' || top.back() == '\\')) top.pop_back();
    detail::Leftovers& kept = detail::leftovers();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.paths.push_back(top);
    return path;
}

}  // namespace testsupport
