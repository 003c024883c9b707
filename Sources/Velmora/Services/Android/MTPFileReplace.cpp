#include "MTPFileReplace.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Android/MTPFolderReader.h"
#include "Services/Android/PhoneFolderNames.h"

#include <OstraMTP/MTPTransportError.h>

#include <algorithm>
#include <exception>

namespace {

// A look that fails, or a step whose answer is lost, is tried again a few times: the next look tells
// what the last step did. A phone that is gone fails each at once.
constexpr int settleRounds = 3;

} // namespace

MTPFileReplace::MTPFileReplace(
    MTPFolderReader& reader, std::uint32_t storageID, std::uint32_t folder, Names names)
    : m_reader(reader)
    , m_storageID(storageID)
    , m_folder(folder)
    , m_names(std::move(names))
{
}

void MTPFileReplace::run(const Replaced& replaced, const Send& send, bool& settled)
{
    settled = false;
    std::uint32_t made = 0;
    try {
        made = send(m_names.temporaryName);
        if (made == 0) {
            const std::optional<std::uint32_t> found = look().temporary;
            if (!found)
                throw VelmoraError::fileIOError(QStringLiteral("The phone did not keep the upload of %1")
                                                    .arg(QString::fromStdString(m_names.name)));
            made = *found;
        }
    } catch (...) {
        if (settleBrokenOff(std::nullopt, settled))
            return;
        throw;
    }
    std::optional<std::uint32_t> existing;
    try {
        existing = replaced();
    } catch (...) {
        // Nothing was renamed: what holds the name keeps it, and the new file goes.
        removeCopy(made, m_names.temporaryName);
        settled = !m_leftovers;
        throw;
    }
    try {
        if (existing) {
            m_reader.rename(*existing, m_names.asideName);
            m_reader.rename(made, m_names.name);
            m_reader.remove(*existing);
        } else {
            m_reader.rename(made, m_names.name);
        }
    } catch (...) {
        if (settleBrokenOff(made, settled))
            return;
        throw;
    }
    settled = true;
}

bool MTPFileReplace::settleBrokenOff(std::optional<std::uint32_t> uploaded, bool& settled)
{
    // What failed without an answer may have been done all the same: the phone's names tell. A step the
    // phone refused was not done, and the new file does not take the name after it.
    bool refused = false;
    try {
        throw;
    } catch (const MTPTransportError& error) {
        refused = error.responseCode().has_value();
    } catch (...) {
    }
    qCInfo(DiagnosticsLogger::shared().mtp, "The replace of %s broke off; looking at the phone",
        m_names.name.c_str());
    const Outcome outcome = settle(uploaded, !refused);
    settled = outcome != Outcome::unsettled && !m_leftovers;
    return outcome == Outcome::replaced;
}

MTPFileReplace::Outcome MTPFileReplace::settle(std::optional<std::uint32_t> newFile, bool mayFinish)
{
    m_leftovers = false;
    m_foundCopies = false;
    m_forwardFailed = !mayFinish;
    for (int round = 0; round < settleRounds; ++round) {
        try {
            return settleOnce(newFile);
        } catch (const std::exception& error) {
            qCWarning(DiagnosticsLogger::shared().mtp, "Could not settle the replace of %s: %s",
                m_names.name.c_str(), error.what());
        }
    }
    return Outcome::unsettled;
}

MTPFileReplace::Outcome MTPFileReplace::settleOnce(std::optional<std::uint32_t> newFile)
{
    const Found found = look();
    m_foundCopies = m_foundCopies || found.aside || found.temporary;
    const auto isNewFile = [&](const std::optional<std::uint32_t>& handle) {
        return handle && newFile && *handle == *newFile;
    };
    if (found.aside && !found.name) {
        if (isNewFile(found.temporary) && !m_forwardFailed) {
            // The whole new file takes the name the old one left.
            try {
                m_reader.rename(*found.temporary, m_names.name);
            } catch (...) {
                m_forwardFailed = true; // the next look tells whether it was done
                throw;
            }
            removeCopy(*found.aside, m_names.asideName);
            return Outcome::replaced;
        }
        m_reader.rename(*found.aside, m_names.name);
        qCInfo(DiagnosticsLogger::shared().mtp, "%s has its name again", m_names.name.c_str());
        if (found.temporary)
            removeCopy(*found.temporary, m_names.temporaryName);
        return Outcome::kept;
    }
    if (found.name) {
        // The name holds a file: the hidden copies are no longer the only ones of anything.
        if (found.aside)
            removeCopy(*found.aside, m_names.asideName);
        if (found.temporary)
            removeCopy(*found.temporary, m_names.temporaryName);
    } else if (found.temporary) {
        if (isNewFile(found.temporary)) {
            m_reader.rename(*found.temporary, m_names.name);
            return Outcome::replaced;
        }
        // Maybe cut off, and nothing holds the name: neither put in its place nor deleted, and looked
        // at again the next time.
        qCWarning(DiagnosticsLogger::shared().mtp, "%s stays on the phone with nothing named %s",
            m_names.temporaryName.c_str(), m_names.name.c_str());
        m_leftovers = true;
    }
    return isNewFile(found.name) ? Outcome::replaced : Outcome::kept;
}

void MTPFileReplace::removeCopy(std::uint32_t handle, const std::string& name)
{
    try {
        m_reader.remove(handle);
    } catch (const std::exception& error) {
        // Hidden, and the name holds a file: a later settle() removes it.
        qCInfo(DiagnosticsLogger::shared().mtp, "Could not remove %s from the phone: %s", name.c_str(),
            error.what());
        m_leftovers = true;
    }
}

std::optional<std::uint32_t> MTPFileReplace::folderAt(
    MTPFolderReader& reader, std::uint32_t storageID, std::uint32_t top, const QStringList& names)
{
    std::uint32_t folder = top;
    for (const QString& name : names) {
        const MTPFolderReader::Contents contents = reader.contents(storageID, folder);
        if (contents.undescribed)
            std::rethrow_exception(contents.undescribed);
        const auto isFolderNamed = [&](const MTPFolderReader::Entry& entry, bool exactly) {
            return entry.isDirectory
                && (exactly ? entry.name == name : PhoneFolderNames::isSameName(entry.name, name));
        };
        auto found = std::find_if(contents.entries.begin(), contents.entries.end(),
            [&](const MTPFolderReader::Entry& entry) { return isFolderNamed(entry, true); });
        if (found == contents.entries.end())
            found = std::find_if(contents.entries.begin(), contents.entries.end(),
                [&](const MTPFolderReader::Entry& entry) { return isFolderNamed(entry, false); });
        if (found == contents.entries.end())
            return std::nullopt;
        folder = found->handle;
    }
    return folder;
}

MTPFileReplace::Found MTPFileReplace::look()
{
    const MTPFolderReader::Contents contents = m_reader.contents(m_storageID, m_folder);
    // An object the phone cannot describe may be any of the three.
    if (contents.undescribed)
        std::rethrow_exception(contents.undescribed);
    const QString name = QString::fromStdString(m_names.name);
    const QString temporaryName = QString::fromStdString(m_names.temporaryName);
    const QString asideName = QString::fromStdString(m_names.asideName);
    Found found;
    std::vector<MTPFolderReader::Entry> foundEntries;
    for (const MTPFolderReader::Entry& entry : contents.entries) {
        // The phone's storage finds the name in any letter case.
        if (PhoneFolderNames::isSameName(entry.name, name))
            found.name = entry.handle;
        else if (entry.name == temporaryName)
            found.temporary = entry.handle;
        else if (entry.name == asideName)
            found.aside = entry.handle;
        else
            continue;
        foundEntries.push_back(entry);
    }
    // What the replace renames or deletes, or deletes a copy because of, must still be what the folder's
    // reading says: one the phone describes otherwise (its apps renamed it keeping its handle, or it gave
    // the handle number to another object) has its reading corrected, and the folder is looked at again.
    for (const MTPFolderReader::Entry& entry : foundEntries) {
        if (!m_reader.confirmed(m_storageID, m_folder, entry))
            throw VelmoraError::fileIOError(
                QStringLiteral("%1 is no longer as the folder's reading held it").arg(entry.name));
    }
    return found;
}
