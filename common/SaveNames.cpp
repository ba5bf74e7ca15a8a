/*
 * Builds and recognises the hidden file names that a master's save leaves beside it. stemOf
 * derives their shared prefix through the platform hidden-name helpers. markedPath and lockPath
 * append a kind to that prefix in the target's folder. journalName strips the prefix and accepts
 * only "save-" or "done-" followed by a valid suffix.
 */
#include "common/SaveNames.h"

#include "platform/HiddenName.h"

#include <QFile>
#include <QFileInfo>

namespace savenames {

namespace {

// The longest kind and suffix after a stem: "save-" and the suffix.
constexpr qsizetype LongestKind = 5;

} // namespace

bool isSuffix(QStringView text)
{
    return platform::isHiddenNameSuffix(text.toLatin1());
}

QString stemOf(const QString &name)
{
    // The length budget keeps room for the longest ending that can follow the stem: a
    // five-character kind plus the suffix.
    return QFile::decodeName(platform::hiddenNameStem(QFile::encodeName(name), {},
                                                      LongestKind + platform::HiddenNameSuffixLength));
}

QString markedPath(const QString &target, const QString &kind)
{
    const QFileInfo info(target);
    return info.path() + QLatin1Char('/') + stemOf(info.fileName()) + kind;
}

QString lockPath(const QString &masterTarget)
{
    return markedPath(masterTarget, QStringLiteral("lock"));
}

std::optional<JournalName> journalName(const QString &fileName, const QString &masterName)
{
    const QString stem = stemOf(masterName);
    if (!fileName.startsWith(stem))
        return std::nullopt;
    const QStringView rest = QStringView(fileName).mid(stem.size());
    // Both kinds are five characters, so the suffix starts at the same offset. For example, stem +
    // "done-Ab12Cd" yields suffix "Ab12Cd" with done true.
    for (const bool done : {false, true}) {
        const QString kind = done ? QStringLiteral("done-") : QStringLiteral("save-");
        if (rest.startsWith(kind) && isSuffix(rest.mid(kind.size())))
            return JournalName{rest.mid(kind.size()).toString(), done};
    }
    return std::nullopt;
}

} // namespace savenames
