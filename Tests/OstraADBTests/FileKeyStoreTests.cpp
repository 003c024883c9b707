#include "ADBKeyTestSupport.h"
#include "ADBTestSupport.h"
#include "OstraADB/ADBAuthManager.h"
#include "OstraADB/ADBError.h"
#include "OstraADB/FileKeyStore.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace ADBTestSupport;
using namespace ADBKeyTestSupport;

namespace {

const std::string tag = "com.pellavine.adb.privatekey";

mode_t permissions(const std::filesystem::path& path)
{
    struct stat info { };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Restores the process umask when the test ends.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

TEST(FileKeyStoreTest, DefaultDirectoryFollowsTheConfigHome)
{
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(FileKeyStore::defaultDirectory(), "/somewhere/config/Velmora");
    }
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
        ScopedEnvironment home("HOME", "/home/someone");
        EXPECT_EQ(FileKeyStore::defaultDirectory(), "/home/someone/.config/Velmora");
    }
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
        ScopedEnvironment home("HOME", "/home/someone");
        EXPECT_EQ(FileKeyStore::defaultDirectory(), "/home/someone/.config/Velmora");
    }
}

TEST(FileKeyStoreTest, KeyFileIsNamedAfterTheTag)
{
    const FileKeyStore store("/config/Velmora");
    EXPECT_EQ(store.pathForTag(tag), "/config/Velmora/com.pellavine.adb.privatekey.pem");
    for (const char* unusable : { "", ".hidden", "../escape", "a/b", "with space", "new\nline" }) {
        SCOPED_TRACE(unusable);
        EXPECT_THROW(store.pathForTag(unusable), std::invalid_argument);
    }
}

TEST(FileKeyStoreTest, MissingKeyIsNothing)
{
    TemporaryDirectory folder;
    FileKeyStore store(folder.path() / "Velmora");
    EXPECT_EQ(store.loadPrivateKeyPEM(tag), std::nullopt);
}

TEST(FileKeyStoreTest, StoresTheKeyWithOwnerOnlyModesWhateverTheUmask)
{
    TemporaryDirectory folder;
    const std::filesystem::path directory = folder.path() / "config" / "Velmora";
    FileKeyStore store(directory);
    {
        // With nothing masked a mode fixed afterwards by chmod would show as wider; ours is 0600 from the
        // start.
        ScopedUmask noMask(0);
        store.storeNewPrivateKeyPEM(tag, testPrivateKeyPEM);
    }
    EXPECT_EQ(permissions(store.pathForTag(tag)), 0600u);
    EXPECT_EQ(permissions(directory), 0700u);
    EXPECT_EQ(readFile(store.pathForTag(tag)), testPrivateKeyPEM);
    EXPECT_EQ(store.loadPrivateKeyPEM(tag), std::string(testPrivateKeyPEM));

    // Only the key file is left: the temporary one it was written to is gone.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        files.push_back(entry.path());
    EXPECT_EQ(files, std::vector { store.pathForTag(tag) });
}

TEST(FileKeyStoreTest, NeverReplacesAStoredKey)
{
    TemporaryDirectory folder;
    FileKeyStore store(folder.path());
    store.storeNewPrivateKeyPEM(tag, testPrivateKeyPEM);
    EXPECT_THROW(store.storeNewPrivateKeyPEM(tag, "another key"), std::system_error);
    EXPECT_EQ(store.loadPrivateKeyPEM(tag), std::string(testPrivateKeyPEM));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(FileKeyStoreTest, SomethingOtherThanAKeyFileCannotBeLoaded)
{
    TemporaryDirectory folder;
    FileKeyStore store(folder.path());
    std::filesystem::create_directory(store.pathForTag(tag));
    EXPECT_THROW(store.loadPrivateKeyPEM(tag), std::runtime_error);

    FileKeyStore other(folder.path() / "other");
    std::filesystem::create_directory(other.directory());
    std::ofstream(other.pathForTag(tag)) << std::string(100 * 1024, 'A');
    EXPECT_THROW(other.loadPrivateKeyPEM(tag), std::runtime_error);
}

TEST(FileKeyStoreTest, AuthManagerCreatesItsKeyFileOnceAndReusesIt)
{
    TemporaryDirectory folder;
    const std::filesystem::path directory = folder.path() / "Velmora";
    const ADBAuthManager first(std::make_shared<FileKeyStore>(directory), &testIdentity);
    const std::vector<uint8_t> payload = first.getPublicKeyPayload();

    const std::filesystem::path keyFile = directory / "com.pellavine.adb.privatekey.pem";
    ASSERT_TRUE(std::filesystem::is_regular_file(keyFile));
    EXPECT_EQ(permissions(keyFile), 0600u);
    const std::string pem = readFile(keyFile);
    EXPECT_TRUE(pem.starts_with("-----BEGIN PRIVATE KEY-----"));

    // A later run, here a fresh manager and store, finds the same key and leaves the file alone.
    const ADBAuthManager later(std::make_shared<FileKeyStore>(directory), &testIdentity);
    EXPECT_EQ(later.getPublicKeyPayload(), payload);
    EXPECT_EQ(readFile(keyFile), pem);
    const std::vector<uint8_t> token(20, 0x5A);
    EXPECT_TRUE(verifiesAsSHA1Digest(later.getOrCreatePrivateKey().get(), token, first.sign(token)));
}

TEST(FileKeyStoreTest, UnreadableKeyFileFailsWithoutBeingReplaced)
{
    TemporaryDirectory folder;
    FileKeyStore store(folder.path());
    store.storeNewPrivateKeyPEM(tag, "garbage");
    const ADBAuthManager manager(std::make_shared<FileKeyStore>(folder.path()), &testIdentity);
    EXPECT_THROW(manager.getPublicKeyPayload(), ADBError);
    EXPECT_EQ(readFile(store.pathForTag(tag)), "garbage");
}

TEST(FileKeyStoreTest, DefaultManagerKeepsItsKeyInTheUsersConfigFolder)
{
    TemporaryDirectory folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().c_str());
    const ADBAuthManager manager;
    const std::vector<uint8_t> payload = manager.getPublicKeyPayload();
    const std::filesystem::path keyFile = folder.path() / "Velmora" / "com.pellavine.adb.privatekey.pem";
    ASSERT_TRUE(std::filesystem::is_regular_file(keyFile));
    EXPECT_EQ(permissions(keyFile), 0600u);
    EXPECT_EQ(ADBAuthManager().getPublicKeyPayload(), payload);
}

TEST(FileKeyStoreTest, ManagersCreatingTheKeyTogetherEndWithTheSameKey)
{
    TemporaryDirectory folder;
    std::vector<uint8_t> payloads[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&, i] {
            const ADBAuthManager manager(std::make_shared<FileKeyStore>(folder.path()), &testIdentity);
            payloads[i] = manager.getPublicKeyPayload();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(payloads[0].empty());
    EXPECT_EQ(payloads[0], payloads[1]);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}
