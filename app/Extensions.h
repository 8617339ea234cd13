// The test whether a blank-separated extension list names an extension.
#pragma once

// True when `name` occurs in `list` followed by a blank. Only the byte after the name is looked
// at: a name that ends the list without a blank after it does not count.
bool hasExtension(const char* list, const char* name);
