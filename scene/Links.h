// Web and mail addresses in a document line, and the address each opens: http, https and
// mailto only. Scans the line's bytes without allocating, so the pointer may ask every update.
#pragma once

#include <string>

namespace scene {

enum class LinkKind { None, Web, BareWeb, Mail };  // BareWeb: "www." without a scheme

struct Link {
    LinkKind kind = LinkKind::None;
    int begin = 0, end = 0;  // columns [begin, end) of the line
};

// The address that covers `column` of `line`, if any.
Link linkAt(const char* line, int column);
// The first address that begins at or after `from`; kind None when there is none.
Link nextLink(const char* line, int from);

// What the opener is given: the address as written, "https://" before a bare "www." address,
// "mailto:" before a mail address.
std::string linkAddress(const char* line, const Link& link);

}  // namespace scene
