// The payload a packed program carries: what goes in comes out, and any damage is noticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Payload.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A program image with a payload after it, as --pack writes the file.
Bytes packedFile(const payload::Contents& contents, std::size_t imageSize = 1000) {
    Bytes file(imageSize);
    for (std::size_t i = 0; i < imageSize; ++i) file[i] = static_cast<unsigned char>(i * 7);
    const Bytes tail = payload::build(contents);
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
}

// What the start-up reading makes of a file: the trailer at its end, then the parts.
std::optional<payload::Contents> readBack(const Bytes& file, std::uint64_t* imageSize = nullptr) {
    if (file.size() < payload::trailerSize) return std::nullopt;
    const auto location = payload::locate(file.data() + file.size() - payload::trailerSize, file.size());
    if (!location) return std::nullopt;
    if (imageSize != nullptr) *imageSize = location->imageSize;
    return payload::unpack(*location, file.data() + location->imageSize);
}

payload::Contents sample() {
    payload::Contents contents;
    contents.flags = payload::HasDocument | payload::HasSong | payload::CueAtFirstRow;
    contents.document = bytes("line one\r\nline two\x1A after the end");
    contents.song = bytes("Extended Module: not really, but bytes all the same");
    return contents;
}

}  // namespace

TEST(Payload, WhatGoesInComesOutAndTheImageEndsWhereItDid) {
    for (const std::size_t imageSize : {0u, 1u, 1000u}) {
        std::uint64_t found = 0;
        const auto back = readBack(packedFile(sample(), imageSize), &found);
        ASSERT_TRUE(back) << imageSize;
        EXPECT_EQ(found, imageSize);
        EXPECT_EQ(back->flags, sample().flags);
        EXPECT_EQ(back->document, sample().document);
        EXPECT_EQ(back->song, sample().song);
    }
    payload::Contents empty;
    const auto back = readBack(packedFile(empty));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->document.empty() && back->song.empty());
}

TEST(Payload, APlainProgramHasNone) {
    EXPECT_FALSE(readBack(Bytes(5000, 0)));
    EXPECT_FALSE(readBack(Bytes(10, 0x5A)));
}

TEST(Payload, AnyDamageIsNoticed) {
    const Bytes good = packedFile(sample());
    const std::size_t payloadStart = 1000;
    // Every byte of the payload, document, song and trailer alike, changed in turn.
    for (std::size_t at = payloadStart; at < good.size(); ++at) {
        Bytes damaged = good;
        damaged[at] ^= 0x20;
        EXPECT_FALSE(readBack(damaged)) << "byte " << at - payloadStart << " of the payload";
    }
    // Cut short anywhere, or with bytes added after it (a download that appended something).
    for (const std::size_t cut : {std::size_t(1), std::size_t(10), payload::trailerSize, good.size() - payloadStart}) {
        Bytes shorter(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readBack(shorter)) << "cut by " << cut;
    }
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(readBack(longer));
}

TEST(Payload, SizesBeyondTheFileOrTheLimitAreRefusedBeforeReading) {
    Bytes file = packedFile(sample(), 0);
    const std::size_t trailerAt = file.size() - payload::trailerSize;
    // The document size claims more than the file holds: no location, nothing read.
    Bytes claimsMore = file;
    claimsMore[trailerAt + 0] = 0xFF;
    claimsMore[trailerAt + 1] = 0xFF;
    EXPECT_FALSE(payload::locate(claimsMore.data() + trailerAt, claimsMore.size()));
    Bytes huge = file;
    huge[trailerAt + 7] = 0x10;  // the song size in the gigabytes
    EXPECT_FALSE(payload::locate(huge.data() + trailerAt, std::uint64_t(1) << 40));
}
