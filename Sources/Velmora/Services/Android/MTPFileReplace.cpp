#include "MTPFileReplace.h"

#include "Bridge/VelmoraError.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Android/PhoneFolderNames.h"

#include <OstraMTP/MTPClient.h>
#include <OstraMTP/MTPTransportError.h>

#include <exception>

namespace {

// A look that fails, or a step whose answer is lost, is tried again a few times: the next look tells
// what the last step did. A phone that is gone fails each at once.
constexpr int settleRounds = 3;

} // namespace

MTPFileReplace::MTPFileReplace(MTPClient& client, std::uint32_t storageID, std::uint32_t folder, Names names)
    : m_client(client)
    , m_storageID(storageID)
    , m_folder(folder)
    , m_names(std::move(names))
{
}

void MTPFileReplace::run(std::uint32_t existing, const Send& send, bool& settled)
{
    settled = false;
    std::optional<std::uint32_t> uploaded;
    try {
        std::uint32_t made = send(m_names.temporaryName);
        if (made == 0) {
            const std::optional<std::uint32_t> found = look().temporary;
            if (!found)
                throw VelmoraError::fileIOError(QStringLiteral("The phone did not keep the upload of %1")
                                                    .arg(QString::fromStdString(m_names.name)));
            made = *found;
        }
        uploaded = made;
        m_client.renameObject(existing, m_names.asideName);
        m_client.renameObject(made, m_names.name);
        m_client.deleteObject(existing);
    } catch (...) {
        // What failed without an answer may have been done all the same: the phone's names tell. A step
        // the phone refused was not done, and the new file does not take the name after it.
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
        if (outcome == Outcome::replaced)
            return;
        throw;
    }
    settled = true;
}

MTPFileReplace::Outcome MTPFileReplace::settle(std::optional<std::uint32_t> newFile, bool mayFinish)
{
    m_leftovers = false;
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
    const auto isNewFile = [&](const std::optional<std::uint32_t>& handle) {
        return handle && newFile && *handle == *newFile;
    };
    if (found.aside && !found.name) {
        if (isNewFile(found.temporary) && !m_forwardFailed) {
            // The whole new file takes the name the old one left.
            try {
                m_client.renameObject(*found.temporary, m_names.name);
            } catch (...) {
                m_forwardFailed = true; // the next look tells whether it was done
                throw;
            }
            removeCopy(*found.aside, m_names.asideName);
            return Outcome::replaced;
        }
        m_client.renameObject(*found.aside, m_names.name);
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
            m_client.renameObject(*found.temporary, m_names.name);
            return Outcome::replaced;
        }
        // Maybe cut off, and nothing holds the name: neither put in its place nor deleted.
        qCWarning(DiagnosticsLogger::shared().mtp, "%s stays on the phone with nothing named %s",
            m_names.temporaryName.c_str(), m_names.name.c_str());
    }
    return isNewFile(found.name) ? Outcome::replaced : Outcome::kept;
}

void MTPFileReplace::removeCopy(std::uint32_t handle, const std::string& name)
{
    try {
        m_client.deleteObject(handle);
    } catch (const std::exception& error) {
        // Hidden, and the name holds a file: a later settle() removes it.
        qCInfo(DiagnosticsLogger::shared().mtp, "Could not remove %s from the phone: %s", name.c_str(),
            error.what());
        m_leftovers = true;
    }
}

std::optional<std::uint32_t> MTPFileReplace::folderAt(
    MTPClient& client, std::uint32_t storageID, std::uint32_t top, const std::vector<std::string>& names)
{
    std::uint32_t folder = top;
    for (const std::string& name : names) {
        std::optional<std::uint32_t> found;
        for (const std::uint32_t child : client.getObjectHandles(storageID, folder)) {
            const MTPObjectInfo info = client.getObjectInfo(child);
            if (info.filename == name && info.isDirectory())
                found = child;
        }
        if (!found)
            return std::nullopt;
        folder = *found;
    }
    return folder;
}

MTPFileReplace::Found MTPFileReplace::look()
{
    Found found;
    for (const std::uint32_t child : m_client.getObjectHandles(m_storageID, m_folder)) {
        const std::string name = m_client.getObjectInfo(child).filename;
        // The phone's storage finds the name in any letter case.
        if (PhoneFolderNames::isSameName(QString::fromStdString(name), QString::fromStdString(m_names.name)))
            found.name = child;
        else if (name == m_names.temporaryName)
            found.temporary = child;
        else if (name == m_names.asideName)
            found.aside = child;
    }
    return found;
}
