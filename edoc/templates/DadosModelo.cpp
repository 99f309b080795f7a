/*
 * Builds the queries a document model keeps in the database, reopens details when their master
 * moves, and writes one filled document per master record. Monta reads the model's rows into
 * consultas_, the list that the lookups search and Descarta empties. A master's AfterScroll leads
 * to atualizaDetalhes, which hands the current record's values to the details. PreencheDocumentos
 * walks the masters, turns each record into fields with CamposDoRegistro, lets the template fill
 * itself and stores the bytes through GravaArquivo.
 */
#include "edoc/templates/DadosModelo.h"

#include <QDir>
#include <QFile>

#include "framework/Componentes.h"
#include "core/TComponent.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/data/TQuery.h"

namespace modelos {

TCampos CamposDoRegistro(const db::TDataSet& registro)
{
    TCampos campos;
    for (int i = 0; i < registro.FieldCount(); ++i) {
        const db::TField* f = registro.Fields(i);
        // A null field still gets an entry, with empty text, so its marker is replaced by nothing;
        // a field left out would leave the marker standing in the document.
        campos.append({f->FieldName(), f->IsNull() ? QString() : f->DisplayText()});
    }
    return campos;
}


TDadosModelo::TDadosModelo(core::TComponent* owner, const QString& prefixo) : owner_(owner), prefixo_(prefixo) {}

TDadosModelo::~TDadosModelo()
{
    Descarta();
}

// Query pointers handed out earlier dangle after this. The list ends empty, so a later call, as
// from the destructor, deletes nothing twice.
void TDadosModelo::Descarta()
{
    // Details first: a master's scroll handler must never reach a freed detail.
    for (auto it = consultas_.rbegin(); it != consultas_.rend(); ++it) {
        it->query->AfterScroll = nullptr;
        delete it->fonte;
        delete it->query;
    }
    consultas_.clear();
}

void TDadosModelo::Monta(double idModelo, bool detalhes)
{
    Descarta();
    // The outer join keeps queries that have no master. Their null master sorts as 0, ahead of
    // positive ids, which puts details later in consultas_ for Descarta to delete first.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ConsultasModelo"), QStringLiteral(R"(SELECT /*PRG #7730*/ Q.ID_MODELO_DOCUMENTO_QUERY, Q.NOME, Q.COMANDO_SQL, Q.ID_QUERY_MASTER,
       M.NOME NOME_MASTER
  FROM NORIX.MODELO_DOCUMENTO_QUERY Q, NORIX.MODELO_DOCUMENTO_QUERY M
 WHERE M.ID_MODELO_DOCUMENTO_QUERY(+) = Q.ID_QUERY_MASTER
   AND Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO
   AND NVL(Q.PESQUISA, 0) = 0
 ORDER BY NVL(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY)")));
    q->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetValue(idModelo);
    q->Open();
    for (; !q->Eof(); q->Next()) {
        Consulta c;
        c.nome = q->FieldByName(QStringLiteral("NOME"))->AsString().trimmed();
        // Without `detalhes` the master stays empty, so Masters returns every query and none gets
        // a scroll handler.
        c.master = detalhes ? q->FieldByName(QStringLiteral("NOME_MASTER"))->AsString().trimmed() : QString();
        c.query = CriaQuery(owner_, prefixo_ + c.nome, q->FieldByName(QStringLiteral("COMANDO_SQL"))->AsString());
        c.fonte = CriaFonte(owner_, QStringLiteral("RBds_") + c.nome, c.query);
        consultas_.append(c);
    }
    for (const Consulta& c : consultas_)
        if (c.master.isEmpty() && detalhes) {
            // The handler outlives this loop, so it takes its own copy of the name.
            const QString nome = c.nome;
            c.query->AfterScroll = [this, nome](db::TDataSet&) { atualizaDetalhes(nome); };
        }
}

void TDadosModelo::atualizaDetalhes(const QString& master)
{
    const db::TQuery* m = Query(master);
    for (const Consulta& c : consultas_) {
        if (c.master.compare(master, Qt::CaseInsensitive) != 0)
            continue;
        c.query->Close();
        // A parameter with no field of its name in the master keeps the value it had.
        for (int i = 0; i < c.query->ParamCount(); ++i) {
            db::TParam* p = c.query->Params()[i];
            if (const db::TField* f = m ? m->FindField(p->Name) : nullptr)
                p->SetValue(f->Value());
        }
        c.query->Open();
    }
}

QList<db::TQuery*> TDadosModelo::Masters() const
{
    QList<db::TQuery*> m;
    for (const Consulta& c : consultas_)
        if (c.master.isEmpty())
            m << c.query;
    return m;
}

QList<db::TQuery*> TDadosModelo::Todas() const
{
    QList<db::TQuery*> t;
    for (const Consulta& c : consultas_)
        t << c.query;
    return t;
}

// If two queries share a name, the first one loaded wins.
db::TQuery* TDadosModelo::Query(const QString& nome) const
{
    for (const Consulta& c : consultas_)
        if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return c.query;
    return nullptr;
}

rpt::TPipelines TDadosModelo::Pipelines() const
{
    rpt::TPipelines p;
    for (const Consulta& c : consultas_)
        p.insert(QStringLiteral("RBpp_") + c.nome, c.query);
    return p;
}

// Replaces an existing file of that name; a short write throws just like a failed open.
QString GravaArquivo(const QString& pasta, const QString& nome, const QByteArray& bytes)
{
    const QString caminho = QDir(pasta).filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EModeloDocumento(QStringLiteral("Não foi possível gravar o documento %1.").arg(caminho));
    return caminho;
}

namespace {
// Base "nota" with n = 1 gives "nota.odt", with n = 3 "nota-3.odt"; "*" as extension makes it a
// search pattern.
QString nomeNumerado(const QString& base, int n, const QString& extensao)
{
    return base + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QLatin1Char('.') + extensao;
}
} // namespace

QStringList PreencheDocumentos(const TModeloOffice& modelo, const QList<db::TQuery*>& masters, const QString& pasta,
                               const QString& nomeBase)
{
    // With "nota.odt" already in the folder, the first record finds n = 1 taken and becomes
    // "nota-2"; the second starts at n = 2, finds that taken and becomes "nota-3".
    QStringList arquivos;
    for (db::TQuery* m : masters) {
        if (!m->Active())
            m->Open();
        for (m->First(); !m->Eof(); m->Next()) {
            // Each record its own document: never a slot shared with, or a file written over, another's.
            int n = arquivos.size() + 1;
            // Taken in any format: the PDF of each keeps the name without extension.
            while (!QDir(pasta).entryList({nomeNumerado(nomeBase, n, QStringLiteral("*"))}, QDir::Files).isEmpty())
                ++n;
            arquivos << GravaArquivo(pasta, nomeNumerado(nomeBase, n, modelo.Extensao()), modelo.Preenche(CamposDoRegistro(*m)));
        }
    }
    return arquivos;
}

} // namespace modelos
