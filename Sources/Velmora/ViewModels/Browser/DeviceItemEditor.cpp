/*
 * Sends each change to a pane's items to whichever backend the editor was built with: the Android
 * file service when m_android is set, else the AFC client, else nothing, which yields false.
 * forAndroid sets only the service, forContainer only the client. On the AFC path the editor
 * itself checks what AFC does not: the parent folder must exist before a folder is made, and a
 * rename or a move first lists the target folder through requireFreeName().
 */
#include "DeviceItemEditor.h"

#include "Bridge/VelmoraError.h"
#include "Platform/ItemNameRule.h"
#include "Services/iOS/AFCClient.h"
#include "Services/Android/DeviceFileService.h"
#include "Bridge/MissingFolder.h"
#include "ViewModels/Browser/ParentFolder.h"

DeviceItemEditor DeviceItemEditor::forAndroid(
    DeviceFileService& service, const DeviceInfo& device, const std::stop_token& stop)
{
    DeviceItemEditor editor;
    editor.m_android = &service;
    editor.m_device = device;
    // A copied std::stop_token shares its source's state, so a stop requested later still reaches
    // the service's waits.
    editor.m_stop = stop;
    return editor;
}

DeviceItemEditor DeviceItemEditor::forContainer(std::shared_ptr<AFCClient> client)
{
    DeviceItemEditor editor;
    editor.m_client = std::move(client);
    return editor;
}

QString DeviceItemEditor::childPath(const QString& folder, const QString& name)
{
    // Example: folder "/" and name "a" give "/a"; folder "/Documents" gives "/Documents/a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool DeviceItemEditor::createFolder(const QString& parentPath, const QString& name) const
{
    if (m_android) {
        // *m_device is safe to read here because forAndroid sets it together with m_android.
        m_android->createNewFolder(name, parentPath, *m_device, m_stop);
        return true;
    }
    if (!m_client)
        return false;
    // AFC makes every missing folder on the way: a parent deleted meanwhile would come back.
    if (!m_client->isFolder(parentPath))
        throw MissingFolder(parentPath);
    // Never an existing folder passed off as the new one, with whatever is in it.
    m_client->createNewDirectory(childPath(parentPath, name));
    return true;
}

bool DeviceItemEditor::remove(const FileItem& item) const
{
    if (m_android) {
        m_android->deleteFile(item, *m_device, m_stop);
        return true;
    }
    if (!m_client)
        return false;
    m_client->removePath(item.path);
    return true;
}

bool DeviceItemEditor::rename(const FileItem& item, const QString& newName) const
{
    if (m_android) {
        m_android->renameItem(item, newName, *m_device, m_stop);
        return true;
    }
    if (!m_client)
        return false;
    QString parent = ParentFolder::removingLastComponent(item.path);
    // A top-level item such as "/a" leaves an empty parent, which becomes the root so that the
    // name check lists "/".
    if (parent.isEmpty())
        parent = QStringLiteral("/");
    // The item's own path is excepted, so renaming an item to its current name is not refused.
    requireFreeName(parent, newName, item.path);
    m_client->renamePath(item.path, childPath(parent, newName));
    return true;
}

bool DeviceItemEditor::move(const FileItem& item, const QString& destinationFolder) const
{
    if (m_android) {
        m_android->moveItem(item, destinationFolder, *m_device, m_stop);
        return true;
    }
    if (!m_client)
        return false;
    // Excepting the item's path lets a move into the folder that already holds the item pass the
    // check.
    requireFreeName(destinationFolder, item.name, item.path);
    m_client->renamePath(item.path, childPath(destinationFolder, item.name));
    return true;
}

void DeviceItemEditor::requireFreeName(
    const QString& folder, const QString& name, const QString& exceptPath) const
{
    for (const FileItem& entry : m_client->listContents(folder)) {
        // Names are compared exactly, so "A" and "a" count as different names.
        if (entry.name == name && entry.path != exceptPath)
            throw VelmoraError::fileIOError(ItemNameRule::takenText(name));
    }
}
