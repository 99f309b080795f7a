#pragma once
// One input of the CNAB return reader: the bytes of a return file. A file the reader cannot read
// must end in a clean exception of the system, never in a crash. Read from the file as the tool
// reads it (line by line, the titles handed on one at a time) it gives the same titles, or the
// same refusal, as read from a list of its lines; and each title's JSON line is as QJsonDocument
// writes the same object.
#include <QJsonDocument>
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "boletos/gbCobranca.h"
#include "boletos/gbTituloJson.h"
#include "core/Exceptions.h"

namespace fuzzretorno {

// The titles read (as JSON lines), whether the reader read the file, and its refusal.
struct Leitura {
    QByteArrayList titulos;
    bool lido = false;
    QString recusa;
    bool operator==(const Leitura&) const = default;
};

template <class Le>
Leitura le(Le&& leitura)
{
    Leitura r;
    boletos::TgbCobranca cobranca;
    cobranca.Titulos.Entregar = [&](const boletos::TgbTitulo& t) {
        const QByteArray linha = boletos::TituloParaJson(t);
        if (QJsonDocument::fromJson(linha).toJson(QJsonDocument::Compact) != linha)
            std::abort();   // the writer and the document disagree on this title
        r.titulos << linha;
    };
    try {
        r.lido = leitura(cobranca);
    } catch (const core::Exception& e) {
        r.recusa = e.message();
    }
    return r;
}

} // namespace fuzzretorno

inline int fuzzRetornoCnab(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList linhas = boletos::LinhasDoArquivo(bytes);
    boletos::TgbCobranca cobranca;
    try {
        if (cobranca.LerRetorno(linhas))
            (void)cobranca.GerarRelatorio();
    } catch (const core::Exception&) {
    }

    QTemporaryFile arquivo;
    if (!arquivo.open() || arquivo.write(bytes) != bytes.size() || !arquivo.flush())
        return 0;
    const auto daLista = fuzzretorno::le([&](boletos::TgbCobranca& c) { return c.LerRetorno(linhas); });
    const auto doArquivo = fuzzretorno::le([&](boletos::TgbCobranca& c) {
        c.NomeArquivo = arquivo.fileName();
        return c.LerRetorno();
    });
    // A refusal names the file it read, which only the second reading has.
    if (daLista.titulos != doArquivo.titulos || daLista.lido != doArquivo.lido
        || daLista.recusa.isEmpty() != doArquivo.recusa.isEmpty())
        std::abort();
    return 0;
}
