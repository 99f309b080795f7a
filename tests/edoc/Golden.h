#pragma once
// The golden texts of the documents the manager receives (tests/edoc/golden).
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace edoctest {

inline QByteArray golden(const QString& nome)
{
    QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

} // namespace edoctest
