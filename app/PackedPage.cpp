// The page template filled with a payload.
#include "app/PackedPage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/File.h"
#include "platform/OwnProgram.h"

namespace packedpage {

namespace {

constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Templates are a few hundred kilobytes; anything far larger is not one.
constexpr std::size_t maximumTemplate = 64u << 20;

std::string base64(const std::vector<unsigned char>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t v = std::uint32_t(bytes[i]) << 16;
        if (n > 1) v |= std::uint32_t(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        text += base64Digits[(v >> 18) & 63];
        text += base64Digits[(v >> 12) & 63];
        text += n > 1 ? base64Digits[(v >> 6) & 63] : '=';
        text += n > 2 ? base64Digits[v & 63] : '=';
    }
    return text;
}

bool readTemplate(const std::string& path, std::string& text, std::string& error) {
    std::unique_ptr<platform::File, void (*)(platform::File*)> file(platform::openFile(path.c_str()),
                                                                    platform::closeFile);
    if (!file) {
        error = path + ": the page template cannot be opened";
        return false;
    }
    char chunk[65536];
    for (;;) {
        const std::int64_t got = platform::readFile(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            error = path + ": the page template cannot be read";
            return false;
        }
        if (got == 0) return true;
        text.append(chunk, std::size_t(got));
        if (text.size() > maximumTemplate) {
            error = path + ": is no page template";
            return false;
        }
    }
}

}  // namespace

bool isPagePath(const std::string& out) {
    constexpr const char* suffix = ".html";
    return out.size() > 5 && out.compare(out.size() - 5, 5, suffix) == 0;
}

std::string templatePath() {
    if (const char* page = std::getenv("ZARVIK_WEB_PAGE"); page != nullptr && *page != '\0') return page;
    // The program's own path may be a link to it (/proc/self/exe): the folder is the file's.
    // Paths are UTF-8 here, whatever the system's own narrow encoding.
    const std::string own = platform::ownProgramPath();
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::canonical(std::u8string(own.begin(), own.end()), failed);
    const std::filesystem::path bin = failed ? std::filesystem::path(".") : self.parent_path();
    const std::filesystem::path share = std::filesystem::path("share") / "zarvik-reader" / "zarvik-reader.html";
    // Beside the program's folder (bin/ and share/ of a prefix), else in it (a Windows installation
    // keeps its programs in its top folder); the first is named when neither is there.
    const std::filesystem::path beside = (bin / ".." / share).lexically_normal(),
                                within = (bin / share).lexically_normal();
    const std::u8string page = !std::filesystem::exists(beside, failed) && std::filesystem::exists(within, failed)
                                   ? within.u8string()
                                   : beside.u8string();
    return std::string(page.begin(), page.end());
}

bool fill(const std::string& templateFile, const std::vector<unsigned char>& payload, std::vector<unsigned char>& page,
          std::string& error) {
    std::string text;
    if (!readTemplate(templateFile, text, error)) return false;
    const std::size_t open = text.find(payloadOpen);
    const std::size_t start = open == std::string::npos ? open : open + std::char_traits<char>::length(payloadOpen);
    const std::size_t close = start == std::string::npos ? start : text.find(payloadClose, start);
    if (close == std::string::npos) {
        error = templateFile + ": is no page template (it has no payload element)";
        return false;
    }
    text.replace(start, close - start, base64(payload));
    page.assign(text.begin(), text.end());
    return true;
}

}  // namespace packedpage
