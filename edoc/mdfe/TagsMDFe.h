#pragma once
// The cargo manifest (MDF-e) as the outside document manager takes it: the flat tag text (TX2) of
// one manifest of a batch, built from NORIX_FIS.V_MDFE and the manifest's child tables. `TagsMDFe`
// keeps its queries prepared, so one builder serves a whole batch.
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

// One manifest being built and sent.
struct TMDFe {
    int id_mdfe = 0;
    QStringList MDFe;   // its tag lines
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
    QString retorno_completo;
};

namespace edoc {

// The technical notes in force for a manifest: each switches fields of its layout on.
struct NotasTecnicasMDFe {
    int NT_2021_001 = 0;   // "2021.001" 1.01
    int NT_2021_002 = 0;   // "2021.002" 1.02
    int NT_2022_001 = 0;   // "2022.001" 1
};

class TagsMDFe {
public:
    TagsMDFe();
    ~TagsMDFe();
    TagsMDFe(const TagsMDFe&) = delete;
    TagsMDFe& operator=(const TagsMDFe&) = delete;

    // The manifest's tag lines, "incluirenviMDFe" to the last part, into a new list of `mdfe`;
    // `chave_acesso` becomes its key. Raises "Atenção! A Chave de acesso não foi gerada
    // corretamente!" when it has none (no line of it is kept then).
    void gerarTagsMDFe(TMDFe& mdfe, double lote, const NotasTecnicasMDFe& notas);

    // One writer per part: each writes the marker pair around the tag lines of every row of its
    // query for the manifest (the document parts: of one unloading municipality).
    void gerarTagsMunicipioCarregamento(TMDFe& mdfe);
    void gerarTagsPercurso(TMDFe& mdfe);
    void gerarTagsMunicipioDescarga(TMDFe& mdfe);
    void gerarTagsCTe(TMDFe& mdfe, const QVariant& municipio);
    void gerarTagsCT(TMDFe& mdfe, const QVariant& municipio);
    void gerarTagsNFe(TMDFe& mdfe, const QVariant& municipio);
    void gerarTagsNF(TMDFe& mdfe, const QVariant& municipio);
    void gerarTagsLacre(TMDFe& mdfe);
    void gerarTagsModalRodoviario(TMDFe& mdfe);
    void gerarTagsCiot(TMDFe& mdfe);
    void gerarTagsCondutor(TMDFe& mdfe);
    void gerarTagsReboque(TMDFe& mdfe);
    void gerarTagsValePedagio(TMDFe& mdfe);
    void gerarTagsContratante(TMDFe& mdfe);
    void gerarTagsSeguro(TMDFe& mdfe);
    void gerarTagsInfPag(TMDFe& mdfe);
    void gerarTagsComp(TMDFe& mdfe);
    void gerarTagsInfPrazo(TMDFe& mdfe);

    // Time spent writing lines (the field rule) as opposed to running the queries.
    std::chrono::nanoseconds tempoFormatacao{0};

    // The header query and the queries of the parts, in the order the text takes them (each's
    // name, markers and SQL), for those who run them elsewhere.
    static const QString& sqlCabecalho();
    struct Parte {
        const char* nome;
        const char* inclui;
        const char* salva;
        QString sql;
    };
    static const std::vector<Parte>& partes();
    static const QString& sqlAverbacao();   // the endorsements of one insurance row

private:
    struct Consultas;
    std::unique_ptr<Consultas> q_;
    core::Owned<core::TComponent> dono_;
    NotasTecnicasMDFe notas_;

    // Binds the manifest (and what else the query names), opens it, writes every row between the
    // markers (`dentro` adds what a row holds inside them), closes it again whatever happens.
    void parte(TMDFe& mdfe, db::TQuery* q, const QString& inclui, const QString& salva, const QVariant& municipio = {},
               const std::function<void(db::TQuery*)>& dentro = {});
    void campos(QStringList& lista, db::TQuery* q);
    QString hashCSRT(int id_mdfe);
};

} // namespace edoc
