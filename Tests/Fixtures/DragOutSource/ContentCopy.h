#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Puts a copy of the local folder content on a phone, by the relative path of each entry: folders
// through makeFolder (before what they hold), files through writeFile.
template <typename MakeFolder, typename WriteFile>
void copyContent(const QString& content, MakeFolder makeFolder, WriteFile writeFile)
{
    const QDir root(content);
    QDirIterator walk(content, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        const QString relative = root.relativeFilePath(entry.filePath());
        QFile file(entry.filePath());
        if (entry.isDir())
            makeFolder(relative);
        else if (file.open(QIODevice::ReadOnly))
            writeFile(relative, file.readAll());
    }
}
