/*
 * Keeps the recent-files list in QSettings: each change reads the whole list, edits it, trims it
 * to kMostRecentFiles and writes it back.
 */
#include "ui/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace velmira {

namespace {

const QString kKey = QStringLiteral("recent_files");


void Keep(QStringList files)
{
    while (files.size() > kMostRecentFiles) files.removeLast();
    QSettings settings(QStringLiteral("Velmira"), QStringLiteral("Velmira"));
    settings.setValue(kKey, files);
}

}  // namespace

QStringList RecentFiles()
{
    // A missing key reads as an empty list.
    QSettings settings(QStringLiteral("Velmira"), QStringLiteral("Velmira"));
    return settings.value(kKey).toStringList();
}

void AddRecentFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    // Removing before prepending keeps each path once and moves a reopened file to the front.
    files.removeAll(absolute);
    files.prepend(absolute);
    Keep(files);
}

void ForgetRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    // Made absolute as when added, so a relative path still matches its stored entry.
    files.removeAll(QFileInfo(path).absoluteFilePath());
    Keep(files);
}

}  // namespace velmira
