// A reader of one's own as a web page: --pack OUT.html writes the page template with the payload
// (document, song, trailer) inside it as base64, which the page reads back at start.
#pragma once

#include <string>
#include <vector>

namespace packedpage {

// Where the payload goes: the template holds this element empty.
constexpr const char* payloadOpen = "<script id=\"zarvik-payload\" type=\"application/octet-stream\">";
constexpr const char* payloadClose = "</script>";

bool isPagePath(const std::string& out);
// ZARVIK_WEB_PAGE when set, else share/zarvik-reader/zarvik-reader.html beside the installed program's
// folder, or else in it when only that one exists.
std::string templatePath();
// The template with `payload` in its payload element, in place of what it held; false with a
// one-line `error` when the template cannot be read or has no payload element.
bool fill(const std::string& templateFile, const std::vector<unsigned char>& payload, std::vector<unsigned char>& page,
          std::string& error);

}  // namespace packedpage
