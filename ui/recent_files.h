// The network files opened lately, newest first, kept between sessions in
// the user's settings (QSettings, organization and application "Velmira").
// At most kMostRecentFiles; a path is kept absolute, each once.
#pragma once

#include <QString>
#include <QStringList>

namespace velmira {

constexpr int kMostRecentFiles = 8;

QStringList RecentFiles();
void AddRecentFile(const QString& path);
void ForgetRecentFile(const QString& path);

}  // namespace velmira
