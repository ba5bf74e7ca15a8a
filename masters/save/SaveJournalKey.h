#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The operator's own key that closes every save journal, so that a journal nobody else could have
// written is told from one that anyone who may write the master's folder could.
//
// It is made, random, on the first save and kept in the folder of the operator's settings store
// (platform/RegistryFile.h) as a file only its owner may read or write. A key file that is a link,
// belongs to someone else or may be read or written by anyone else is no key: no journal is then
// obeyed, and no save can be made until it is removed.
namespace masters {

QString saveJournalKeyPath();
// The key; with make, one is made when there is none yet. Nothing (error says why) otherwise;
// missing then tells whether there is no key file at all (settings reset, a new profile).
std::optional<QByteArray> saveJournalKey(bool make, QString *error = nullptr, bool *missing = nullptr);

} // namespace masters
