/*
 * Streams objects between an MTPClient and a simulated phone whose transport moves data in 64 KiB
 * chunks. It covers downloads into a callback or a file and uploads from a file or a pull-style
 * source, along with progress reports, stop tokens and failures. The fixture adds one storage
 * holding a 1 MiB + 123 byte file and opens session 1, so every test starts with the counter at 2.
 * Each test also gets its own empty temporary folder, where files are checked for being replaced
 * only on completion and for leaving no partial file behind.
 */
#include "MTPClientTestSupport.h"

#include <Fixtures/SimulatedMTPResponder.h>
#include <OstraMTP/MTPOperationCancelled.h>
#include <fstream>
#include <random>

using Bytes = std::vector<std::uint8_t>;
using Fault = SimulatedMTPResponder::Fault;
using Reports = std::vector<std::pair<std::int64_t, std::int64_t>>;

namespace {

constexpr std::uint32_t root = 0xFFFFFFFF;
constexpr std::size_t chunk = 64 * 1024;

// Produces deterministic bytes from a linear congruential generator. The 32-bit state wraps on
// overflow and each byte is bits 16 to 23 of it, so the same size and seed always give the same
// content.
Bytes pattern(std::size_t size, std::uint8_t seed = 3)
{
    Bytes bytes(size);
    std::uint32_t state = seed;
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = std::uint8_t(state >> 16);
    }
    return bytes;
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Counts a folder's entries, so a test can see whether a transfer left a partial or temporary file
// behind.
std::size_t entriesIn(const std::filesystem::path& folder)
{
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Progress must only grow, never pass its total, and end at (size, size).
void expectProgressTo(const Reports& reports, std::int64_t size)
{
    ASSERT_FALSE(reports.empty());
    // Starting below zero lets a first report of 0 pass the growth check.
    std::int64_t last = -1;
    for (const auto& [done, total] : reports) {
        EXPECT_GE(done, last);
        EXPECT_LE(done, total);
        last = done;
    }
    EXPECT_EQ(reports.back(), std::make_pair(size, size));
}

} // namespace

class MTPClientStreamingTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_storage = m_phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        m_video = m_phone.addFile(m_storage, root, "clip.mp4", m_videoBytes);
        m_transport = m_phone.makeTransport();
        m_transport->setChunkSize(chunk);
        m_client = std::make_unique<MTPClient>(m_transport);
        m_client->openSession(1);
        // The process ID and test name keep the folders of parallel runs and of different tests
        // apart. remove_all first clears whatever an earlier run left there.
        m_folder = std::filesystem::temp_directory_path()
            / ("mtp-streaming-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Built when the fixture is constructed, before SetUp hands it to the simulated phone as the
    // content of clip.mp4.
    const Bytes m_videoBytes = pattern(1024 * 1024 + 123);
    SimulatedMTPResponder m_phone;
    std::uint32_t m_storage = 0, m_video = 0;
    std::shared_ptr<MockMTPTransport> m_transport;
    std::unique_ptr<MTPClient> m_client;
    std::filesystem::path m_folder;
};

TEST_F(MTPClientStreamingTests, downloadArrivesInChunksWithProgress)
{
    Bytes received;
    std::size_t chunks = 0, largest = 0;
    Reports reports;
    const std::uint64_t size = m_client->getObject(
        m_video,
        [&](std::span<const std::uint8_t> bytes) {
            received.insert(received.end(), bytes.begin(), bytes.end());
            largest = std::max(largest, bytes.size());
            ++chunks;
        },
        [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    EXPECT_EQ(size, m_videoBytes.size());
    EXPECT_EQ(received, m_videoBytes);
    // The object is 1,048,576 + 123 = 1,048,699 bytes, and the sink receives the payload in
    // chunk-sized pieces. That gives 16 full 65,536-byte pieces plus one of 123, 17 in all, and a
    // first progress report of (65,536, 1,048,699).
    EXPECT_EQ(largest, chunk);
    EXPECT_EQ(chunks, 17u);
    expectProgressTo(reports, std::int64_t(m_videoBytes.size()));
    EXPECT_EQ(reports.front(), std::make_pair(std::int64_t(chunk), std::int64_t(m_videoBytes.size())));
}

TEST_F(MTPClientStreamingTests, objectWithoutAnExactLengthIsReadToTheEndOfItsTransfer)
{
    // The simulated phone sends its data container without an exact length, so the client must
    // read until the transfer ends rather than count down a length.
    m_phone.setUnknownObjectDataLength(true);
    Reports reports;
    Bytes received;
    const auto sink = [&](std::span<const std::uint8_t> bytes) {
        received.insert(received.end(), bytes.begin(), bytes.end());
    };
    const auto progress = [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); };
    EXPECT_EQ(m_client->getObject(m_video, sink, progress, {}, 5'000'000'000), m_videoBytes.size());
    EXPECT_EQ(received, m_videoBytes);
    // The listed size stands in for the total the container cannot give.
    EXPECT_EQ(reports.front(), std::make_pair(std::int64_t(chunk), std::int64_t(5'000'000'000)));

    // Without a listed size the total follows what has arrived.
    reports.clear();
    received.clear();
    m_client->getObject(m_video, sink, progress);
    EXPECT_EQ(received, m_videoBytes);
    expectProgressTo(reports, std::int64_t(m_videoBytes.size()));

    // An object whose size is an exact multiple of the chunk size still ends with its transfer.
    const std::uint32_t even = m_phone.addFile(m_storage, root, "even.bin", pattern(4 * chunk));
    // The object is 4 × 65,536 = 262,144 bytes, exactly four whole chunks. The download of the
    // video that follows checks that no bytes of this transfer were taken as part of the next
    // exchange.
    EXPECT_EQ(m_client->getObject(even), pattern(4 * chunk));
    EXPECT_EQ(m_client->getObject(m_video), m_videoBytes) << "the next exchange is in step";
}

TEST_F(MTPClientStreamingTests, downloadToAFileReplacesItOnlyWhenComplete)
{
    const std::filesystem::path destination = m_folder / "clip.mp4";
    writeFile(destination, Bytes { 'o', 'l', 'd' });
    Reports reports;
    EXPECT_EQ(m_client->getObject(m_video, destination,
                  [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); }),
        m_videoBytes.size());
    EXPECT_EQ(readFile(destination), m_videoBytes);
    expectProgressTo(reports, std::int64_t(m_videoBytes.size()));
    // Only one entry remains: the finished download took the old file's place and left no
    // temporary file beside it.
    EXPECT_EQ(entriesIn(m_folder), 1u);
}

TEST_F(MTPClientStreamingTests, failedDownloadLeavesTheOldFileAndNoPartialOne)
{
    const std::filesystem::path destination = m_folder / "clip.mp4";
    const Bytes old { 'o', 'l', 'd' };
    // The truncated container's message counts 1,048,711 bytes received, which is the
    // 1,048,699-byte object plus its 12-byte header. Each fault is set for GetObject just before
    // the download that meets it.
    const std::pair<Fault, const char*> rows[] = {
        { Fault::errorResponse, "MTP Transport error: GetObject failed: 0x2002" },
        { Fault::truncatedContainer,
            "MTP Transport error: MTP container ended after 1048711 of 1048719 bytes" },
        { Fault::missingResponse, "MTP USB read/write operation timed out." },
    };
    for (const auto& [fault, text] : rows) {
        writeFile(destination, old);
        m_phone.injectFault(MTPOperationCode::getObject, fault);
        EXPECT_EQ(errorText([&] { m_client->getObject(m_video, destination); }), text);
        EXPECT_EQ(readFile(destination), old);
        EXPECT_EQ(entriesIn(m_folder), 1u) << text;
        // Reopening the transport between rows gives the next download a fresh exchange.
        m_transport->close();
        m_transport->open();
    }
    // A destination in a missing folder is a local file error, raised before the phone is asked.
    const std::size_t commands = m_phone.commands().size();
    EXPECT_THROW(
        m_client->getObject(m_video, m_folder / "missing" / "clip.mp4"), std::filesystem::filesystem_error);
    EXPECT_EQ(m_phone.commands().size(), commands);
}

TEST_F(MTPClientStreamingTests, stopRequestCancelsADownload)
{
    const std::filesystem::path destination = m_folder / "clip.mp4";
    std::stop_source stop;
    std::size_t reports = 0;
    EXPECT_THROW(m_client->getObject(
                     m_video, destination,
                     [&](std::int64_t, std::int64_t) {
                         // The third progress report requests the stop, and the download then ends
                         // with MTPOperationCancelled. The destination did not exist before, and
                         // no file, not even a partial one, is left.
                         if (++reports == 3) stop.request_stop();
                     },
                     stop.get_token()),
        MTPOperationCancelled);
    EXPECT_EQ(reports, 3u);
    EXPECT_EQ(entriesIn(m_folder), 0u);

    // Stopped before it starts: nothing is asked of the phone.
    const std::size_t commands = m_phone.commands().size();
    // The token is already stopped, so the cancel comes before any command reaches the phone, and
    // the command count stays the same.
    EXPECT_THROW(m_client->getObject(
                     m_video, [](std::span<const std::uint8_t>) {}, {}, stop.get_token()),
        MTPOperationCancelled);
    EXPECT_EQ(m_phone.commands().size(), commands);
}

TEST_F(MTPClientStreamingTests, uploadFromAFileStreamsInChunks)
{
    const Bytes content = pattern(700'000, 11);
    const std::filesystem::path file = m_folder / "song.flac";
    writeFile(file, content);
    Reports reports;
    const std::uint32_t handle = m_client->sendObject(file, "song.flac", root, m_storage,
        [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });
    EXPECT_EQ(m_phone.object(handle)->content, content);
    EXPECT_EQ(m_phone.object(handle)->name, "song.flac");
    expectProgressTo(reports, 700'000);
    // One report per chunk the transport wrote: the container is the object plus 12 header bytes.
    EXPECT_EQ(reports.size(), (700'000 + 12 + chunk - 1) / chunk);
    // The first transport chunk also carries the 12 header bytes, so its report is 65,524. 700,012
    // bytes over 65,536-byte chunks make 11 reports in all.
    EXPECT_EQ(reports.front(), std::make_pair(std::int64_t(chunk - 12), std::int64_t(700'000)));
    EXPECT_TRUE(m_phone.violations().empty());
}

TEST_F(MTPClientStreamingTests, uploadFromASourceIsPulledChunkByChunk)
{
    const Bytes content = pattern(300'000, 5);
    std::size_t offset = 0, largestAsk = 0, calls = 0;
    const MTPClient::ObjectSource source = [&](std::span<std::uint8_t> buffer) {
        largestAsk = std::max(largestAsk, buffer.size());
        ++calls;
        // Hands out at most 1000 bytes a call, as a slow reader would.
        const std::size_t count = std::min({ buffer.size(), content.size() - offset, std::size_t(1000) });
        std::copy_n(content.begin() + std::ptrdiff_t(offset), count, buffer.begin());
        offset += count;
        return count;
    };
    const std::uint32_t handle = m_client->sendObject(source, content.size(), "data.bin", root, m_storage);
    EXPECT_EQ(m_phone.object(handle)->content, content);
    // The client never asks the source for more than one chunk at a time.
    EXPECT_LE(largestAsk, chunk);
    // 300 calls, plus one more wherever a chunk boundary cut a call short.
    EXPECT_GE(calls, 300u);
    // 300,000 bytes at 1000 per call need 300 calls. 300,012 bytes span five chunks, with four
    // boundaries between them, so at most 305 calls are made.
    EXPECT_LE(calls, 300u + (300'000 + 12) / chunk + 1);
}

TEST_F(MTPClientStreamingTests, uploadFailuresAreClearAndSendNothingWhenFoundEarly)
{
    const std::size_t commands = m_phone.commands().size();
    EXPECT_THROW(m_client->sendObject(m_folder / "absent.txt", "absent.txt", root, m_storage),
        std::filesystem::filesystem_error);
    EXPECT_THROW(
        m_client->sendObject(m_folder, "folder", root, m_storage), std::filesystem::filesystem_error);
    EXPECT_EQ(m_phone.commands().size(), commands);
    // Still 2, the value SetUp's OpenSession left: both file errors were raised before any
    // transaction ID was taken.
    EXPECT_EQ(m_client->transactionIDCounter(), 2u);
}

TEST_F(MTPClientStreamingTests, sourceThatEndsEarlyFailsTheUpload)
{
    std::size_t given = 0;
    const auto shortSource = [&](std::span<std::uint8_t> buffer) {
        // Hands out 100 bytes in total, then 0 on every later call, without writing to the buffer.
        // The client reports the shortfall against the declared 1000 bytes and leaves no cut.bin
        // on the phone.
        const std::size_t count = std::min<std::size_t>(buffer.size(), 100 - given);
        given += count;
        return count;
    };
    EXPECT_EQ(errorText([&] { m_client->sendObject(shortSource, 1000, "cut.bin", root, m_storage); }),
        "MTP Transport error: The data for cut.bin ended after 100 of 1000 bytes");
    EXPECT_FALSE(m_phone.find(m_storage, "cut.bin"));
}

TEST_F(MTPClientStreamingTests, stopRequestCancelsAnUpload)
{
    const Bytes content = pattern(500'000);
    std::stop_source stop;
    std::size_t offset = 0;
    const MTPClient::ObjectSource source = [&](std::span<std::uint8_t> buffer) {
        const std::size_t count = std::min(buffer.size(), content.size() - offset);
        offset += count;
        // The stop is requested once more than 100,000 bytes have been pulled. The upload then
        // ends unfinished, and the phone keeps no object.
        if (offset > 100'000) stop.request_stop();
        return count;
    };
    EXPECT_THROW(
        m_client->sendObject(source, content.size(), "stopped.bin", root, m_storage, {}, stop.get_token()),
        MTPOperationCancelled);
    EXPECT_LT(offset, content.size());
    EXPECT_FALSE(m_phone.find(m_storage, "stopped.bin"));
}

TEST_F(MTPClientStreamingTests, uploadedAndDownloadedFilesMatchAtManySizes)
{
    // With 512-byte chunks the sizes sit around chunk edges. 500 bytes plus the 12-byte header
    // fill exactly one chunk, 499 falls one byte short of that, 512 is one whole chunk of payload,
    // and 0 is an empty object.
    m_transport->setChunkSize(512);
    // A fixed seed keeps each size's content the same on every run.
    std::mt19937 random(7);
    for (std::size_t size : { 0, 1, 499, 500, 511, 512, 513, 1024, 5000 }) {
        const Bytes content = pattern(size, std::uint8_t(random()));
        const std::filesystem::path up = m_folder / ("up-" + std::to_string(size));
        writeFile(up, content);
        const std::uint32_t handle = m_client->sendObject(up, "f" + std::to_string(size), root, m_storage);
        const std::filesystem::path down = m_folder / ("down-" + std::to_string(size));
        EXPECT_EQ(m_client->getObject(handle, down), size);
        EXPECT_EQ(readFile(down), content) << size;
    }
}
