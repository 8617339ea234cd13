// Reading documents from real files: the choice of source, text mode, and the 82-byte reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "LineBlockCounter.h"
#include "TempFolder.h"
#include "document/BuiltinDocument.h"
#include "document/Document.h"

using Lines = std::vector<std::string>;

namespace {

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Counts line feeds. That equals the number of document lines only while no line exceeds 81 bytes
// with its line feed, and an unterminated last line is not counted.
std::size_t documentLinesIn(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(DocumentSource, NothingToOpenGivesTheBuiltInLines) {
    TempFolder folder;
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // let it be deduced. The folder is empty, so the search for readme.nfo fails too.
    for (const char* path : {static_cast<const char*>(nullptr), "", "missing.nfo"}) {
        loadDocument(path);
        ASSERT_EQ(documentLineCount(), builtinDocumentLineCount) << (path ? path : "null path");
        EXPECT_FALSE(document.linesFromFile);
        // Both sides are pointers, so this compares addresses: the document refers to the
        // constants themselves and holds no copies.
        for (std::size_t i = 0; i < builtinDocumentLineCount; ++i) EXPECT_EQ(documentLine(i), builtinDocumentLines[i]);
        EXPECT_STREQ(documentLine(124), "");
        releaseDocument();
        // Releasing brings the count back to 0, so the next path starts without a document.
        EXPECT_EQ(documentLineCount(), 0u);
    }
}

TEST(DocumentSource, ThePathComesFirstThenReadme) {
    TempFolder folder;
    const std::string named = folder.write("art.nfo", "named\n");
    folder.write("readme.nfo", "readme\n");
    EXPECT_EQ(loadLines(named.c_str()), (Lines{"named\n"}));
    EXPECT_EQ(loadLines("missing.nfo"), (Lines{"readme\n"}));
    EXPECT_EQ(loadLines(""), (Lines{"readme\n"}));
}

// On Linux a directory can be opened for reading and fails only when it is read. Taken for an
// opened file, it would give an empty document instead of passing on to the next source.
TEST(DocumentSource, ADirectoryFallsThroughLikeAMissingFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path / "sub");
    // A directory named readme.nfo falls through as well, to the built-in text.
    std::filesystem::create_directory(folder.path / "readme.nfo");
    loadDocument((folder.path / "sub").string().c_str());
    EXPECT_EQ(documentLineCount(), builtinDocumentLineCount);
    EXPECT_FALSE(document.linesFromFile);
    releaseDocument();

    // The directory has to go first, since a file of the same name can't be created beside it.
    std::filesystem::remove(folder.path / "readme.nfo");
    folder.write("readme.nfo", "readme\n");
    EXPECT_EQ(loadLines((folder.path / "sub").string().c_str()), (Lines{"readme\n"}));
}

TEST(DocumentSource, AReadErrorEndsTheDocumentWithWhatWasRead) {
    // This file opens but every read of it fails.
    const char* unreadable = "/proc/self/mem";
    // The file is specific to Linux. Reading starts at offset 0, which stands for address 0 of the
    // process, where nothing is mapped.
    if (!std::filesystem::exists(unreadable)) GTEST_SKIP() << "no file here that opens and fails to read";
    loadDocument(unreadable);
    // The choice of source ends with a successful open: a later read error gives a document of 0
    // lines marked as coming from a file, not the built-in text.
    EXPECT_EQ(documentLineCount(), 0u);
    EXPECT_TRUE(document.linesFromFile);
    releaseDocument();
}

TEST(DocumentSource, AnEmptyReadmeGivesAnEmptyDocumentNotTheBuiltInOne) {
    TempFolder folder;
    folder.write("readme.nfo", "");
    loadDocument("missing.nfo");
    EXPECT_EQ(documentLineCount(), 0u);
    // The count alone can't tell an empty file from no document at all; this flag can.
    EXPECT_TRUE(document.linesFromFile);
    releaseDocument();
}

TEST(DocumentTextMode, CarriageReturnLineFeedReadsAsLineFeed) {
    TempFolder folder;
    // The last line has no line feed in either file, and none is added to it.
    const Lines expected{"first line\n", "\n", "third\n", "last"};
    const std::string lf = folder.write("lf.nfo", "first line\n\nthird\nlast");
    const std::string crlf = folder.write("crlf.nfo", "first line\r\n\r\nthird\r\nlast");
    EXPECT_EQ(loadLines(lf.c_str()), expected);
    EXPECT_EQ(loadLines(crlf.c_str()), expected);
}

TEST(DocumentTextMode, OtherBytesPassUnchanged) {
    struct Case {
        const char* what;
        // The rows with a zero byte give the length explicitly, because a string built from the
        // literal alone would end at that byte. "\x1A" is split from "abc" since those letters
        // would otherwise be read as further hex digits.
        std::string bytes;
        Lines lines;
    };
    // 252 byte values in rising order. Zero, LF, CR and 0x1A are missing because reading treats
    // them specially; the rows below cover them.
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\n' && byte != '\r' && byte != 0x1A) everyByte += static_cast<char>(byte);
    // clang-format off
    const Case cases[] = {
        {"a lone CR stays", "a\rb\n", {"a\rb\n"}},
        {"only the CR next to the LF goes", "a\r\r\n", {"a\r\n"}},
        {"a CR at the very end stays", "end\r", {"end\r"}},
        {"LF CR is not a pair", "a\n\rb\n", {"a\n", "\rb\n"}},
        {"0x1A ends the text", "abc\ndef\x1Aghi\njkl\n", {"abc\n", "def"}},
        {"0x1A first gives nothing", "\x1A" "abc\n", {}},
        {"a CR before 0x1A stays", "ab\r\x1A\n", {"ab\r"}},
        {"a last line without LF is kept", "one\ntwo", {"one\n", "two"}},
        {"a zero byte ends the line's text", std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
        {"a zero byte first gives an empty line", std::string("\0x\ny\n", 5), {"", "y\n"}},
    };
    // clang-format on
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.write("case.nfo", c.bytes);
        EXPECT_EQ(loadLines(path.c_str()), c.lines) << c.what;
    }
    // Cut into reads of 81 bytes, every other byte value comes back exactly.
    const std::string path = folder.write("bytes.nfo", everyByte);
    const Lines lines = loadLines(path.c_str());
    std::string joined;
    // Where the cuts fall is left to the tests of long lines; here only the bytes and their order
    // count.
    for (const std::string& line : lines) joined += line;
    EXPECT_EQ(joined, everyByte);
}

// A read takes up to 81 bytes, line feed included, and the zero byte makes 82. With 80 visible
// bytes the line feed still fits; with 81 it is left for the next read and becomes a line of its
// own. 200 splits into 81, 81 and 38.
TEST(DocumentReads, LongLinesAreCutInto81BytePieces) {
    struct Case {
        std::size_t visible;
        Lines lines;
    };
    const Case cases[] = {
        {80, {repeat('x', 80) + "\n"}},
        {81, {repeat('x', 81), "\n"}},
        {82, {repeat('x', 81), "x\n"}},
        {162, {repeat('x', 81), repeat('x', 81), "\n"}},
        {200, {repeat('x', 81), repeat('x', 81), repeat('x', 38) + "\n"}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.write("long.nfo", repeat('x', c.visible) + "\n");
        EXPECT_EQ(loadLines(path.c_str()), c.lines) << c.visible << " visible bytes";
        // The pieces are the same with CR LF, so the CR goes before the bytes are counted: 80
        // visible bytes make 82 in the file and still one line.
        const std::string crlf = folder.write("long-crlf.nfo", repeat('x', c.visible) + "\r\n");
        EXPECT_EQ(loadLines(crlf.c_str()), c.lines) << c.visible << " visible bytes, CR LF";
    }
}

TEST(DocumentReads, AZeroByteDropsTheRestOfItsRead) {
    // 100 bytes with a zero at 10: the first read takes 81 bytes, of which 10 are kept.
    std::string bytes = repeat('a', 10) + std::string(1, '\0') + repeat('b', 89) + "\n";
    TempFolder folder;
    const std::string path = folder.write("zero.nfo", bytes);
    // The first read takes the 10 a's, the zero and 70 b's, and those b's are lost. The second
    // begins with the remaining 19 and the line feed, so reading resumes after the bytes taken,
    // not at the zero.
    EXPECT_EQ(loadLines(path.c_str()), (Lines{repeat('a', 10), repeat('b', 19) + "\n"}));
}

TEST(DocumentTextMode, PairsAndMarksAcrossTheReadBuffer) {
    // The raw file is read in large chunks; put the CR as the last byte of a chunk and its
    // partner as the first of the next, for every chunk size up to a few pages.
    TempFolder folder;
    // The CR stands at index `before`: with 4095 it is the last byte of the first 4096.
    for (std::size_t before : {4095u, 8191u, 511u, 1023u}) {
        const std::string head = repeat('x', before);
        Lines expected;
        for (std::size_t at = 0; at + 81 <= before; at += 81) expected.push_back(repeat('x', 81));
        // The remainders are 45, 10, 25 and 51, so the longest ending added below, "\rz\n", still
        // fits into the same piece. A size with a remainder of 79 or more would be cut once again
        // and need other expectations.
        const std::string tail = repeat('x', before % 81);

        // The CR can't be passed on before the next chunk is seen: here it must vanish, as its LF
        // comes first there.
        Lines pair = expected;
        pair.push_back(tail + "\n");
        pair.push_back("next\n");
        EXPECT_EQ(loadLines(folder.write("pair.nfo", head + "\r\nnext\n").c_str()), pair) << before;

        // The held CR is followed by the end mark, so it is kept while the mark and all after it
        // are dropped.
        Lines mark = expected;
        mark.push_back(tail + "\r");
        EXPECT_EQ(loadLines(folder.write("mark.nfo", head + "\r\x1Anot read\n").c_str()), mark) << before;

        // No byte follows at all, and the CR held back must still come out at the end of the file.
        Lines end = expected;
        end.push_back(tail + "\r");
        EXPECT_EQ(loadLines(folder.write("end.nfo", head + "\r").c_str()), end) << before;

        // Any other byte after the CR leaves both in place.
        Lines lone = expected;
        lone.push_back(tail + "\rz\n");
        EXPECT_EQ(loadLines(folder.write("lone.nfo", head + "\rz\n").c_str()), lone) << before;
    }
}

TEST(DocumentRelease, EveryFileBlockIsFreedOnceAndBuiltInLinesNever) {
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    const std::string path = folder.write("many.nfo", text);

    // Watching begins once the text and path are built and covers the array forms of new and
    // delete. The standard allocator uses the plain forms, so the test's own strings and vectors
    // don't enter the counts.
    lineblocks::startWatching();
    loadDocument(path.c_str());
    const std::size_t lines = documentLineCount();
    // Copied into a string before the release, after which the line's memory is gone. The check
    // keeps lines - 1 from wrapping when nothing was loaded.
    const std::string last = lines > 0 ? documentLine(lines - 1) : "";
    releaseDocument();
    lineblocks::stopWatching();
    EXPECT_EQ(lines, 300u);
    EXPECT_EQ(last, "line 299\n");
    // The lines share one block, not one each.
    EXPECT_EQ(lineblocks::allocated(82), 0u);
    EXPECT_EQ(lineblocks::allocated(LineStore::blockSize), 1u);
    EXPECT_TRUE(lineblocks::allFreedExactlyOnce());
    EXPECT_EQ(documentLineCount(), 0u);

    // Starting again clears the earlier records, so the counts below concern the built-in document
    // alone. It needs no block, and its release must not pass the constants to delete[].
    lineblocks::startWatching();
    loadDocument("missing.nfo");
    releaseDocument();
    lineblocks::stopWatching();
    EXPECT_EQ(lineblocks::allocated(82), 0u);
    EXPECT_EQ(lineblocks::allocated(LineStore::blockSize), 0u);
    EXPECT_EQ(lineblocks::freesOfBuiltinLines(), 0u);
    EXPECT_EQ(lineblocks::unknownFrees(), 0u);
    EXPECT_EQ(documentLineCount(), 0u);
}

TEST(DocumentRelease, RunningOutOfMemoryLeavesTheLinesSoFarToRelease) {
    // More lines than one block holds: the second block is refused.
    TempFolder folder;
    Lines written;
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        // The letter changes with the line number, so a line lost or out of place shows in the
        // comparison.
        written.push_back(std::string(50, static_cast<char>('a' + i % 26)) + "\n");
        text += written.back();
    }
    const std::string path = folder.write("many.nfo", text);

    lineblocks::startWatching();
    // This has to follow startWatching, which resets the limit. One array allocation succeeds and
    // the next throws; the counter then wraps around to its highest value, so later ones succeed
    // again.
    lineblocks::failAfter(1);
    EXPECT_THROW(loadDocument(path.c_str()), std::bad_alloc);
    const std::size_t kept = documentLineCount();
    Lines read;
    // The lines are copied out while the document still holds them, after the failed load and
    // before the release.
    for (std::size_t i = 0; i < kept; ++i) read.emplace_back(documentLine(i));
    releaseDocument();
    lineblocks::stopWatching();
    // The division rounds down: a line that doesn't fit whole goes to a new block instead of being
    // split, and that block is the one refused.
    EXPECT_EQ(kept, LineStore::blockSize / 52);  // 50 bytes, the line feed and the zero byte
    EXPECT_EQ(read, Lines(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(kept)));
    EXPECT_TRUE(lineblocks::allFreedExactlyOnce());
    EXPECT_EQ(documentLineCount(), 0u);
}

TEST(DocumentBounds, ReadingStopsAtTheLineBound) {
    TempFolder folder;
    // Empty lines: the line bound comes long before the input bound.
    const std::string path = folder.write("lines.nfo", std::string(maxDocumentLines + 10, '\n'));
    loadDocument(path.c_str());
    EXPECT_TRUE(document.linesFromFile);
    EXPECT_EQ(documentLineCount(), maxDocumentLines);
    EXPECT_STREQ(documentLine(maxDocumentLines - 1), "\n");
    releaseDocument();

    // One line feed fewer than the bound, plus an unterminated line, makes exactly
    // maxDocumentLines: the last permitted line is kept even without a line feed.
    const std::string just = folder.write("just.nfo", std::string(maxDocumentLines - 1, '\n') + "last");
    loadDocument(just.c_str());
    ASSERT_EQ(documentLineCount(), maxDocumentLines);
    EXPECT_STREQ(documentLine(maxDocumentLines - 1), "last");
    releaseDocument();
}

TEST(DocumentBounds, ReadingStopsAtTheInputBound) {
    TempFolder folder;
    // 2 GiB that take no disk: zero bytes, so every 81-byte read is a line of its own.
    const std::filesystem::path sparse = folder.path / "sparse.nfo";
    folder.write("sparse.nfo", "");
    // Growing the file fills it with zero bytes. The cast comes before the shift because 2 << 30
    // doesn't fit a 32-bit int.
    std::filesystem::resize_file(sparse, std::uintmax_t(2) << 30);
    loadDocument(sparse.string().c_str());
    // The division rounds up, since a last read cut short by the bound still gives a line.
    EXPECT_EQ(documentLineCount(), (maxDocumentInputBytes + 80) / 81);
    releaseDocument();

    // The bound falls inside a long last line: its 81-byte pieces up to the bound are kept.
    const std::string line = std::string(80, 'a') + "\n";
    std::string text = "abc\n";
    while (text.size() + line.size() + 100 <= maxDocumentInputBytes) text += line;
    // No line here is longer than 81 bytes with its line feed, so the line feeds give the index of
    // the first piece made of x's.
    const std::size_t fullLines = documentLinesIn(text);
    // The loop stops when another 81 bytes would leave fewer than 100, hence the range. The 300
    // x's are more than that, so the bound falls among them.
    const std::size_t left = maxDocumentInputBytes - text.size();  // 100 to 180
    loadDocument(folder.write("full.nfo", text + std::string(300, 'x') + "\n").c_str());
    Lines tail;
    for (std::size_t i = fullLines; i < documentLineCount(); ++i) tail.emplace_back(documentLine(i));
    Lines expected{std::string(81, 'x')};
    // The first 81 x's are whole in any case; the rest is split the same way. 100 bytes left give
    // pieces of 81 and 19, 180 give 81, 81 and 18.
    for (std::size_t rest = left - 81; rest > 0; rest -= std::min<std::size_t>(rest, 81))
        expected.push_back(std::string(std::min<std::size_t>(rest, 81), 'x'));
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(documentLine(fullLines - 1), line);
    releaseDocument();
}

TEST(DocumentReplace, AFileThatOpensReplacesTheDocumentAndOneThatDoesNotLeavesIt) {
    TempFolder folder;
    const std::string first = folder.write("first.nfo", "one\r\ntwo\n");
    // clang-format off
    const std::string second = folder.write("second.nfo", "three\x1a" "hidden\n");
    // clang-format on
    const std::string empty = folder.write("empty.nfo", "");
    folder.write("readme.nfo", "readme\n");
    std::filesystem::create_directory(folder.path / "sub");

    // Watching starts before the first load, so the block of the document that is replaced later
    // is on record too.
    lineblocks::startWatching();
    loadDocument("missing.nfo");
    ASSERT_EQ(documentLines(), (Lines{"readme\n"}));
    // Nothing falls back on a drop: the file itself, by the start-up rules, or no change.
    for (const std::string& unopenable :
         {std::string("missing.nfo"), std::string(""), (folder.path / "sub").string()}) {
        // The document already shows readme.nfo, so falling back to it would leave the same lines;
        // only the false result tells that nothing was loaded.
        EXPECT_FALSE(replaceDocument(unopenable.c_str())) << unopenable;
        EXPECT_EQ(documentLines(), (Lines{"readme\n"})) << unopenable;
    }
    EXPECT_FALSE(replaceDocument(nullptr));
    EXPECT_TRUE(replaceDocument(first.c_str()));
    EXPECT_EQ(documentLines(), (Lines{"one\n", "two\n"}));
    EXPECT_TRUE(replaceDocument(second.c_str()));
    EXPECT_EQ(documentLines(), (Lines{"three"}));
    // An empty file does open, so it replaces the document and leaves 0 lines, unlike a path that
    // can't be opened.
    EXPECT_TRUE(replaceDocument(empty.c_str()));
    EXPECT_EQ(documentLineCount(), 0u);
    EXPECT_TRUE(document.linesFromFile);
    releaseDocument();
    lineblocks::stopWatching();
    EXPECT_EQ(lineblocks::allocated(82), 0u);
    // Three replacements and one release: each earlier document's memory must have been freed when
    // its successor took over, and not again at the end.
    EXPECT_TRUE(lineblocks::allFreedExactlyOnce());
}

TEST(DocumentReplace, ADropIsReadByTheRulesItIsGivenAsTheStartsFileIs) {
    TempFolder folder;
    // A tab, then a full block in UTF-8 (three bytes); then one in code page 437, a stray byte in
    // UTF-8, so that only --utf8 decodes the first.
    const std::string path = folder.write("art.nfo", "\t\xE2\x96\x88\n\t\xDB\n");
    struct Case {
        const char* what;
        ReadingRules rules;
        Lines lines;
    };
    // With --utf8 the three bytes become 0xDB, and the stray 0xDB of the second line passes as it
    // is, so both lines come out alike. With --cp437 the three bytes remain three glyphs. A tab in
    // the first column becomes 4 or 2 spaces, and stays a tab byte when no width is set.
    const Case cases[] = {
        {"a plain start: detected, the tab one cell", {}, {"\t\xE2\x96\x88\n", "\t\xDB\n"}},
        {"--utf8 --tabs 4", {DocumentEncoding::Utf8, 4}, {"    \xDB\n", "    \xDB\n"}},
        {"--cp437 --tabs 2", {DocumentEncoding::Cp437, 2}, {"  \xE2\x96\x88\n", "  \xDB\n"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadLines(path.c_str(), c.rules), c.lines) << c.what << ": at start";
        // The folder has no readme.nfo, so this loads the built-in text, and the lines compared
        // afterwards can only come from the replacement.
        loadDocument("missing.nfo");
        ASSERT_TRUE(replaceDocument(path.c_str(), c.rules)) << c.what;
        EXPECT_EQ(documentLines(), c.lines) << c.what << ": dropped";
        releaseDocument();
    }
}

TEST(DocumentReplace, TheBuiltInLinesAreNeverFreedAndRunningOutOfMemoryKeepsTheDocument) {
    TempFolder folder;
    const std::string path = folder.write("art.nfo", "a\nb\nc\n");
    lineblocks::startWatching();
    loadDocument("missing.nfo");
    ASSERT_EQ(documentLineCount(), builtinDocumentLineCount);
    // Refused: the block the lines are read into, or the one they are fitted into at the end.
    for (const std::size_t successes : {0u, 1u}) {
        // Set anew in each round: 0 refuses the first array allocation of the replacement, 1 lets
        // it through and refuses the second.
        lineblocks::failAfter(successes);
        EXPECT_THROW(replaceDocument(path.c_str()), std::bad_alloc) << successes;
        EXPECT_EQ(documentLineCount(), builtinDocumentLineCount);
        // An address comparison: the document still refers to the original constants after the
        // failure.
        EXPECT_EQ(documentLine(0), builtinDocumentLines[0]);
    }
    lineblocks::failAfter(SIZE_MAX);
    // The two failed attempts must leave a state from which the same file can still be loaded.
    EXPECT_TRUE(replaceDocument(path.c_str()));
    EXPECT_EQ(documentLines(), (Lines{"a\n", "b\n", "c\n"}));
    releaseDocument();
    lineblocks::stopWatching();
    EXPECT_EQ(lineblocks::freesOfBuiltinLines(), 0u);
    EXPECT_EQ(lineblocks::unknownFrees(), 0u);
    // This includes the block that was granted in the second failed attempt, which has to be freed
    // although no document ever took it over.
    EXPECT_TRUE(lineblocks::allFreedExactlyOnce());
}
