#pragma once

#include "KeyStore.h"

#include <filesystem>

// Keeps each key as "<tag>.pem" in one folder, by default the user's config folder
// ($XDG_CONFIG_HOME/Velmora, else ~/.config/Velmora). A key file is created with mode 0600 from the
// start (never widened and narrowed afterwards) and appears whole or not at all; the folder, when this
// store makes it, gets mode 0700.
class FileKeyStore : public KeyStore {
public:
    explicit FileKeyStore(std::filesystem::path directory = defaultDirectory());

    static std::filesystem::path defaultDirectory();

    const std::filesystem::path& directory() const { return m_directory; }
    // Tags name files, so only letters, digits, '.', '-' and '_' are taken, and no leading '.';
    // anything else throws std::invalid_argument.
    std::filesystem::path pathForTag(const std::string& tag) const;

    std::optional<std::string> loadPrivateKeyPEM(const std::string& tag) override;
    void storeNewPrivateKeyPEM(const std::string& tag, const std::string& pem) override;

private:
    std::filesystem::path m_directory;
};
