// Runs one of our programs as a child process through the shell, its output caught in files of
// the test's own, for the tests of the command-line tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/TempName.h"

namespace childprogram {

struct Result {
    int status = -1;  // exit status
    std::string out, err;
};

using testsupport::readText;
inline std::string readFile(const std::string& path) { return readText(path); }

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A path in the temporary folder that no other test uses (tests may run side by side, also from
// other builds), named after the program's `tag`, the test and `name`.
inline std::string tempPath(const std::string& tag, const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "any";
    for (char& c : test)
        if (c == '/') c = '_';
    return testsupport::tempName(tag + "_" + test + "_" + name);
}

// `prefix` goes in front of the program (for example a command that drops privileges);
// standard input comes from the file `input` when given, else from /dev/null.
inline Result run(const std::string& program, const std::string& tag, const std::vector<std::string>& args,
                  const std::string& input = "", const std::string& prefix = "") {
    const std::string out = tempPath(tag, "stdout"), err = tempPath(tag, "stderr");
    std::string command = prefix + quote(program);
    for (const std::string& a : args) command += " " + quote(a);
    command +=
        " >" + quote(out) + " 2>" + quote(err) + " <" + (input.empty() ? std::string("/dev/null") : quote(input));
    Result r;
    const int raw = std::system(command.c_str());
    r.status = raw >= 0 ? (raw >> 8) & 0xFF : -1;  // the shell's wait status: exit code in bits 8-15
    r.out = readFile(out);
    r.err = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

}  // namespace childprogram
