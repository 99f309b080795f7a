// U_NORIX: session and configuration, generic lookups, the audit log and the transactions of
// second connections.
#include "globals/U_NORIX.h"
#include "globals/U_NORIX_Consulta.h"

#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TParams.h"
#include "platform/data/TQuery.h"

#include <QRegularExpression>

namespace U_NORIX {

using detail::NovaConsulta;

namespace {

// Shared by the one-off routines and LeiturasDaSessao. USER is a reserved word in Oracle, so the
// alias has to be quoted, and LeUsuario finds the field by that same name.
const QString SqlUsuario = QStringLiteral("select user \"USER\" from dual");
const QString SqlDataHora = QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL");

// What `le` reads of the query's result, which is let go of before returning (a read left open
// would hold the embedded database).
template <class F> auto Lendo(db::TQuery& query, F&& le)
{
    query.Open();
    // The destructor runs after the return value has been built, and also when `le` throws, so the
    // query is closed on both paths. The return type is a plain auto, which deduces a value and
    // not a reference into the closed query.
    struct Fecha {
        db::TQuery& query;
        ~Fecha() { query.Close(); }
    } fecha{query};
    return le(query);
}

QString LeUsuario(db::TQuery& query)
{
    return Lendo(query, [](db::TQuery& q) { return q.FieldByName(QStringLiteral("USER"))->AsString(); });
}

core::TDateTime LeDataHora(db::TQuery& query)
{
    return Lendo(query, [](db::TQuery& q) { return q.FieldByName(QStringLiteral("Data"))->AsDateTime(); });
}

} // namespace

// --- session and configuration

QString UsuarioBanco()
{
    // The temporary query lives until the end of this full expression, so LeUsuario reads and
    // closes it before it is destroyed.
    return LeUsuario(*NovaConsulta({SqlUsuario}));
}

int CodigoUsuarioBanco()
{
    auto query = NovaConsulta({QStringLiteral("select uid \"CODIGO_USER\" from dual")});
    query->Open();
    return query->FieldByName(QStringLiteral("CODIGO_USER"))->AsInteger();
}

QVariant EmpresaAtual()
{
    auto query = NovaConsulta({QStringLiteral("select NORIX.PKG_NORIX.Get_Empresa EMPRESA from dual")});
    query->Open();
    const db::TField* empresa = query->FieldByName(QStringLiteral("EMPRESA"));
    // An int has no way to say null, so a session without a company is passed on as an invalid
    // QVariant.
    return empresa->IsNull() ? QVariant() : QVariant(empresa->AsInteger());
}

QString NomeEmpresa(double empresa)
{
    // Zero and negative codes stand for all companies and are answered without asking the
    // database.
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    auto query = NovaConsulta(
        {QStringLiteral("select RAZAO_SOCIAL NOME from NORIX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    query->ParamByName(QStringLiteral("empresa"))->SetAsFloat(empresa);
    query->Open();
    return query->FieldByName(QStringLiteral("NOME"))->AsString().toUpper();
}

std::optional<QImage> LogotipoEmpresa()
{
    // Reports print without a logo rather than fail: whatever goes wrong here answers none.
    try {
        // The company comes from the session's package, the same source as EmpresaAtual, and not
        // from an argument.
        auto query = NovaConsulta({QStringLiteral("SELECT LOGOTIPO FROM NORIX_FIS.EMPRESA"),
                                   QStringLiteral(" WHERE CODIGO_EMPRESA = NORIX.PKG_NORIX.GET_EMPRESA")});
        query->Open();
        const db::TField* logotipo = query->FieldByName(QStringLiteral("LOGOTIPO"));
        if (query->IsEmpty() || logotipo->IsNull())
            return std::nullopt;
        // fromData recognises the picture format from the bytes themselves; bytes it cannot decode
        // give a null image, which is answered as no logo.
        QImage imagem = QImage::fromData(logotipo->Value().toByteArray());
        if (imagem.isNull())
            return std::nullopt;
        return imagem;
    } catch (...) {
        return std::nullopt;
    }
}

QString RamoAtividadeEmpresa(double empresa)
{
    auto query = NovaConsulta({QStringLiteral("SELECT RAMO_ATIVIDADE FROM NORIX_FIS.EMPRESA "),
                               QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ")});
    query->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresa);
    query->Open();
    return query->FieldByName(QStringLiteral("RAMO_ATIVIDADE"))->AsString();
}

QString NomeBancoDados()
{
    // min without a GROUP BY gives exactly one row even when the table is empty, so there is no
    // test for an empty result.
    auto query = NovaConsulta({QStringLiteral("select UPPER(min(name)) NAME from NORIX.parameters")});
    query->Open();
    return query->FieldByName(QStringLiteral("NAME"))->AsString();
}

QVariant LeConfiguracao(const QString& coluna)
{
    // A column name cannot be a bind parameter, so it is spliced into the text, and
    // detail::Identificador has to stay between the argument and the statement.
    auto query = NovaConsulta(
        {QStringLiteral("SELECT ") + detail::Identificador(coluna) + QStringLiteral(" FROM NORIX.CONFIG_NORIX")});
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

core::TDateTime DataHoraServidor()
{
    return LeDataHora(*NovaConsulta({SqlDataHora}));
}

// Builds both queries without reading anything. Each call of Usuario or DataHora opens its query
// and closes it again through Lendo, which lets the next call run the statement anew.
LeiturasDaSessao::LeiturasDaSessao() : usuario_(NovaConsulta({SqlUsuario})), dataHora_(NovaConsulta({SqlDataHora})) {}

// Defined here and not in the header, where db::TQuery is only forward-declared: destroying the
// owned queries needs the complete type.
LeiturasDaSessao::~LeiturasDaSessao() = default;

QString LeiturasDaSessao::Usuario() { return LeUsuario(*usuario_); }

core::TDateTime LeiturasDaSessao::DataHora() { return LeDataHora(*dataHora_); }

double ProximaSequencia(const QString& sequencia, db::TDatabase* conexao)
{
    // Builds the statement for a single value and drops it; a loop that takes many values is
    // better served by keeping one SequenciaPreparada.
    return SequenciaPreparada(sequencia, conexao).Proxima();
}

SequenciaPreparada::SequenciaPreparada(const QString& sequencia, db::TDatabase* conexao)
    : naoExiste_(QStringLiteral("Sequence ") + sequencia.trimmed() + QStringLiteral(" não existe!"))
{
    try {
        // naoExiste_ is initialised before the body runs, so the handler below can already use it.
        // The sequence name cannot be bound and goes through NomeQualificado, which raises for a
        // name that is not plain.
        consulta_ = NovaConsulta({QStringLiteral("SELECT ") + detail::NomeQualificado(sequencia.trimmed())
                                  + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
        // Without a connection of its own the query stays on the one NovaConsulta gave it.
        if (conexao)
            consulta_->SetDatabase(conexao);
    } catch (...) {
        throw core::Exception(naoExiste_);   // a name that is none
    }
}

SequenciaPreparada::~SequenciaPreparada() = default;

double SequenciaPreparada::Proxima()
{
    try {
        // Each Open runs NEXTVAL and takes a new value, and a rollback does not give it back, so
        // gaps in the numbering are normal. The query is closed on every path out of here, so that
        // the next call can open it again.
        consulta_->Open();
        const double valor = consulta_->FieldByName(QStringLiteral("SEQUENCIAL"))->AsFloat();
        consulta_->Close();
        return valor;
    } catch (const core::EDatabaseError& e) {
        consulta_->Close();
        // A lock or disk fault is told as the database tells it, not taken for a missing sequence.
        constexpr int SequenciaInexistente = 2289;
        if (e.oracleCode() == SequenciaInexistente)
            throw core::Exception(naoExiste_);
        // The message holds the general text, a carriage return and the database's own words, so
        // the real cause reaches the user.
        throw core::Exception(naoExiste_ + QLatin1Char('\r') + e.message());
    } catch (...) {
        consulta_->Close();
        throw core::Exception(naoExiste_);
    }
}

void AtivaPapelSessao(db::TDatabase& conexao)
{
    // SET ROLE acts on the current session only, so each connection that logs in by itself needs
    // its own call, before any statement that relies on the role.
    core::Owned<db::TQuery> query(new db::TQuery);
    query->SetDatabase(&conexao);
    // Oracle reads the password as a quoted name, so blanks, quotes and case survive; a double
    // quote cannot be part of one.
    const QString password = core::InstallationSetting(QStringLiteral("NORIX_ROLE_PASSWORD"));
    // Unset, the statement would fail as an empty quoted name, which tells the user nothing.
    if (password.isEmpty())
        throw core::EDatabaseError(QStringLiteral(
            "A configuração NORIX_ROLE_PASSWORD não está definida: sem a senha do papel NORIX_USER "
            "esta conexão não pode ser aberta."));
    // SET ROLE takes no bind variable, so the password is spliced between double quotes. A quote
    // inside it would end the name early and leave the rest to be read as SQL, so this test must
    // stay ahead of SetText.
    if (password.contains(u'"'))
        throw core::EDatabaseError(QStringLiteral("ORA-00988: missing or invalid password(s)"), 988);
    query->SQL.SetText(QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY \"") + password + u'"');
    query->ExecSQL();
    query->SQL.SetText(QStringLiteral("BEGIN NORIX.SET_NLS_PARAMETERS; END;"));
    query->ExecSQL();
}

QString LinkConfigurado(const QString& nome)
{
    // A letter followed by up to 29 letters, digits or underscores, so 30 characters at most. The
    // text is matched after trimming and upper-casing: " filial_1 " becomes "FILIAL_1", and the
    // setting looked up is NORIX_DBLINK_FILIAL_1.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    const QString link = nome.trimmed().toUpper();
    if (!identificador.match(link).hasMatch())
        return {};
    if (core::InstallationSetting(QStringLiteral("NORIX_DBLINK_") + link).isEmpty())
        return {};
    return link;
}

QString TraduzMensagemErro(const QString& mensagem)
{
    auto query = NovaConsulta(
        {QStringLiteral("select norix.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual")});
    query->ParamByName(QStringLiteral("mensagem"))->SetAsString(mensagem);
    query->Open();
    const QString traduzida = query->FieldByName(QStringLiteral("mensagem"))->AsString();
    // When the package has no words for the message, the user still gets the original one and not
    // an empty box.
    return traduzida.trimmed().isEmpty() ? mensagem : traduzida;
}

// --- generic lookups

namespace {

core::Owned<db::TQuery> consultaPorChave(const QString& tabela, const QString& colunas,
                                         const QString& colunaChave, const QString& condicao)
{
    // For the table CLIENTE, column NOME, key CODIGO and condition "ATIVO = 'S'" the text is
    // SELECT NOME FROM CLIENTE WHERE CODIGO = :1 AND (ATIVO = 'S'). The query is returned closed
    // with its parameter "1" not yet set: the caller binds it and then opens.
    QStringList linhas{QStringLiteral("SELECT ") + detail::ListaDeColunas(colunas) + QStringLiteral(" FROM ")
                       + detail::ListaDeTabelas(tabela) + QStringLiteral(" WHERE ")
                       + detail::NomeQualificado(colunaChave) + QStringLiteral(" = :1")};
    // The parentheses keep an OR in the condition from escaping the key test, since AND binds
    // tighter than OR.
    if (!condicao.trimmed().isEmpty())
        linhas << QStringLiteral("AND (") + condicao + QStringLiteral(")");
    return NovaConsulta(linhas);
}

} // namespace

QVariant BuscaValorCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                         const QString& condicao, const QVariant& valorChave)
{
    auto query = consultaPorChave(tabela, coluna, colunaChave, condicao);
    query->ParamByName(QStringLiteral("1"))->SetAsString(detail::TextoDoValor(valorChave));
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

std::unique_ptr<db::TParams> BuscaRegistroCampos(const QString& tabela, const QString& colunas,
                                                 const QString& colunaChave, const QString& condicao,
                                                 const QVariant& valorChave)
{
    auto query = consultaPorChave(tabela, colunas, colunaChave, condicao);
    query->ParamByName(QStringLiteral("1"))->SetValue(valorChave);
    query->Open();
    if (query->IsEmpty())
        return nullptr;
    auto campos = std::make_unique<db::TParams>();
    // Reads the first row only. CreateParam gets the column's own type but the value set is text,
    // so a caller must not expect a number or a date in the variant.
    for (int i = 0; i < query->FieldCount(); ++i) {
        const db::TField* campo = query->Fields(i);
        campos->CreateParam(campo->DataType(), campo->FieldName(), db::ptInputOutput)
            ->SetValue(QVariant(campo->AsString()));
    }
    return campos;
}

core::Owned<db::TQuery> AbreQuery(const QString& sql)
{
    // The text runs as it stands: the name checks of the lookups above do not apply, and there is
    // no moment to bind a parameter before Open.
    auto query = NovaConsulta({});
    query->SQL.SetText(sql);
    query->Open();
    return query;
}

void FechaQueriesForm(core::TComponent& janela)
{
    // Components that are not a TQuery give a null cast and are passed over, as are queries
    // already closed; other kinds of data set stay open.
    for (core::TComponent* componente : janela.ComponentList())
        if (auto* query = dynamic_cast<db::TQuery*>(componente); query && query->Active())
            query->Close();
}

bool DataSetAlterado(db::TDataSet* dataSet)
{
    if (!dataSet || !dataSet->Active())
        return false;
    const db::TDataSetState estado = dataSet->State();
    // While a first record is being inserted the data set may hold no row yet, so emptiness counts
    // as unchanged only in the other states.
    if (estado != db::dsInsert && dataSet->IsEmpty())
        return false;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const db::TField* campo = dataSet->Fields(i);
        const bool blob = campo->DataType() == db::ftBlob || campo->DataType() == db::ftMemo;
        // Blobs and memos are compared by value in whatever state the data set is, ahead of the
        // state tests that decide for the other fields.
        if (blob) {
            if (campo->Value() != campo->OldValue())
                return true;
        } else if (estado == db::dsEdit) {
            // Compares the texts of both values, so a field whose value changed its variant type
            // but not its text, such as the number 10 and the text "10", is not taken as altered.
            if (detail::TextoDoValor(campo->Value()) != detail::TextoDoValor(campo->OldValue()))
                return true;
        } else if (estado == db::dsInsert) {
            // A new record has no earlier values to compare with, so one filled field is enough,
            // including a field filled by a default.
            if (!campo->IsNull())
                return true;
        }
    }
    return false;
}

// --- audit and permissions

namespace {
// One flag for the whole process, off until SetLogAuditoria is called.
bool logAuditoria = false;
}

void SetLogAuditoria(bool ativo) { logAuditoria = ativo; }

void GravaLogAuditoria(const QString& observacao, const QString& acao, const QString& nomeJanela)
{
    // 0, not 1, is what switches the audit log on.
    const QVariant ativa = LeConfiguracao(QStringLiteral("ativa_log_auditoria"));
    // Without a configuration row LeConfiguracao gives an invalid variant, which counts as
    // switched off. The setting is read at each call, so a change takes effect at once.
    if (!ativa.isValid() || ativa.toDouble() != 0)
        return;
    if (UsuarioBanco() == QLatin1String("NORIX"))
        return;
    if (!logAuditoria)
        return;
    // User and time are taken by the server, not by the workstation. An insert that fails is
    // swallowed inside the block, so a full or missing log table does not stop the user's action.
    // The commit ends the current transaction of the connection the query runs on, so work still
    // pending there is committed along with the log entry.
    auto query = NovaConsulta({QStringLiteral("begin"),
                               QStringLiteral(" begin"),
                               QStringLiteral("  insert into NORIX.LOG_NORIX (USUARIO, DATA, FORM, ACTION, OBSERVACAO)"),
                               QStringLiteral("    values (USER, sysdate, :form, :action, :log ); "),
                               QStringLiteral("  commit;"),
                               QStringLiteral(" EXCEPTION WHEN others THEN"),
                               QStringLiteral("   null;"),
                               QStringLiteral(" end;"),
                               QStringLiteral("end;")});
    query->ParamByName(QStringLiteral("form"))->SetAsString(nomeJanela);
    query->ParamByName(QStringLiteral("action"))->SetAsString(acao);
    query->ParamByName(QStringLiteral("log"))->SetAsString(observacao);
    query->ExecSQL();
}

bool PermiteAcao(const QString& acao, const QString& nomeJanela)
{
    return true;
}

// --- transactions of second connections

void IniciaTransacao(db::TDatabase& conexao, const TTransDesc& descritor)
{
    // The embedded engine has one isolation level (each session sees its own work and what others
    // committed), so the descriptor's level has nothing to choose between.
    conexao.StartTransaction();
}

void ConfirmaTransacao(db::TDatabase& conexao)
{
    // Ends what IniciaTransacao began on the same connection; each start needs one call of this or
    // of DesfazTransacao.
    conexao.Commit();
}

void DesfazTransacao(db::TDatabase& conexao, const TTransDesc& descritor)
{
    // The connection alone decides what is undone: the numbers in the descriptor are not
    // consulted, so the caller must pass the very connection it started.
    conexao.Rollback();
}

} // namespace U_NORIX
