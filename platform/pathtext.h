#pragma once
// File paths are kept as bytes; widgets show and take them as text in the file system's encoding, so a
// name that is not UTF-8 comes back unchanged.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace orvex {

inline QString pathToQString(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string qStringToPath(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

} // namespace orvex
