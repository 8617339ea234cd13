// A fresh folder for one test, made the working directory so "readme.nfo" is looked up there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "document/Document.h"

class TempFolder {
public:
    TempFolder() : previous(std::filesystem::current_path()) {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("zarvik-document-" + std::to_string(random()));
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~TempFolder() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        return (path / name).string();
    }

    std::filesystem::path path;

private:
    std::filesystem::path previous;
};

// The document's lines as strings, each up to its terminating zero byte.
inline std::vector<std::string> documentLines() {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < documentLineCount(); ++i) lines.emplace_back(documentLine(i));
    return lines;
}

// Loads `path` by `rules`, copies the lines out and releases the document again.
inline std::vector<std::string> loadLines(const char* path, ReadingRules rules = {}) {
    loadDocument(path, DocumentSettings{rules});
    std::vector<std::string> lines = documentLines();
    releaseDocument();
    return lines;
}
