#pragma once
// The CT-e (model 57) as the outside document manager takes it: the flat tag text (TX2) of one
// CT-e, built from NORIX_FIS.V_CTE and the CT-e's child tables, in the layout its `versao_modal`
// names ("4.00", "3.00" or an older one). `TagsCTe` keeps its queries prepared, so one builder
// serves a whole batch; it also holds the checks a CT-e passes before it is sent.
#include "core/TComponent.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class TQuery;
}

// One CT-e being built and sent.
struct TCTe {
    int id_cte = 0;
    QStringList CTe;   // its tag lines
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

namespace edoc {

// A state's abbreviation as the CT-e takes it: empty, or found (any case) at an odd position of
// the list of the states' pairs.
bool UFValida(const QString& uf);

// The line to log when the authority's service is paused ("108"/"109" with "PARALISADO"); empty
// when the answer says nothing of it.
QString servicoParalisado(const QString& retorno);

class TagsCTe {
public:
    TagsCTe();
    ~TagsCTe();
    TagsCTe(const TagsCTe&) = delete;
    TagsCTe& operator=(const TagsCTe&) = delete;

    // The CT-e's tag lines, "incluirCTe" to the last block, into a new list of `cte`;
    // `chave_acesso` becomes its key. Raises "Atenção! A Chave de acesso não foi gerada
    // corretamente!" when the CT-e has no key.
    void gerarTX2CTe(TCTe& cte);

    // The checks of the fields the authority refuses, each failure a line handed to `erro` (red;
    // an empty one first) or, for a CT-e without vehicles, to `aviso` (black, not a failure).
    // `numero` names the CT-e in the lines.
    bool validarTagsCTe(const QString& numero, int id_cte, const std::function<void(const QString&)>& erro,
                        const std::function<void(const QString&)>& aviso);

    // Time spent writing lines (the field rule) as opposed to running the queries.
    std::chrono::nanoseconds tempoFormatacao{0};

    // The header query, and the block queries in the order the text takes them.
    static const QString& sqlCabecalho();
    struct Bloco {
        const char* nome;
        const char* inclui;
        const char* salva;
        QString sql;
    };
    static const std::vector<Bloco>& blocos();

private:
    struct Consultas;
    std::unique_ptr<Consultas> q_;
    core::Owned<core::TComponent> dono_;

    void abre(db::TQuery* q, const QVariantMap& valores);
    void bloco(TCTe& cte, db::TQuery* q, const QString& inclui, const QString& salva, const QVariantMap& valores,
               const std::function<void(db::TQuery*)>& dentro = {});
    void campos(QStringList& lista, db::TQuery* q);
    QString hashCSRT(int id_cte);
};

} // namespace edoc
