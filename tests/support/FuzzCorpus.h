#pragma once
// Replays an in-tree fuzz corpus: every file of the folder, in name order, through the target, each
// named in the failure it causes. A corpus with fewer files than `minimum` fails, so a moved or
// emptied folder is not taken for a clean run.
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>

namespace support {

template <class Target> void replayFuzzCorpus(const QString& folder, Target target, qsizetype minimum = 1)
{
    const QDir corpus(folder);
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), minimum) << "corpus " << corpus.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        target(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
    }
}

} // namespace support
