#pragma once
// The data of one run of a document model (NORIX.MODELO_DOCUMENTO): a query per non-lookup query
// of the model (prefix + NOME, "RBspd_" in the CT-e documents window, "RBqry_" in the model
// window), its data source "RBds_" + NOME and, for a report model, its pipeline "RBpp_" + NOME.
// A detail query takes its parameters from its master's current record (fields of the same
// name) and is opened again whenever the master moves. Discarded when the object ends.
#include <QList>
#include <QString>
#include <QStringList>

#include "edoc/templates/ModeloOffice.h"
#include "platform/report/ReportTemplate.h"

namespace core { class TComponent; }
namespace db { class TDataSet; class TDataSource; class TQuery; }

namespace modelos {

// The rule that the session's user may use the model of alias M: its folder belongs to a document
// group that lists the user.
inline constexpr const char* kModeloPermitido = R"(EXISTS (SELECT 1
                 FROM NORIX.GRUPO_DOCUMENTO_PASTA GP, NORIX.GRUPO_DOCUMENTO G, NORIX.GRUPO_DOCUMENTO_USUARIO GU
                WHERE GP.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA
                  AND G.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO
                  AND GU.ID_GRUPO_DOCUMENTO = G.ID_GRUPO_DOCUMENTO
                  AND TRIM(GU.USUARIO) = TRIM(USER)))";

// The fields of the dataset's current record, by name, with the text a control would show.
TCampos CamposDoRegistro(const db::TDataSet& registro);

class TDadosModelo {
public:
    TDadosModelo(core::TComponent* owner, const QString& prefixo);
    ~TDadosModelo();
    TDadosModelo(const TDadosModelo&) = delete;
    TDadosModelo& operator=(const TDadosModelo&) = delete;

    // Reads the model's queries (lookups left out, masters first) and creates their components;
    // `detalhes` links each detail to its master (the model window has no links).
    void Monta(double idModelo, bool detalhes);
    void Descarta();

    QList<db::TQuery*> Masters() const;       // the queries without master
    QList<db::TQuery*> Todas() const;
    db::TQuery* Query(const QString& nome) const;   // by NOME, any case; nullptr when absent
    rpt::TPipelines Pipelines() const;

private:
    struct Consulta {
        QString nome;
        QString master;
        db::TQuery* query = nullptr;
        db::TDataSource* fonte = nullptr;
    };
    void atualizaDetalhes(const QString& master);

    core::TComponent* owner_;
    QString prefixo_;
    QList<Consulta> consultas_;
};

// One filled document per record of the master queries, in order, each opened when closed; every
// document a file in `pasta` named `nomeBase` (a safe name), with "-2", "-3" ... from the second on
// and wherever a file of that name is already there.
// A model without master query gives no document.
QStringList PreencheDocumentos(const TModeloOffice& modelo, const QList<db::TQuery*>& masters, const QString& pasta,
                               const QString& nomeBase);

// Writes `bytes` into `pasta` as `nome` and returns its path.
QString GravaArquivo(const QString& pasta, const QString& nome, const QByteArray& bytes);

} // namespace modelos
