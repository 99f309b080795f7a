#pragma once
// The NF-e (model 55) as the outside document manager takes it: a flat tag text (TX2), one layout
// field a line, built from the invoice in the database. `TagsNFe` keeps its queries prepared, so
// one builder serves a whole batch.
#include "core/TComponent.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace db {
class TDataSet;
class TQuery;
} // namespace db

namespace edoc {

// The field-line rule of every tag query: each column but the last (the row's key), in order,
// as "name=value" when the value is not NULL (an empty text is NULL); the value's lines trimmed
// and joined by one blank. The name is the column's name as the database reports it.
void adicionarCampos(QStringList& lista, db::TDataSet* ds);

// The line of the header's intermediary flag ("indIntermed_B25c=", any case) after the first; -1
// when there is none.
int linhaIndicadorIntermediador(const QStringList& lista);
// Payment means 16 to 19 exist only from `vigencia` on in the environment: when the first payment
// of `pagamentos` (its first column the means) is one of them before that day, the query is closed,
// `alerta` tells the user and the send stops silently.
void verificaMeioPagamento(db::TQuery* pagamentos, const QDateTime& vigencia, const QString& ambiente,
                           const std::function<void(const QString&)>& alerta);
// The date from which version `versao` of technical note `codigo` is in force, through a query of
// sqlVigenciaNotaTecnica(); invalid when unknown.
QDateTime vigenciaNotaTecnica(db::TQuery* q, const QString& codigo, int empresa, const QString& modelo, double versao,
                              const QString& letraAmbiente);
const QString& sqlVigenciaNotaTecnica();

// The technical responsible's hash of a document (hashCSRT): Base64 of the SHA-1 of its CSRT
// token followed by the document's access key.
QString hashCSRT(const QString& token, const QString& chave);

// The e-mail recipients of a note: the financial ('FA') addresses of its destination and of its
// carrier, and its number. `q` is a query of sqlDestinatariosEmail().
struct DestinatariosEmail {
    QStringList destinatario, transportadora;
    QString numero;
};
const QString& sqlDestinatariosEmail();
DestinatariosEmail destinatariosEmail(db::TQuery* q, int id_nota);

// What the window contributes to a document besides the database.
struct ContextoTagsNFe {
    QString impressora;   // the manager's printer chosen by the user; empty: its default
    QString ambiente;     // the environment label of the window ("Homologação", "Produção"); empty: "P"
    std::function<void(const QString&)> log;   // progress lines (black)
    std::function<void(const QString&)> alerta;   // a refusal the user must read (red) before the send stops
};

class TagsNFe {
public:
    TagsNFe();
    ~TagsNFe();
    TagsNFe(const TagsNFe&) = delete;
    TagsNFe& operator=(const TagsNFe&) = delete;

    // The tag text of one invoice, "INCLUIR" to "SALVAR". Raises with the check's message when a
    // check fails (no line of that invoice is kept then).
    QStringList montar(int id_nota, const ContextoTagsNFe& contexto);

    // The access key of the last document built (characters 4-47 of ID_A03).
    QString chaveAcesso() const { return chave_; }

    // Time spent writing lines (the field rule) as opposed to running the queries.
    std::chrono::nanoseconds tempoFormatacao{0};

    QString modeloDocumentoNota(int id_nota);
    // The header and item tag queries (both layout branches).
    static const QString& sqlNota();
    static const QString& sqlItem();
    // The sale intermediary (YB part), one row from DUAL; the coupons' documents take it too.
    static const QString& sqlParteYB();

private:
    struct Consultas;
    std::unique_ptr<Consultas> q_;
    core::Owned<core::TComponent> dono_;
    QString chave_;
    int tipoDocumento_ = 1;

    void campos(QStringList& lista, db::TDataSet* ds);
    void parte(QStringList& lista, db::TQuery* q, const QString& nome);
    void validarCategoriaNotaEntrada(int id_nota, const ContextoTagsNFe& contexto);
    void itens(QStringList& lista, int id_nota, int empresa, const QString& modelo, const QString& ambiente);
    void pagamentos(QStringList& lista, int id_nota, int empresa, const QString& modelo, const ContextoTagsNFe& contexto);
    QDateTime vigenciaIntermediador(int empresa, const QString& modelo, const QString& letra);
    void email(QStringList& lista, int id_nota);
};

} // namespace edoc
