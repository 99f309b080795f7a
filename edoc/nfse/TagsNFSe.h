#pragma once
// The service invoice (NFS-e) as the outside document manager takes it: one RPS of the manager's
// flat tag text (TX2), built from the outgoing note in the database. Two municipal layouts exist:
// the city "BIRIGUI" has its own tag queries; every other city takes the manager's standard one.
#include "core/TComponent.h"

#include <QString>
#include <QStringList>

namespace db {
class TQuery;
}

namespace edoc {

// The issuing company's city whose city hall has a layout of its own.
inline const QString kCidadeBirigui = QStringLiteral("BIRIGUI");

class TagsNFSe {
public:
    TagsNFSe();
    ~TagsNFSe();
    TagsNFSe(const TagsNFSe&) = delete;
    TagsNFSe& operator=(const TagsNFSe&) = delete;

    // The tag text of note `id_nota` ("INCLUIRRPS" to its last line) for a company of `cidade`,
    // with the manager's printer line when `impressora` is not blank; stored in the note's row
    // (best effort: a failing update is ignored).
    QStringList gerarNFSe(int id_nota, const QString& cidade, const QString& impressora);
    // The print data of the note's receivable titles ("NumeroFatura=...|ValorTotalLiquido=..."),
    // NULL (invalid) when it has none.
    QVariant dadosImpressao(int id_nota);

private:
    void emailNFSe(QStringList& lista, int id_nota);
    core::Owned<core::TComponent> dono_;
    db::TQuery* dadosImpressao_;
    db::TQuery* tags_;
    db::TQuery* tagsBirigui_;
    db::TQuery* fatura_;
    db::TQuery* itensBirigui_;
    db::TQuery* email_;
    db::TQuery* grava_;
};

} // namespace edoc
