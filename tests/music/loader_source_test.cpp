// The module sources: memory reads and seeks at and past the end, and the file source's 8 KiB
// cache giving the same bytes as memory for any mix of reads and seeks.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "music/Internal.h"
#include "music/Xm.h"
#include "tests/support/TempName.h"

namespace {

std::vector<std::uint8_t> patternBytes(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::mt19937 random(7);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

std::vector<int> readBytes(std::int32_t n) {
    std::vector<std::uint8_t> out(n, 0xEE);  // what no read delivers stays 0xEE
    xm::readSource(out.data(), n);
    std::vector<int> result;
    for (std::uint8_t b : out) result.push_back(b == 0xEE ? -1 : b);
    return result;
}

class Sources : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = patternBytes(50000);
        for (auto& b : bytes)
            if (b == 0xEE) b = 0xED;  // keep the marker unambiguous
        // Tests run in processes of their own, several at once, from more than one build.
        path = testsupport::tempName(std::string("loader_source_") +
                                     testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override {
        xm::closeSource();
        std::remove(path.c_str());
    }
    void openMemory() {
        xm::selectSource(bytes.data(), static_cast<std::uint32_t>(bytes.size()), XM_SOURCE_MEMORY);
        ASSERT_TRUE(xm::openSource());
    }
    void openFile() {
        xm::selectSource(path.c_str(), 0, XM_SOURCE_FILE);
        ASSERT_TRUE(xm::openSource());
    }
    int at(std::size_t i) const { return bytes[i]; }
    std::vector<int> range(std::size_t from, std::size_t n) const {
        std::vector<int> r;
        for (std::size_t i = from; i < from + n; ++i) r.push_back(i < bytes.size() ? bytes[i] : -1);
        return r;
    }

    std::vector<std::uint8_t> bytes;
    std::string path;
};

TEST_F(Sources, MemoryReadsAndSeeksAtTheEnd) {
    const std::int32_t n = static_cast<std::int32_t>(bytes.size());
    openMemory();
    EXPECT_EQ(readBytes(4), range(0, 4));
    xm::seekSource(n + 1, false);  // beyond the size: ignored
    EXPECT_EQ(readBytes(2), range(4, 2));
    xm::seekSource(-7, false);  // negative: ignored
    EXPECT_EQ(readBytes(1), range(6, 1));
    xm::seekSource(n, false);  // the size itself is a position
    EXPECT_EQ(readBytes(3), range(n, 3));
    xm::seekSource(-5, true);  // from n + 3 back to n - 2
    EXPECT_EQ(readBytes(4), range(n - 2, 4));
    // The position went on by 4 past the end; 3 back lands on the last byte.
    xm::seekSource(-3, true);
    EXPECT_EQ(readBytes(1), range(n - 1, 1));
    xm::seekSource(100, true);  // beyond the size: ignored
    xm::seekSource(-2, true);
    EXPECT_EQ(readBytes(1), range(n - 2, 1));
}

TEST_F(Sources, FileAcceptsAnyPositionThatIsNotNegative) {
    const std::int32_t n = static_cast<std::int32_t>(bytes.size());
    openFile();
    xm::seekSource(n + 100, false);
    EXPECT_EQ(readBytes(4), range(n + 100, 4));
    xm::seekSource(-105, true);  // back to n - 1
    EXPECT_EQ(readBytes(3), range(n - 1, 3));
    xm::seekSource(-1, false);
    EXPECT_EQ(readBytes(1), range(n + 2, 1));
}

TEST_F(Sources, FileReadsMatchMemoryReads) {
    const std::int32_t n = static_cast<std::int32_t>(bytes.size());
    // Sizes around the cache: within a block, across one boundary, across several, past the end.
    struct Op {
        bool seek;
        std::int32_t value;
    };
    std::vector<Op> ops;
    std::mt19937 random(11);
    for (int i = 0; i < 400; ++i) {
        switch (random() % 6) {
            case 0: ops.push_back({true, static_cast<std::int32_t>(random() % (n + 1))}); break;
            case 1: ops.push_back({true, static_cast<std::int32_t>(8192 * (random() % 7) - random() % 3)}); break;
            case 2: ops.push_back({false, static_cast<std::int32_t>(1 + random() % 16)}); break;
            case 3: ops.push_back({false, static_cast<std::int32_t>(1 + random() % 9000)}); break;
            case 4: ops.push_back({false, static_cast<std::int32_t>(8192 + random() % 30000)}); break;
            default: ops.push_back({false, static_cast<std::int32_t>(n - random() % 100)}); break;
        }
    }
    auto run = [&ops] {
        std::vector<std::vector<int>> results;
        for (const Op& op : ops) {
            if (op.seek)
                xm::seekSource(op.value, false);
            else
                results.push_back(readBytes(op.value));
        }
        return results;
    };
    openMemory();
    const auto fromMemory = run();
    xm::closeSource();
    openFile();
    const auto fromFile = run();
    ASSERT_EQ(fromMemory.size(), fromFile.size());
    for (std::size_t i = 0; i < fromMemory.size(); ++i) ASSERT_EQ(fromMemory[i], fromFile[i]) << "read " << i;
}

TEST_F(Sources, ReopeningStartsAtZero) {
    openFile();
    readBytes(9000);
    xm::closeSource();
    openFile();
    EXPECT_EQ(readBytes(3), range(0, 3));
    xm::closeSource();
    openMemory();
    readBytes(10);
    openMemory();
    EXPECT_EQ(readBytes(3), range(0, 3));
}

TEST_F(Sources, MissingFileAndResourceDoNotOpen) {
    const std::string missing = path + ".missing";
    xm::selectSource(missing.c_str(), 0, XM_SOURCE_FILE);
    EXPECT_FALSE(xm::openSource());
    xm::selectSource(reinterpret_cast<const void*>(std::uintptr_t(4242)), 0, 0);  // no such resource
    EXPECT_FALSE(xm::openSource());
    // Memory wins over file when both are asked for.
    xm::selectSource(bytes.data(), 8, XM_SOURCE_MEMORY | XM_SOURCE_FILE);
    ASSERT_TRUE(xm::openSource());
    std::vector<int> want = range(0, 8);
    want.push_back(-1);
    EXPECT_EQ(readBytes(9), want);
}

}  // namespace
