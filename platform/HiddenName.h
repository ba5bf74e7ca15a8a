#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The hidden names the programs give files of their own beside a file of the operator's: a master
// save's journal, kept files and lock, and the new file that replaces a file whole. Each is a stem
// made of the file's name and then a suffix of six letters or digits (for a save, after its kind:
// "save-", "new-"...), so that neither an operator's file nor another file's hidden files can have it.
namespace platform {

inline constexpr qsizetype HiddenNameSuffixLength = 6;

// ".<name>.harbrook-<kind>", or where that with what follows it (afterLength bytes at most) would
// pass the longest name a folder takes, ".<head>.harbrook-<kind><digest>-": the head cut short at a
// whole character, and a digest of the whole name telling it from every other. No short stem ends
// like a long one (a digest is no marker), so the two forms never meet.
QByteArray hiddenNameStem(const QByteArray &name, QByteArrayView kind, qsizetype afterLength);
// Whether text is such a suffix.
bool isHiddenNameSuffix(QByteArrayView text);

} // namespace platform
