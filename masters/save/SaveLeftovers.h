#pragma once

#include <QString>

namespace masters {

class MasterFolder;

// Removes what saves of the folder's master that were cut short before their journal stood left
// behind where files cannot be made unnamed: the new files, and a journal or a copy still under the
// save's part name. Only files that are provably such a save's are removed: plain files of this user
// at the new or part name of this master (or the new name of the width file widthName, with a file of
// the same save beside the master), of a save no journal is left of, whoever's journal it is. The
// caller holds the master's lock, so that no save of it is running.
void removeSaveLeftovers(const MasterFolder &folder, const QString &widthName);

} // namespace masters
