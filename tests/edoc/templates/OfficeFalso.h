#pragma once
// The office suite played by a script: it "converts" each document by copying it to its .pdf
// name and keeps the profile it was given, so tests read the filled XML back and see the profile.
// NORIX_OFFICE_PROGRAMA points at it while the object lives.
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/ScriptedUser.h"

namespace modelostest {

class OfficeFalso {
public:
    OfficeFalso()
    {
        QFile s(pasta_.filePath(QStringLiteral("soffice")));
        EXPECT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(R"(#!/bin/sh
out=""; perfil=""
while [ $# -gt 0 ]; do
  case "$1" in
    --outdir) out="$2"; shift 2;;
    -env:UserInstallation=file://*) perfil="${1#-env:UserInstallation=file://}"; shift;;
    -*|pdf) shift;;
    *) b=$(basename "$1"); cp "$1" "$out/${b%.*}.pdf"; echo "$b" >> ")" + QFile::encodeName(pasta_.filePath("convertidos")) + R"("; shift;;
  esac
done
cp "$perfil/user/registrymodifications.xcu" ")" + QFile::encodeName(pasta_.filePath("perfil.xcu")) + R"("
)");
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("NORIX_OFFICE_PROGRAMA", QFile::encodeName(s.fileName()));
    }
    ~OfficeFalso() { qunsetenv("NORIX_OFFICE_PROGRAMA"); }

    // The documents converted, one a line, and the profile of the last run.
    QByteArray convertidos() const { return ler("convertidos"); }
    QByteArray perfil() const { return ler("perfil.xcu"); }

private:
    QByteArray ler(const char* nome) const
    {
        QFile f(pasta_.filePath(QLatin1String(nome)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir pasta_;
};

// The documents the desktop was handed to open or print, in order.
inline QStringList entregues(const test::ScriptedUser& user, ui::TInteractionKind tipo)
{
    QStringList l;
    for (const test::Shown& s : user.history())
        if (s.kind == tipo)
            l << s.text;
    return l;
}

} // namespace modelostest
