// The glyph atlas as the reader's texture sees it: rows in stored order, 3 bytes (B, G, R) a texel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Atlas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;  // height rows of width * 3 bytes, first stored row first

    const std::uint8_t* texel(int x, int storedRow) const { return &texels[(storedRow * width + x) * 3]; }
};

// Reads an uncompressed 24-bit .bmp file. False with `error` set when it is not one.
bool readAtlasBmp(const char* path, Atlas& atlas, std::string& error);
// Takes the bitmap resource the reader's font texture is made from (number 2).
bool readAtlasResource(int resourceId, Atlas& atlas, std::string& error);
