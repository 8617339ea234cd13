#include "scene/Links.h"

#include <cstring>

namespace scene {

namespace {

bool alnum(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
bool hostChar(unsigned char c) { return alnum(c) || c == '-' || c == '.'; }
bool mailLocalChar(unsigned char c) { return alnum(c) || std::strchr("._%+-", c) != nullptr; }
// What a URL may hold unescaped; anything else (blanks, quotes, angle brackets, bytes above
// 0x7F) ends it.
bool urlChar(unsigned char c) { return c > 0x20 && c < 0x7F && std::strchr("\"<>\\^`{|}", c) == nullptr; }
// Sentence punctuation after an address belongs to the sentence.
bool trailing(unsigned char c) { return std::strchr(".,;:!?'", c) != nullptr; }

bool startsWithNoCase(const char* s, const char* prefix) {
    for (; *prefix != '\0'; ++s, ++prefix)
        if (*s == '\0' || (static_cast<unsigned char>(*s) | 0x20) != static_cast<unsigned char>(*prefix)) return false;
    return true;
}

// An address starts only where a word does.
bool wordStart(const char* line, int at) {
    return at == 0 ||
           !(alnum(static_cast<unsigned char>(line[at - 1])) || std::strchr("./@-_", line[at - 1]) != nullptr);
}

// The end of a URL whose text begins at `at`: its characters, less sentence punctuation and a
// closing bracket that has no opening one inside.
int urlEnd(const char* line, int at) {
    int end = at, open = 0;
    while (urlChar(static_cast<unsigned char>(line[end]))) ++end;
    for (int i = at; i < end; ++i) open += line[i] == '(' ? 1 : line[i] == ')' ? -1 : 0;
    while (end > at) {
        const unsigned char c = static_cast<unsigned char>(line[end - 1]);
        if (trailing(c))
            --end;
        else if (c == ')' && open < 0)
            --end, ++open;
        else
            break;
    }
    return end;
}

// Columns [begin, end) of a host: labels of letters, digits and hyphens, dot-separated; 0 length
// when none starts at `at`.
int hostEnd(const char* line, int at, int& dots) {
    int end = at;
    dots = 0;
    while (hostChar(static_cast<unsigned char>(line[end]))) dots += line[end++] == '.';
    while (end > at && (line[end - 1] == '.' || line[end - 1] == '-')) dots -= line[--end] == '.';
    return end;
}

Link webAt(const char* line, int at) {
    Link link;
    if (!wordStart(line, at)) return link;
    int scheme = 0;
    if (startsWithNoCase(line + at, "https://"))
        scheme = 8;
    else if (startsWithNoCase(line + at, "http://"))
        scheme = 7;
    if (scheme != 0) {
        if (!alnum(static_cast<unsigned char>(line[at + scheme]))) return link;
        link = {LinkKind::Web, at, urlEnd(line, at)};
        return link.end > at + scheme ? link : Link{};
    }
    if (startsWithNoCase(line + at, "www.")) {
        int dots = 0;
        if (hostEnd(line, at + 4, dots) == at + 4) return link;
        link = {LinkKind::BareWeb, at, urlEnd(line, at)};
        return link.end > at + 4 ? link : Link{};
    }
    return link;
}

// A mail address around the '@' at `at`: a local part before it, a dotted host after it whose
// last label has at least two letters.
Link mailAround(const char* line, int at) {
    int begin = at;
    while (begin > 0 && mailLocalChar(static_cast<unsigned char>(line[begin - 1]))) --begin;
    while (begin < at && line[begin] == '.') ++begin;
    if (begin == at) return {};
    int dots = 0;
    const int end = hostEnd(line, at + 1, dots);
    if (dots == 0) return {};
    int tld = end;
    while (tld > at + 1 && line[tld - 1] != '.') --tld;
    for (int i = tld; i < end; ++i)
        if (alnum(static_cast<unsigned char>(line[i])) && line[i] >= '0' && line[i] <= '9') return {};
    if (end - tld < 2) return {};
    return {LinkKind::Mail, begin, end};
}

}  // namespace

Link nextLink(const char* line, int from) {
    const int length = static_cast<int>(std::strlen(line));
    for (int at = from; at < length; ++at) {
        Link link = webAt(line, at);
        if (link.kind != LinkKind::None) return link;
        if (line[at] == '@') {
            link = mailAround(line, at);
            // A mail address found at its '@' may begin before `from`; then it was passed over.
            if (link.kind != LinkKind::None && link.begin >= from) return link;
        }
    }
    return {};
}

Link linkAt(const char* line, int column) {
    for (Link link = nextLink(line, 0); link.kind != LinkKind::None; link = nextLink(line, link.end))
        if (column >= link.begin && column < link.end)
            return link;
        else if (link.begin > column)
            break;
    return {};
}

std::string linkAddress(const char* line, const Link& link) {
    if (link.kind == LinkKind::None) return {};
    std::string text(line + link.begin, line + link.end);
    if (link.kind == LinkKind::BareWeb) return "https://" + text;
    if (link.kind == LinkKind::Mail) return "mailto:" + text;
    return text;
}

}  // namespace scene
